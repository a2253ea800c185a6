// A store observer that keeps what a request hands over and lets a test
// wait for the request's end.
#pragma once

#include "content/StoreClient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace korvel::test {

class FinishedObserver : public StoreObserver {
public:
    void onStarted() override {}
    void onFinished() override {
        std::lock_guard guard(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override {
        std::lock_guard guard(mutex_);
        records.push_back(std::move(record));
        return true;
    }
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override {
        std::lock_guard guard(mutex_);
        entries.push_back(std::move(entry));
        return true;
    }
    // False when the request did not end in time.
    bool wait() {
        std::unique_lock guard(mutex_);
        return done_.wait_for(guard, std::chrono::seconds(20), [this] { return finished_; });
    }

    std::vector<std::unique_ptr<StoreCategory>> records;
    std::vector<std::unique_ptr<UpdateEntry>> entries;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
};

}  // namespace korvel::test

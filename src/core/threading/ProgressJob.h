// The record of a long job that a progress pane shows while a worker runs
// it: the worker writes the message, the progress and the done flag, the
// pane reads them on the user-interface thread and sets the cancel flag.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace korvel {

class ProgressJob {
public:
    ProgressJob() = default;
    explicit ProgressJob(std::string path, int jobMode = 0) : filePath(std::move(path)), mode(jobMode) {}

    void setMessage(std::string text) {
        std::lock_guard lock(mutex_);
        message_ = std::move(text);
    }
    std::string message() const {
        std::lock_guard lock(mutex_);
        return message_;
    }

    // Whether the job is to end early: its pane cancelled it, or the worker
    // running it was asked to stop (the program quits).
    bool cancelled() const {
        const std::atomic<bool>* stop = stop_.load();
        return cancel || (stop != nullptr && stop->load());
    }
    // Runs the work with the worker's stop flag counting as a cancel.
    void runStoppable(const std::atomic<bool>& stop, const std::function<void()>& work) {
        stop_ = &stop;
        work();
        stop_ = nullptr;
    }

    // 0 to 100.
    std::atomic<float> progress{0};
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    // The file the job reads or writes (UTF-8).
    std::string filePath;
    // What the job does with it, as its worker defines (a KML import: 1 an
    // itinerary).
    int mode = 0;
    // The job's subject, as its worker defines (an export: the category).
    int subject = 0;

private:
    std::atomic<const std::atomic<bool>*> stop_{nullptr};
    mutable std::mutex mutex_;
    std::string message_;
};

}  // namespace korvel

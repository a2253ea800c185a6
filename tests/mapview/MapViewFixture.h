// Hosts, painters and timers for driving a map view in tests.
#pragma once

#include "core/threading/TimerThread.h"
#include "fakes/FakeMapViewHost.h"
#include "mapview/MapView.h"
#include "mapview/MapViewHost.h"
#include "mapview/OverlayPainter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korvel::test {

inline const std::string kDemoCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
// The demo card's maps with the imagery tile sets around Vaduz.
inline const std::string kImageryCard = std::string(KORVEL_BINARY_DIR) + "/imagery-card/Korvel";

class FakeHost : public test::FakeMapViewHost {
public:
    std::string dataFolder() const override { return data; }
    std::string mapsFolder() const override { return maps; }
    void showRestartMessage(const std::string& text) override { restartMessages.push_back(text); }
    bool routeIdle() const override { return idle; }
    bool reroutePending() const override { return rerouting; }
    MatchRecord vehicle() const override {
        std::lock_guard<std::mutex> lock(gpsMutex);
        return placed;
    }
    void setVehicle(const MatchRecord& r) {
        std::lock_guard<std::mutex> lock(gpsMutex);
        placed = r;
    }
    bool hasMapScreen() const override { return mapScreen; }
    uint32_t lastAnimationStepMs() const override { return animationStepMs; }
    // Counts the frames the view announced.
    void frameReady() override { ++framesReady; }

    std::string data, maps;
    std::vector<std::string> restartMessages;
    std::atomic<bool> idle{true}, rerouting{false};
    bool mapScreen = false;
    uint32_t animationStepMs = 0;
    std::atomic<uint64_t> framesReady{0};
    mutable std::mutex gpsMutex;
    MatchRecord placed;
};

// Counts armed timers; the tests run the settle work themselves.
class FakeTimer : public TimerThread {
public:
    FakeTimer() : TimerThread("Timer", 0, 4) {}
    ~FakeTimer() override { stop(); }
    void wake() override {}
    void run() override {}
};

// A painter that fills the frame with a colour of the view's centre and can
// hold the drawing thread inside its background stage.
class GatedPainter : public OverlayPainter {
public:
    GatedPainter() : OverlayPainter("") {}
    void fillBackground(uint32_t) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        const MapRenderer* r = dynamic_cast<const MapRenderer*>(mapContext());
        const uint16_t colour = r ? colourOf(r->center().x) : 0;
        std::fill(pixels(), pixels() + size_t(width()) * size_t(height()), colour);
    }
    static uint16_t colourOf(int32_t x) { return static_cast<uint16_t>(0x8000 | (x & 0x7FFF)); }

    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        entered_ = false;
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitEntered(int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool entered_ = false;
};

// A bound far above the need: a software-rendered frame on a machine that
// is busy twice over takes many times its quiet time.
inline bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace korvel::test

#include "MapViewFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace korvel {
namespace {

using test::FakeHost;
using test::FakeTimer;
using test::GatedPainter;
using test::waitUntil;

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<MapView>(painter_, host_, &timer_);
        view_->setScreenAnchor(160, 120);
        view_->setView(5712000, 28284000, 8.0f, 0, false);
    }
    void TearDown() override {
        painter_.open();
        view_.reset();
    }
    void resize(int w = 320, int h = 240) {
        view_->resize(w, h);
        ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    }

    FakeHost host_;
    FakeTimer timer_;
    GatedPainter painter_;
    std::unique_ptr<MapView> view_;
};

TEST(MapViewRules, CountryCodesAndWorldScale) {
    EXPECT_EQ(MapView::normalisedCountry(250), 226u);
    EXPECT_EQ(MapView::normalisedCountry(247), 226u);
    EXPECT_EQ(MapView::normalisedCountry(246), 246u);
    EXPECT_EQ(MapView::normalisedCountry(0x10005), 5u);
    EXPECT_FLOAT_EQ(MapView::clampScaleToWorld(480, 272, 500000.0f), 108193864.0f / 272.0f);
    EXPECT_FLOAT_EQ(MapView::clampScaleToWorld(480, 272, 300.0f), 300.0f);
}

TEST_F(MapViewTest, ResizeSizesTheFramesAndDrawsTheFirstOne) {
    const struct {
        int w, h, frameHeight, offset;
    } cases[] = {{800, 380, 400, 20}, {800, 480, 480, 0}, {801, 300, 402, 102}};
    for (const auto& c : cases) {
        const uint64_t before = view_->framesDrawn();
        resize(c.w, c.h);
        EXPECT_EQ(view_->viewFrameHeight(), c.frameHeight) << c.w << "x" << c.h;
        EXPECT_EQ(view_->frameOffsetY(), c.offset);
        EXPECT_GT(view_->framesDrawn(), before);
        EXPECT_TRUE(view_->suspended());  // restored after its own first frame
        // Every frame is announced as it becomes the front frame.
        EXPECT_EQ(host_.framesReady.load(), view_->framesDrawn());
    }
    // The same size again returns at once.
    const uint64_t before = view_->framesDrawn();
    view_->resize(801, 300);
    EXPECT_EQ(view_->framesDrawn(), before);
    EXPECT_TRUE(host_.restartMessages.empty());
    EXPECT_NE(view_->frontFrame(), nullptr);
}

TEST_F(MapViewTest, AFirstFrameLaterThanTheBoundIsLateNotADeadlock) {
    // Held in the painter past the resize's wait, the frame is still being
    // drawn: no restart message; it becomes the front frame once drawn.
    painter_.close();
    view_->resize(320, 240);
    EXPECT_TRUE(host_.restartMessages.empty());
    painter_.open();
    ASSERT_TRUE(waitUntil([&] { return view_->framesDrawn() > 0 && view_->state() == MapView::Idle; }));
    EXPECT_TRUE(host_.restartMessages.empty());
}

TEST_F(MapViewTest, NoRedrawWhileSuspended) {
    resize();
    ASSERT_TRUE(view_->suspended());
    const uint32_t timer = view_->settleTimer();  // armed by the resize's own frame
    const uint64_t before = view_->framesDrawn();
    EXPECT_TRUE(view_->setCenter(5713000, 28284000));
    EXPECT_EQ(view_->state(), MapView::Idle);
    EXPECT_EQ(view_->settleTimer(), timer);
    // Nor does the settle timer armed before: the maps may be closing.
    view_->settle();
    EXPECT_EQ(view_->state(), MapView::Idle);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(view_->framesDrawn(), before);
}

TEST_F(MapViewTest, AQueuedFrameIsDroppedByAbortAndWait) {
    resize();
    view_->setSuspended(false);
    view_->suspend();  // the drawing thread takes no step
    view_->requestRedraw(false);
    EXPECT_EQ(view_->state(), MapView::FrameQueued);
    EXPECT_NE(view_->settleTimer(), 0u);
    EXPECT_TRUE(view_->abortAndWait());
    EXPECT_EQ(view_->state(), MapView::Idle);
    const uint64_t before = view_->framesDrawn();
    view_->resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(view_->framesDrawn(), before);
}

TEST_F(MapViewTest, AbortAndWaitStopsAJobAndGivesUpOnOneThatIgnoresIt) {
    resize();
    std::atomic<bool> release{false};
    ASSERT_TRUE(view_->requestCallbackJob([](const std::atomic<bool>& abort) {
        while (!abort.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::CallbackJob && view_->isBusy(); }));
    EXPECT_TRUE(view_->abortAndWait());
    EXPECT_EQ(view_->state(), MapView::Idle);

    ASSERT_TRUE(view_->requestCallbackJob([&](const std::atomic<bool>&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    ASSERT_TRUE(waitUntil([&] { return view_->isBusy(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(view_->abortAndWait());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    EXPECT_LT(waited, std::chrono::milliseconds(8000));
    EXPECT_EQ(view_->state(), MapView::CallbackJob);  // left unchanged
    // A request meanwhile tells the user instead of waiting again and again.
    view_->setSuspended(false);
    view_->requestRedraw(false);
    EXPECT_EQ(host_.restartMessages, std::vector<std::string>{"Timeout, restart Korvel"});
    release.store(true);
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
}

TEST_F(MapViewTest, SettleDrawsOneQualityFrameOnlyWhenNothingRuns) {
    resize();
    view_->setSuspended(false);
    view_->requestRedraw(false);
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    EXPECT_NE(view_->settleTimer(), 0u);
    EXPECT_FALSE(view_->qualityFrame());

    // Busy with a job: the timer stays armed.
    std::atomic<bool> release{false};
    const uint32_t timer = view_->settleTimer();
    ASSERT_TRUE(view_->requestCallbackJob([&](const std::atomic<bool>&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::CallbackJob; }));
    view_->settle();
    EXPECT_EQ(view_->settleTimer(), timer);
    release.store(true);
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));

    // A re-route pending: the timer goes and nothing is drawn.
    host_.rerouting = true;
    uint64_t before = view_->framesDrawn();
    view_->settle();
    EXPECT_EQ(view_->settleTimer(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(view_->framesDrawn(), before);

    host_.rerouting = false;
    view_->requestRedraw(false);
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    before = view_->framesDrawn();
    view_->settle();
    ASSERT_TRUE(waitUntil([&] { return view_->framesDrawn() > before && view_->state() == MapView::Idle; }));
    EXPECT_TRUE(view_->qualityFrame());
    EXPECT_EQ(view_->settleTimer(), 0u);
}

// The dialog stack deactivates the map (an abort) while the application
// lock is held; the drawing thread, done with its frame and waiting for that
// lock, drops the frame instead of holding the abort up until it gives up.
TEST_F(MapViewTest, AnAbortUnderTheApplicationLockEndsAFrameWaitingForIt) {
    resize();
    view_->setSuspended(false);
    painter_.close();
    const uint64_t before = view_->framesDrawn();
    view_->requestRedraw(false);
    ASSERT_TRUE(painter_.waitEntered());
    std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
    painter_.open();
    EXPECT_TRUE(view_->abortAndWait());
    EXPECT_EQ(view_->state(), MapView::Idle);
    EXPECT_EQ(view_->framesDrawn(), before);
}

TEST_F(MapViewTest, RequestsDuringAQuickFrameFoldIntoOneMoreCycle) {
    resize();
    view_->setSuspended(false);
    painter_.close();
    const uint64_t before = view_->framesDrawn();
    view_->requestRedraw(false);
    ASSERT_TRUE(painter_.waitEntered());
    for (int i = 1; i <= 3; ++i) {
        view_->setCenter(5712000 + i, 28284000);
        EXPECT_EQ(view_->state(), MapView::Drawing);
    }
    painter_.open();
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    EXPECT_EQ(view_->framesDrawn(), before + 2);
    EXPECT_EQ(view_->drawnCentre.x, 5712003);
}

// The aborted quality frame is not shown; the quick frame of the request
// follows at once, not only with the next settle.
TEST_F(MapViewTest, ARequestAbortsAQualityFrameWithoutASwap) {
    resize();
    view_->setSuspended(false);
    painter_.close();
    const uint64_t before = view_->framesDrawn();
    const uint16_t* front = view_->frontFrame();
    view_->settle();
    ASSERT_TRUE(painter_.waitEntered());
    view_->setCenter(5712500, 28284000);
    painter_.open();
    ASSERT_TRUE(waitUntil([&] { return view_->framesDrawn() > before && view_->state() == MapView::Idle; }));
    EXPECT_EQ(view_->framesDrawn(), before + 1);
    EXPECT_EQ(view_->drawnCentre.x, 5712500);
    EXPECT_NE(view_->frontFrame(), front);
    EXPECT_FALSE(view_->qualityFrame());
}

// Requests while a pass runs that leave the view as it is (a forced one
// aborts the pass): each is followed by a frame drawn after it.
TEST_F(MapViewTest, ARedrawAskedForDuringAFrameIsNotLost) {
    for (bool force : {false, true}) {
        resize();
        view_->setSuspended(false);
        painter_.close();
        const uint64_t before = view_->framesDrawn();
        view_->requestRedraw(false);
        ASSERT_TRUE(painter_.waitEntered());
        view_->requestRedraw(force);
        EXPECT_EQ(view_->state(), MapView::Drawing);
        painter_.open();
        const uint64_t expected = before + (force ? 1 : 2);
        EXPECT_TRUE(waitUntil([&] { return view_->framesDrawn() >= expected && view_->state() == MapView::Idle; }))
            << (force ? "forced" : "quick");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(view_->framesDrawn(), expected) << (force ? "forced" : "quick");
    }
}

// A forced request that comes after a pass has begun but before it takes
// the view (held here by the view lock) is drawn by that pass: its abort
// does not drop the frame that already carries its view.
TEST_F(MapViewTest, AForcedRequestBeforeThePassTakesTheViewIsDrawn) {
    resize();
    view_->setSuspended(false);
    const uint64_t before = view_->framesDrawn();
    {
        std::lock_guard<std::recursive_mutex> lock(view_->viewLock());
        view_->requestRedraw(false);
        ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Drawing; }));
        // Time for the pass to reach the view lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        view_->setView(5712500, 28284000, 8.0f, 0, true);
    }
    EXPECT_TRUE(waitUntil([&] { return view_->framesDrawn() > before && view_->state() == MapView::Idle; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(view_->framesDrawn(), before + 1);
    EXPECT_EQ(view_->drawnCentre.x, 5712500);
}

// A frame counts as a change only when it differs from the front frame:
// in its pixels or in the screen points the pane draws over them.
TEST_F(MapViewTest, OnlyAFrameThatDiffersFromTheFrontIsAChange) {
    resize();
    view_->setSuspended(false);
    EXPECT_GT(view_->framesChanged(), 0u);
    const MapPoint centre{5712000, 28284000};
    MatchRecord car;
    car.state = MatchRecord::kOnRoad;
    car.position = centre;
    const auto underLock = [&](const std::function<void()>& write) {
        std::lock_guard<platform::RecursiveLock> lock(host_.applicationLock());
        write();
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool changes;
    } steps[] = {
        {"the same view", [] {}, false},
        {"another centre", [&] { view_->setCenter(centre.x + 1, centre.y); }, true},
        {"the car placed", [&] { host_.setVehicle(car); }, true},
        {"the car standing", [] {}, false},
        {"the car moved",
         [&] {
             car.position.x += 200;
             host_.setVehicle(car);
         },
         true},
        {"the cursor", [&] { underLock([&] { view_->cursor = centre; }); }, true},
        {"a waypoint", [&] { underLock([&] { view_->routePoints = {centre}; }); }, true},
        {"all as they were", [] {}, false},
    };
    for (const auto& step : steps) {
        const uint64_t drawn = view_->framesDrawn(), changed = view_->framesChanged();
        step.act();
        view_->requestRedraw(false);
        ASSERT_TRUE(waitUntil([&] { return view_->framesDrawn() > drawn && view_->state() == MapView::Idle; }))
            << step.what;
        EXPECT_EQ(view_->framesChanged(), changed + (step.changes ? 1 : 0)) << step.what;
    }
}

// The drawing thread paints while the user-interface thread pans, zooms and
// resizes; every front frame read under the application lock is whole.
TEST_F(MapViewTest, StressNoFrameIsTorn) {
    resize();
    view_->setSuspended(false);
    std::mt19937 random(7);
    int checked = 0;
    for (int step = 0; step < 400; ++step) {
        const int what = int(random() % 10);
        if (what < 6) {
            view_->setCenter(5712000 + int(random() % 30000), 28284000);
        } else if (what < 9) {
            view_->setScale(4.0f + float(random() % 50));
        } else {
            view_->resize(200 + int(random() % 200), 150 + int(random() % 150));
            view_->setSuspended(false);
        }
        view_->withFrontFrame([&](const uint16_t* pixels, int w, int h) {
            const uint16_t first = pixels[0];
            const size_t count = size_t(w) * size_t(h);
            // Rows below the pane are not drawn; the pane's rows must agree.
            const size_t paneRows = size_t(painter_.height()) * size_t(w);
            if (first == 0) return;  // not drawn since the last resize
            EXPECT_EQ(std::count(pixels, pixels + std::min(count, paneRows), first), long(std::min(count, paneRows)))
                << "torn frame at step " << step;
            ++checked;
        });
        if (step % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    EXPECT_GT(checked, 100);
    EXPECT_EQ(host_.restartMessages, std::vector<std::string>{});
}

}  // namespace
}  // namespace korvel

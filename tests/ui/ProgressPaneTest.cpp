// Download and progress panes: the bar, the end and failure of a
// transfer, and a worker that reports through the shared channel.
#include "TestScreen.h"
#include "core/threading/WindowTimer.h"
#include "graphics/canvas/RasterCanvas.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/panes/DownloadProgressView.h"
#include "ui/panes/ProgressPane.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;

// Shown first by the fixture, so it is the dialog beneath each pane. It records the values handed
// to it when a transfer ends, in order of arrival.
struct Asker : ProbeDialog {
    Asker() : ProbeDialog("Asker") {}
    void onDownloadFinished(intptr_t param) override { finished.push_back(param); }
    std::vector<intptr_t> finished;
};

struct ProgressTest : ::testing::Test {
    // The timer is installed and started before the first dialog is shown, so a pane shown later
    // finds a running timer.
    ProgressTest() {
        setAppTimer(&timer);
        timer.start();
        screen.show(asker);
    }
    // The dialogs must go here, in the destructor body. Members die in reverse order, so results
    // and dones, which the pane's callbacks write to, would be gone before screen.
    ~ProgressTest() override {
        screen.destroyAll();
        setAppTimer(nullptr);
    }
    // Time moves in steps of 10 ms with a tick after each, so a timer can fire several times in
    // one call. Other values round up: after(25) runs 30 ms.
    void after(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timer.tick();
        }
    }
    void key(int code) {
        screen.onKeyDown(code, true, -1);
        screen.onKeyUp(code, true, -1);
    }
    // Cancel and completion are recorded apart: the constructor's callback fills results, onDone
    // fills dones. A test can thus show that one came and the other did not. The dialog both
    // receive is the one beneath, not the pane itself.
    ProgressPane* showProgress(bool autoClose) {
        auto* pane = new ProgressPane(
            screen,
            [this](UIDialog* d, int r) {
                results.push_back({d, r});
            },
            "Working", channel, autoClose);
        pane->onDone = [this](UIDialog* d, float v) { dones.push_back({d, v}); };
        screen.show(pane);
        return pane;
    }
    test::FakeClock clock;
    test::TestMessageLoop loop;
    // Takes the address of loop, which must therefore stay declared above it.
    WindowTimer timer{&loop};
    TestScreen screen{240, 320};
    Asker* asker = new Asker;
    // Shared ownership lets a worker keep the channel after the pane and the fixture have let go
    // of it.
    std::shared_ptr<ProgressChannel> channel = ProgressChannel::create();
    std::vector<std::pair<UIDialog*, int>> results;
    std::vector<std::pair<UIDialog*, float>> dones;
};

// The bar takes the larger of 3 mm and 5 percent of the screen height. At 120 dpi, 3 mm is 120 * 3
// / 25.4 = 14 px, so 16 wins; at 200 dpi it is 23.6, rounded to 24.
TEST_F(ProgressTest, TheDownloadBarIsThreeMillimetresOrAFifth) {
    struct Case {
        int dpi, height;
    } cases[] = {{120, 16}, {200, 24}};  // 14 px < 5 % of 320; 24 px > 16
    for (const Case& c : cases) {
        screen.canvas().dpi = c.dpi;
        // The scheme takes its dpi from the canvas, so it has to read it again before the pane is
        // built and measured.
        UIScheme::current().readDpi(&screen.canvas(), nullptr);
        auto* pane = new DownloadPane(screen, "Loading", nullptr);
        screen.show(pane);
        const Rect& bar = pane->bar().bounds();
        // Rect edges are inclusive, hence the + 1: top 10 and bottom 25 make 16 px.
        EXPECT_EQ(bar.bottom - bar.top + 1, c.height) << c.dpi;
        EXPECT_LT(bar.bottom, pane->leftKey().bounds().top);
        EXPECT_EQ(test::testHosts().stack.downloadPane, pane);
        screen.close(pane, false);
        // The host's pointer is checked only after the purge, once the closed pane is really gone.
        screen.purgePending();
        EXPECT_EQ(test::testHosts().stack.downloadPane, nullptr);
    }
}

TEST_F(ProgressTest, ATransferThatEndsTellsTheDialogBeneathAndOneThatFailsSaysSo) {
    auto* pane = new DownloadPane(screen, "Loading", nullptr);
    screen.show(pane);
    pane->onDownloadProgress(40);
    EXPECT_EQ(pane->bar().percent, 40u);
    pane->onDownloadFinished(7);
    EXPECT_EQ(screen.top(), asker);
    EXPECT_EQ(asker->finished, (std::vector<intptr_t>{7}));

    auto* failing = new DownloadPane(screen, "Loading", nullptr);
    screen.show(failing);
    failing->onConnectionEvent(30);
    // Stops the test if no message opened, since Asker is no OptionPane and the cast below would
    // be invalid.
    ASSERT_NE(screen.top(), asker);
    EXPECT_STREQ(screen.top()->getClassName(), "OptionPane");
    EXPECT_EQ(static_cast<OptionPane*>(screen.top())->buttonSet(), 1);
}

TEST_F(ProgressTest, AnAutoClosingPaneGoesWithinTwoHundredMilliseconds) {
    showProgress(true);
    after(300);
    channel->setValue(100);
    channel->setDone();
    after(200);
    EXPECT_EQ(screen.top(), asker);
    ASSERT_EQ(dones.size(), 1u);
    EXPECT_EQ(dones[0].first, asker);
    EXPECT_EQ(dones[0].second, 100.0f);
    // Closing by itself counts as completion only; the result callback stays silent.
    EXPECT_TRUE(results.empty());
}

// The checks bracket the polls: values set at 0 ms are not shown at 100 but are at 300, and an end
// set at 300 is noticed by 400. Polls at 200 and 400 ms satisfy this.
TEST_F(ProgressTest, ProgressShowsAtThePollAndOkReportsTheEnd) {
    ProgressPane* pane = showProgress(false);
    channel->setValue(42.7f);
    channel->setText("Copying maps");
    after(100);
    EXPECT_EQ(pane->bar().percent, 0u);  // not polled yet
    after(200);
    // The fraction is cut off, not rounded: 42.7 gives 42.
    EXPECT_EQ(pane->bar().percent, 42u);
    EXPECT_EQ(pane->messageText(), "Copying maps");
    EXPECT_EQ(pane->leftCaptionShown(), "Cancel");

    channel->setValue(100);
    channel->setDone();
    after(100);
    EXPECT_EQ(screen.top(), pane);
    EXPECT_EQ(pane->leftCaptionShown(), "Ok");
    // The same key cancels or confirms, depending on whether the pane has noticed the end.
    key(ENKey_Soft1);
    ASSERT_EQ(dones.size(), 1u);
    EXPECT_EQ(dones[0].second, 100.0f);  // the final value, not Cancel
    EXPECT_TRUE(results.empty());
}

TEST_F(ProgressTest, CancelBeforeTheEndAnswersCancelAndStopsTheWorker) {
    showProgress(false);
    // No time has passed since the pane was shown, so the answer cannot depend on a poll.
    key(ENKey_Soft1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (std::pair<UIDialog*, int>{asker, ENKey_Cancel}));
    EXPECT_TRUE(channel->cancelled());
}

TEST_F(ProgressTest, AWorkerStillReportingWhenThePaneIsGoneWritesIntoTheChannel) {
    std::atomic<bool> started{false};
    std::atomic<int> writes{0};
    // The lambda copies the shared pointer but refers to the two atomics on this stack frame.
    // Nothing may return from the test before join: destroying a joinable std::thread ends the
    // program.
    std::thread worker([c = channel, &started, &writes] {
        started = true;
        // Runs until the channel is cancelled and at least 2000 rounds are done, so the count
        // checked below holds however early Cancel comes. Without a cancel the loop, and so join,
        // would never end.
        for (int i = 0; !c->cancelled() || i < 2000; ++i) {
            c->setValue(float(i % 100));
            c->setText("step " + std::to_string(i));
            ++writes;
        }
        c->setDone();
    });
    while (!started) std::this_thread::yield();
    showProgress(false);
    after(250);
    key(ENKey_Soft1);       // Cancel
    screen.purgePending();  // the pane is deleted while the worker writes
    channel.reset();        // only the worker holds the channel now
    worker.join();
    EXPECT_GE(writes.load(), 2000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, ENKey_Cancel);
}

TEST_F(ProgressTest, TheDownloadPanelIsCompactOnSquareScreensAndItsKeyAnswers) {
    struct Case {
        int width, height;
        bool compact;
    } cases[] = {{240, 320, true}, {240, 400, false}, {480, 272, true}, {320, 200, true}};
    // Compact is not only for square screens: the wide 480x272 counts too, while the tall 240x400
    // does not.
    for (const Case& c : cases) {
        screen.onScreenResized(c.width, c.height);
        DownloadProgressView view(screen);
        view.layout(Rect{10, 10, c.width - 11, c.height - 11}, screen.canvas());
        EXPECT_EQ(view.compact(), c.compact) << c.width << "x" << c.height;
        EXPECT_LT(view.bar.bounds().bottom, view.cancelKey.bounds().top);
    }
    DownloadProgressView view(screen);
    // The view is laid out in the rectangle given here; the screen itself still has the 320x200 of
    // the last case.
    view.layout(Rect{10, 10, 229, 309}, screen.canvas());
    int answers = 0;
    // The view was never shown on the stack, so the top dialog passed in is still asker.
    view.callback = [&](UIDialog* top, int answer, DialogStack&) {
        EXPECT_EQ(top, asker);
        EXPECT_EQ(answer, 1);
        ++answers;
    };
    const Rect key = view.cancelKey.bounds();
    PointerEvent on;
    on.x = (key.left + key.right) / 2;
    on.y = (key.top + key.bottom) / 2;
    PointerEvent off = on;
    off.y = key.top - 20;
    view.handlePointer(kPointerPress, on);
    view.handlePointer(kPointerMove, off);  // off the key: no longer pressed
    // Coming back onto the key does not restore the press, so this release gives no answer.
    view.handlePointer(kPointerRelease, on);
    EXPECT_EQ(answers, 0);
    view.handleEvent(kEventKindKeyDown, ENKey_Enter);
    view.handleEvent(kEventKindKeyUp, ENKey_Enter);
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace korvel

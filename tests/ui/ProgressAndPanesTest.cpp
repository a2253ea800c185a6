/*
 * Drives progress bars, the level bar, the list scroll bar and the panes that show a dimmed copy
 * of the dialog beneath, checking numbers first and pixels where the look matters. Bars are fed
 * values or pointer events directly and their derived rectangles are read back. Animation never
 * waits for real time: a test calls onTick itself, or advances the fake clock and then ticks the
 * timer. Snapshot tests need a flush before reading pixels, and a new layout before a fresh
 * capture.
 */
#include "UiFixtures.h"
#include "core/text/TextUtil.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/elements/DialogSnapshot.h"
#include "ui/elements/ListScrollBar.h"
#include "ui/elements/OverlayDialog.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/elements/ProgressBar.h"
#include "ui/elements/UnknownProgressBar.h"
#include "ui/elements/VolumeBarElement.h"

namespace korvel::test {
namespace {

using ProgressAndPanesTest = UiTest;

TEST_F(ProgressAndPanesTest, ProgressBarFillsItsInnerWidth) {
    TestScreen screen(120, 20);
    ProgressBar bar;
    bar.setBounds(0, 0, 101, 19);  // w 101, pen 2: inner 100
    EXPECT_EQ(bar.progressPixels(), 0);
    // Values over 100 are held at the full width: 250 fills 100 pixels, not 250.
    for (const auto& [percent, pixels] :
         {std::pair{0, 0}, std::pair{50, 50}, std::pair{100, 100}, std::pair{250, 100}}) {
        bar.percent = uint64_t(percent);
        EXPECT_EQ(bar.progressPixels(), pixels) << percent;
    }
    bar.percent = 0;
    // The percentage is written straight to the field, so the fill has to be brought up to date
    // before painting; setProgress does this by itself.
    bar.updateFill();
    bar.paint(screen.canvas());
    const uint16_t empty = screen.pixel(10, 5);
    bar.percent = 100;
    bar.updateFill();
    bar.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(10, 5), rgb565(UIScheme::current().ProgressBarProgressColor));
    EXPECT_NE(screen.pixel(10, 5), empty);
}

TEST_F(ProgressAndPanesTest, TransferProgressShowsPercentAndSize) {
    ProgressBar bar;
    bar.setBounds(0, 0, 101, 19);
    EXPECT_EQ(bar.text(), "0%");
    // A total of zero counts as finished, which also avoids a division by zero.
    bar.setProgress(0, 0);
    EXPECT_EQ(bar.percent, 100u);
    bar.setProgress(512, 2048);
    EXPECT_EQ(bar.percent, 25u);
    EXPECT_EQ(bar.text(), "Progress: 25% of " + formatByteSize(2048, 1));
    EXPECT_EQ(bar.fillRect.right, 1 + 25);

    // The loaded text replaces the built-in wording: the two %s take percentage and size, and %n,
    // with no argument left, stays as written.
    loadTexts({{510, "%s / %s %n"}});
    bar.setProgress(1, 2);
    EXPECT_EQ(bar.text(), "50% / " + formatByteSize(2, 1) + " %n");
}

TEST_F(ProgressAndPanesTest, RoundedLooksTakeEvenRadiiWithinAQuarter) {
    struct Case {
        int height, factor, radius;
    };
    // The factor is lowered until the radius fits a quarter of the height. At height 100 the
    // radius for factor 1 is 6 and the limit 25: 6 x 5 = 30 is too large, so factor 5 gives 6 x 4
    // = 24, the same as factor 4.
    for (const Case& c :
         {Case{100, 1, 6}, Case{100, 5, 24}, Case{100, 4, 24}, Case{40, 1, 2}, Case{30, 4, 6}, Case{10, 3, 2}}) {
        EXPECT_EQ(paneCornerRadius(c.height, c.factor), c.radius) << c.height << " x" << c.factor;
    }
    PaneRoundRect pane;
    pane.radiusFactor = 5;
    pane.setBounds(0, 0, 199, 99);
    EXPECT_EQ(pane.cornerRadius, 24);
    // The requested factor is kept although only 4 was applied.
    EXPECT_EQ(pane.radiusFactor, 5);
}

TEST_F(ProgressAndPanesTest, UnknownProgressBlockBounces) {
    UnknownProgressBar bar;
    bar.setBounds(0, 0, 99, 19);  // block 2..37, step (35 + 1) / 10 = 3
    EXPECT_EQ(bar.block(), (Rect{2, 2, 37, 17}));
    EXPECT_EQ(bar.step(), 3);
    int lastLeft = bar.block().left;
    bool turned = false;
    // The right edge has 99 - 37 = 62 px to go at 3 px a tick, about 21 ticks, so 40 are enough to
    // see the block turn.
    for (int i = 0; i < 40 && !turned; ++i) {
        bar.onTick();
        if (bar.block().left < lastLeft) turned = true;
        lastLeft = bar.block().left;
        EXPECT_LE(bar.block().right, 99);
    }
    EXPECT_TRUE(turned);
    EXPECT_EQ(bar.step(), -3);
}

TEST_F(ProgressAndPanesTest, UnknownProgressBarTicksWithItsDialog) {
    ProbeDialog dialog;
    {
        // The bar joins the dialog's tick list as it is added and has to leave it when destroyed;
        // a pointer left there would be ticked after the bar is gone.
        UnknownProgressBar bar;
        dialog.addChild(&bar);
        EXPECT_EQ(dialog.tickReceivers().size(), 1u);
    }
    EXPECT_TRUE(dialog.tickReceivers().empty());
}

TEST_F(ProgressAndPanesTest, LevelDragStaysWithinTheTrack) {
    VolumeBarElement level;
    level.setBounds(0, 0, 117, 19);  // track 6..111: 106 pixels
    PointerEvent event;
    event.element = &level;
    // The press starts on the knob, so the following move of 54 px is the whole drag: 5400 / 107 =
    // 50 in whole numbers.
    event.x = level.knob().x;
    level.hitTest(kPointerPress, event);
    event.x += 54;  // 54 x 100 / 107
    level.hitTest(kPointerMove, event);
    EXPECT_EQ(level.value, 50);
    event.x = 200;  // off the track: the drag ends
    level.hitTest(kPointerMove, event);
    EXPECT_FALSE(level.hasFlag(kFlagPressed));
    EXPECT_EQ(level.value, 50);
    // Back on the track, but without a new press the move must not change the level.
    event.x = 20;
    level.hitTest(kPointerMove, event);
    EXPECT_EQ(level.value, 50);

    // A drag beyond the start never stores a negative value.
    level.hitTest(kPointerPress, event);
    event.x = 7;
    level.hitTest(kPointerMove, event);
    EXPECT_GE(level.value, 0);
    event.element = nullptr;
    level.hitTest(kPointerRelease, event);
    EXPECT_TRUE(level.hasFlag(kFlagPressed));  // not this bar's event
}

// Content whose position and length a test sets by hand. The bar keeps a pointer to it, so it is
// declared before the bar and outlives it.
struct Source : ScrollBarSource {
    int scrollPercent() const override { return percent; }
    int contentLength() const override { return length; }
    int percent = 0;
    int length = 0;
};

TEST_F(ProgressAndPanesTest, ScrollThumbKeepsAMinimumAndShowsOnlyForLongContent) {
    Source source;
    ListScrollBar bar;
    bar.source = &source;
    // In proportion the thumb would be 200 x 200 / 100000, less than one pixel, so the minimum
    // applies. With a length of 400 it is 200 x 200 / 400 = 100.
    source.length = 100000;
    bar.setBounds(0, 0, 9, 199);
    EXPECT_EQ(bar.thumb().bottom - bar.thumb().top + 1, ListScrollBar::kMinThumb);
    bar.setPosition(true);
    EXPECT_TRUE(bar.isVisible());
    source.percent = 100;
    bar.setPosition(true);
    EXPECT_EQ(bar.thumb().bottom, 199);

    source.length = 400;
    bar.setBounds(0, 0, 9, 199);
    EXPECT_EQ(bar.thumb().bottom - bar.thumb().top + 1, 100);
    EXPECT_EQ(bar.thumb().left, 2);
    EXPECT_EQ(bar.thumb().right, 6);

    source.length = 150;  // shorter than the track
    // The thumb is worked out again from the new length here; asking for the bar afterwards still
    // hides it, as 150 fits into 200.
    bar.setBounds(0, 0, 9, 199);
    bar.setPosition(true);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(ProgressAndPanesTest, FadingBarFadesInSevenStepsAndOutAgain) {
    FakeClock clock;
    TestMessageLoop loop;
    WindowTimer timer{&loop};
    setAppTimer(&timer);
    timer.start();
    {
        // The inner block destroys the bar while the timer is still installed; the timer pointer
        // is cleared after that, before the timer itself goes.
        Source source;
        source.length = 1000;
        ListScrollBar bar;
        bar.source = &source;
        bar.style = 0;
        bar.setFlag(kFlagVisible, false);
        bar.setBounds(0, 0, 9, 199);
        bar.setPosition(true);
        EXPECT_EQ(bar.alpha, 0);
        EXPECT_EQ(bar.fadeDirection(), 1);
        // One fade step is due every 43 ms, and the clock has to move before the tick for the
        // timer to see it. Direction 1 is fading in, 2 fading out and 0 at rest.
        clock.advance(43);
        timer.tick();
        EXPECT_EQ(bar.alpha, 17);
        bar.setPosition(true);  // showing again does not restart the fade
        EXPECT_EQ(bar.alpha, 17);
        for (int i = 0; i < 8; ++i) {
            clock.advance(43);
            timer.tick();
        }
        EXPECT_EQ(bar.alpha, ListScrollBar::kMaxAlpha);
        EXPECT_EQ(bar.fadeDirection(), 0);

        bar.setPosition(false);
        EXPECT_EQ(bar.fadeDirection(), 2);
        for (int i = 0; i < 7; ++i) {
            clock.advance(43);
            timer.tick();
        }
        EXPECT_TRUE(bar.isVisible());  // seven steps down, then the end
        clock.advance(43);
        timer.tick();
        EXPECT_FALSE(bar.isVisible());
        EXPECT_EQ(bar.fadeDirection(), 0);
    }
    setAppTimer(nullptr);
}

// A dialog that paints itself in one colour.
class ColourDialog : public ProbeDialog {
public:
    ColourDialog(const char* name, uint32_t colour) : ProbeDialog(name) { backgroundColour = colour; }
};

class SnapshotPane : public ProbeDialog {
public:
    SnapshotPane() : ProbeDialog("pane") {
        setFlag(kFlagOpaque, false);
        addChild(&snapshot);
    }
    // The snapshot is a member and is destroyed before the base class, so it must be taken off the
    // child list first.
    ~SnapshotPane() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        ProbeDialog::layout(r, canvas);
        snapshot.layout(r, canvas);
    }
    DialogSnapshot snapshot;
};

TEST_F(ProgressAndPanesTest, SnapshotShowsTheDialogBeneathDimmed) {
    TestScreen screen(40, 40);
    screen.show(new ColourDialog("beneath", 0xFF0000FF));
    screen.flush();
    auto* pane = new SnapshotPane;
    screen.show(pane);
    screen.flush();
    const uint16_t veiled = screen.pixel(20, 20);
    EXPECT_NE(veiled, 0x001F);
    // In RGB565 the low five bits are blue and the top five red; a plain grey would have them
    // about equal.
    EXPECT_GT(veiled & 0x1F, (veiled >> 11) & 0x1F);  // still bluish under the grey
    EXPECT_FALSE(pane->snapshot.recapture);
    pane->snapshot.layout(pane->bounds(), screen.canvas());
    EXPECT_TRUE(pane->snapshot.recapture);
}

TEST_F(ProgressAndPanesTest, SnapshotOfTheRootPaneIsOnlyTheVeil) {
    TestScreen screen(40, 40);
    auto* pane = new SnapshotPane;
    screen.show(pane);
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
    pane->invalidate();
    screen.flush();
    EXPECT_TRUE(pane->snapshot.recapture);  // nothing beneath to capture
    EXPECT_NE(screen.pixel(5, 5), 0);       // grey veil over black
}

TEST_F(ProgressAndPanesTest, OverlayDialogFindsTheDialogBeneathWhenItCaptures) {
    TestScreen screen(40, 40);
    screen.show(new ColourDialog("first", 0xFFFF0000));
    auto* second = new ColourDialog("second", 0xFF00FF00);
    screen.show(second);
    auto* overlay = new OverlayDialog;
    screen.show(overlay);
    screen.flush();
    const uint16_t overGreen = screen.pixel(10, 10);
    // The dialog beneath goes; the next capture takes the one now beneath.
    screen.close(second, false);
    screen.purgePending();
    // Layout asks for a new capture and invalidate for a new painting; with both, the overlay
    // shows red in place of the green it had copied.
    overlay->layout(overlay->bounds(), screen.canvas());
    overlay->invalidate();
    screen.flush();
    EXPECT_NE(screen.pixel(10, 10), overGreen);
    EXPECT_EQ(dialogBeneath(overlay)->getClassName(), std::string("first"));
    EXPECT_EQ(dialogBeneath(screen.root()), nullptr);
}

TEST_F(ProgressAndPanesTest, BottomPaneMarksTheRowAboveItsTop) {
    BottomPaneBackground pane;
    pane.setBounds(0, 10, 99, 29);
    // The bottom is the pane's top less one, 10 - 1 = 9; the other three edges are the pane's own.
    EXPECT_EQ(pane.marginRect(), (Rect{0, 10, 99, 9}));
}

}  // namespace
}  // namespace korvel::test

// The online store rows: choosing entries, the installed state, the
// layout at both ends of the line, and pictures that are asked for again
// until they arrive or the row falls back to its generic icon.
#include "graphics/image/Image.h"
#include "screens/content/StoreItems.h"
#include "screens/content/StoreListRow.h"
#include "screens/content/StoreProductRow.h"
#include "screens/content/StoreRow.h"
#include "ui/rows/RowsFixture.h"
#include "ui/theme/UIScheme.h"

namespace korvel::test {
namespace {

using StoreRowsTest = ContentRowsTest;

// Rows here have inclusive edges (a full-width row runs from 0 to kWidth - 1), so the halved sum
// lies on or between the two edges: 10 and 41 give 25.
UIPoint centre(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Sends a press and a release at one point but returns only the answer to the release. What the
// press answers has to be checked with a direct hitTest call, as the first test does.
int tap(UIRow& row, UIPoint p) {
    row.hitTest(kPointerPress, ContentRowsTest::at(p.x, p.y));
    return row.hitTest(kPointerRelease, ContentRowsTest::at(p.x, p.y));
}

TEST_F(StoreRowsTest, ReleaseOnASelectedEntryTogglesItWhereverItLands) {
    StoreRowItem item(1, "Alps", "Maps of the Alps", nullptr, nullptr, 0, 0);
    auto row = bind<StoreListRow>(item);
    // The factor is applied in floating point and cut to whole pixels, so the expected height
    // repeats the same cast instead of rounding.
    EXPECT_EQ(row->rowHeight, int(kStandard * 1.3));
    EXPECT_EQ(item.iconSize, 32);
    const UIPoint box = centre(row->checkBox().bounds());
    // Selection is the precondition for choosing: the same point that answers 0 here gives the
    // check box code once the selected flag is set below.
    EXPECT_EQ(tap(*row, box), 0);  // not selected
    EXPECT_EQ(item.chosen, 0);

    row->setFlag(kFlagSelected, true);
    EXPECT_EQ(row->hitTest(kPointerPress, at(box.x, box.y)), StoreRowBase::kCheckBoxCode);
    EXPECT_EQ(item.chosen, 0);  // a press only answers
    EXPECT_EQ(tap(*row, box), StoreRowBase::kCheckBoxCode);
    EXPECT_EQ(item.chosen, 1);
    EXPECT_TRUE(row->checkBox().hasFlag(CheckBoxElement::kFlagTicked));
    // This tap goes to a fixed point instead of the box's centre. It answers 1 instead of being
    // checked against the box code, yet it flips chosen as well, from 1 back to 0.
    EXPECT_EQ(tap(*row, {100, 10}), 1);
    EXPECT_EQ(item.chosen, 0);

    // The lock is set on the item after the row was bound, and the row is still selected, so the
    // refusal shows that the row consults its item at the time of the tap.
    item.locked = 1;
    EXPECT_EQ(tap(*row, box), 0);
    EXPECT_EQ(item.chosen, 0);
}

TEST_F(StoreRowsTest, InstalledUpToDateEntryIsDisabledAndShowsItsMark) {
    StoreRowItem item(1, "Alps", "Installed", nullptr, nullptr, 0, 0);
    item.installed = 1;
    item.upToDate = 1;
    auto row = bind<StoreListRow>(item);
    EXPECT_FALSE(row->hasFlag(kFlagEnabled));
    EXPECT_EQ(row->titleLabel().colour, StoreRowBase::kInstalledGreen);
    // Selecting the row rules out the other reason for an answer of 0, so that the refusal comes
    // from the installed state alone.
    row->setFlag(kFlagSelected, true);
    EXPECT_EQ(tap(*row, centre(row->checkBox().bounds())), 0);
    EXPECT_EQ(item.chosen, 0);

    // The mark is drawn in green where the box would stand.
    paint(*row);
    const Rect& box = row->checkBox().bounds();
    // One pixel of the mark's colour is enough. Both loop conditions test the flag, so the scan
    // ends at the first hit, and the comparisons use <= because the edges are inclusive.
    bool green = false;
    for (int y = box.top; y <= box.bottom && !green; ++y)
        for (int x = box.left; x <= box.right && !green; ++x) green = screen.pixel(x, y) == 0x0320;
    EXPECT_TRUE(green);

    // Installed but no longer up to date: the entry can be chosen again and its title turns red. A
    // second row is bound so that the flag and the colour are worked out anew from the changed
    // item.
    item.upToDate = 0;
    auto stale = bind<StoreListRow>(item);
    EXPECT_TRUE(stale->hasFlag(kFlagEnabled));
    EXPECT_EQ(stale->titleLabel().colour, StoreRowBase::kInstalledRed);
}

TEST_F(StoreRowsTest, PictureAndCheckBoxSwapEndsRightToLeft) {
    StoreRowItem item(1, "Alps", nullptr, nullptr, nullptr, 0, 0);
    auto row = bind<StoreListRow>(item);
    // A null subtitle reaches the label as an empty text, so the label's text pointer can still be
    // followed.
    EXPECT_EQ(*row->subtitleLabel().text(), "");
    EXPECT_LT(row->picture().bounds().right, row->titleLabel().bounds().left);
    EXPECT_GE(row->checkBox().bounds().left, row->titleLabel().bounds().right);
    EXPECT_EQ(row->checkBox().bounds().right, kWidth - 1);
    // Whole-number arithmetic, with the product taken before the division: a row 52 pixels high
    // would give 1 + 2860 / 100 = 29. Dividing 55 by 100 first would give 0.
    EXPECT_EQ(row->titleLabel().bounds().bottom, 1 + int(kStandard * 1.3) * 55 / 100);

    host.rtl = true;
    // The rectangle stays the same; setting it again runs the layout once more, now with the
    // right-to-left flag. The box then starts at 0 and the picture ends at kWidth - 1.
    row->setBounds(0, 0, kWidth - 1, row->rowHeight - 1);
    EXPECT_EQ(row->checkBox().bounds().left, 0);
    EXPECT_EQ(row->picture().bounds().right, kWidth - 1);
    EXPECT_GT(row->titleLabel().bounds().left, row->checkBox().bounds().right);
    EXPECT_LE(row->titleLabel().bounds().right, row->picture().bounds().left);
}

TEST_F(StoreRowsTest, FallbackIconNameTakesTheSizeInPlaceOrAsAFolder) {
    // A pattern with a place for the number gets the size written there; a plain name gets the
    // size as a folder in front of it.
    EXPECT_EQ(fallbackIconName("generic_%d", 32), "generic_32");
    EXPECT_EQ(fallbackIconName("store", 32), "32/store");
}

TEST_F(StoreRowsTest, MissingPictureIsAskedForTwentyFiveTimesThenTheFallbackStays) {
    StoreDownloadItem item;
    item.title = "Voice";
    item.ownPicture = 1;
    // Nothing has been written under this path yet, so each try fails until the file is made
    // further down.
    item.imagePath = dir.file("never.png");
    item.fallbackIconPattern = "store";
    auto row = bind<StoreRow>(item);
    // Binding the row is already the first try, so the count starts at 1 and ends at 1 + 25 = 26.
    // The bound of 100 merely ends the loop if the row never gives up.
    int tries = 1;
    while (row->imagesLoaded == 0 && tries < 100) {
        retryImages(*row);
        ++tries;
    }
    EXPECT_EQ(row->imageRetries, UIRow::kMaxImageRetries);
    EXPECT_EQ(tries, 26);
    EXPECT_EQ(row->iconName(), "32/store");
    ASSERT_TRUE(row->picture().hasImage());
    // The generic icon is 30 wide and the picture written below is 20, so the width tells which of
    // the two the row is showing.
    EXPECT_EQ(row->picture().image()->width, 30);

    // A picture that arrives ends the tries at once.
    writeFile(item.imagePath, squarePng(20));
    // A newly bound row starts with no retries behind it, and as the file now exists, the try made
    // while binding succeeds without any call of retryImages.
    auto fresh = bind<StoreRow>(item);
    EXPECT_EQ(fresh->imagesLoaded, 1);
    EXPECT_EQ(fresh->imageRetries, 0);
    EXPECT_EQ(fresh->picture().image()->width, 20);
}

TEST_F(StoreRowsTest, DownloadRowShowsItsStateAndMissingContent) {
    struct Case {
        uint8_t installed;
        StoreVersion have, available;
        bool missing;
    };
    const UIScheme& scheme = UIScheme::current();
    // Content counts as missing only if the entry is installed and a newer version is on offer:
    // 2.0 against 2.1 does, 2.1 against 2.1 does not. An available version of 0.0 does not count
    // as newer, and an entry that is not installed lacks nothing, even with 2.1 on offer.
    for (const Case& c : {Case{1, {2, 0}, {2, 1}, true}, Case{1, {2, 1}, {2, 1}, false}, Case{1, {2, 0}, {0, 0}, false},
                          Case{0, {0, 0}, {2, 1}, false}}) {
        StoreDownloadItem item;
        item.installed = c.installed;
        item.installedVersion = c.have;
        item.availableVersion = c.available;
        auto row = bind<StoreRow>(item);
        EXPECT_EQ(row->subtitleLabel().colour,
                  c.missing ? scheme.StoreRowMissingContentTextColor : scheme.ListRowTextColor);
    }

    StoreDownloadItem item;
    item.subtitle = "Plain";
    item.alternateSubtitle = "Alternate";
    item.subtitleMode = 1;
    item.checkable = 1;
    item.hasState = 1;
    auto row = bind<StoreRow>(item);
    EXPECT_EQ(*row->subtitleLabel().text(), "Alternate");
    EXPECT_TRUE(row->checkBox().isVisible());
    EXPECT_FALSE(row->checkBox().hasFlag(kFlagEnabled));
    row->setFlag(kFlagSelected, true);
    EXPECT_EQ(tap(*row, centre(row->checkBox().bounds())), 1);  // the box takes no tap
    // Although the box is disabled, the tap still counts for the row beneath it, and the item
    // becomes chosen.
    EXPECT_EQ(item.chosen, 1);
    EXPECT_EQ(row->titleLabel().bounds().right, row->checkBox().bounds().left);  // p is 0 here

    item.checkable = 0;
    auto plain = bind<StoreRow>(item);
    EXPECT_FALSE(plain->checkBox().isVisible());
    // The hidden box keeps its bounds, so they can serve as the measure: the title now runs to the
    // box's right edge instead of ending at its left one.
    EXPECT_EQ(plain->titleLabel().bounds().right, plain->checkBox().bounds().right);
}

TEST_F(StoreRowsTest, ProductRowStacksTitleSubtitleAndDescription) {
    StoreProductItem item;
    item.title = "Alps";
    item.subtitle = "Version 2";
    item.description = "Every road of the Alps, with points of interest.";
    item.imagePath = writeFile(dir.file("alps.png"), squarePng(32));
    // Has to be set before the row is bound, because the row height checked below is already
    // worked out by then.
    screen.canvas().pixelsPerMm = 4.0f;  // margins of 5 pixels
    auto row = bind<StoreProductRow>(item, 10);
    EXPECT_EQ(item.iconSize, 32);
    EXPECT_TRUE(row->picture().hasImage());
    const Rect& title = row->titlePane().bounds();
    EXPECT_EQ(row->subtitlePane().bounds().top, title.bottom + 1);
    EXPECT_EQ(row->descriptionPane().bounds().top, row->subtitlePane().bounds().bottom + 1);
    EXPECT_LT(row->descriptionPane().bounds().left, title.left);
    // Edges are inclusive, hence the + 1. The title pane is at least as high as the icon, even if
    // its single line of text needs less.
    EXPECT_GE(title.bottom - title.top + 1, 32);
    // Two margins of 5, then each pane with its content height or 32, whichever is larger. If all
    // three texts were lower than 32 pixels, the row would be 10 + 3 * 32 = 106 high.
    int expected = 2 * 5;
    for (const MarkupTextPane* pane : {&row->titlePane(), &row->subtitlePane(), &row->descriptionPane()})
        expected += std::max(pane->contentHeight(), 32);
    EXPECT_EQ(row->rowHeight, expected);
    EXPECT_EQ(title.top, 5);
    // Never drawn highlighted.
    const std::vector<uint16_t> plain = paint(*row);
    row->setFlag(kFlagSelected, true);
    EXPECT_EQ(paint(*row), plain);
}

}  // namespace
}  // namespace korvel::test

// The rows of the information screens: the version and credits row and
// the customer support row.
#include "screens/info/CustomerSupportRow.h"
#include "screens/info/InfoRowItem.h"
#include "screens/info/TextPairRowItem.h"
#include "screens/info/UIInfoRow.h"
#include "ui/rows/RowsFixture.h"

#include <string>

namespace korvel::test {
namespace {

using InfoRowsTest = ContentRowsTest;

TEST_F(InfoRowsTest, InfoRowHeightIsTheIconAndItsPresentParagraphs) {
    struct Case {
        const char* texts[4];
        bool icon;
        int height;  // -1: the icon and the texts, checked below
    };
    // With no paragraphs the icon alone makes 74: 64 for the picture and 5 above and below it.
    // Without the icon as well, the row collapses to 0 instead of keeping empty margins.
    for (const Case& c :
         {Case{{nullptr, nullptr, nullptr, nullptr}, true, 74}, Case{{nullptr, nullptr, nullptr, nullptr}, false, 0},
          Case{{"Korvel 1.0", nullptr, "Map data", nullptr}, true, -1}}) {
        InfoRowItem item(c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
        if (!c.icon) item.iconName.clear();
        auto row = bind<UIInfoRow>(item);
        if (c.height >= 0) {
            EXPECT_EQ(row->rowHeight, c.height);
            continue;
        }
        // A missing text leaves no gap: the third follows the first directly.
        const MarkupTextPane& first = row->paragraph(0);
        const MarkupTextPane& third = row->paragraph(2);
        EXPECT_FALSE(row->paragraph(1).isVisible());
        EXPECT_TRUE(third.isVisible());
        EXPECT_EQ(first.bounds().top, 64 + 5);
        EXPECT_EQ(third.bounds().top, first.bounds().bottom);
        EXPECT_EQ(row->rowHeight, 74 + first.contentHeight() + third.contentHeight());
        EXPECT_EQ(first.align & kAlignCentre, kAlignCentre);
        ASSERT_TRUE(row->icon());
        // Centres the 64-pixel icon between pixels 5 and 234, both included: 230 wide, so 5 + 115
        // - 32 = 88.
        EXPECT_EQ(row->iconPosition().x, 5 + (234 - 5 + 1) / 2 - 32);
    }
}

// An information row offers nothing to choose, so the selected flag must not change a single
// pixel. Releasing the images afterwards drops the icon.
TEST_F(InfoRowsTest, SelectedInformationRowLooksLikeAnyOther) {
    InfoRowItem item("Korvel", "Offline navigation", nullptr, nullptr);
    auto row = bind<UIInfoRow>(item);
    const std::vector<uint16_t> plain = paint(*row);
    row->setFlag(kFlagSelected, true);
    EXPECT_EQ(paint(*row), plain);
    row->releaseImages();
    EXPECT_FALSE(row->icon());
}

TEST_F(InfoRowsTest, SupportRowWithoutPictureIsAsHighAsItsLeastHeights) {
    struct Case {
        int minimumHeight, standard, expected;
    };
    // The height is the largest of three values: 8 for the margins of 4 above and below, the
    // item's minimum and the standard height. A minimum of 20 with a standard of 40 therefore
    // gives 40. The text takes no part.
    for (const Case& c : {Case{0, 0, 8}, Case{50, 40, 50}, Case{20, 40, 40}}) {
        TextPairRowItem item("Call us", nullptr);
        item.minimumHeight = c.minimumHeight;
        auto row = bind<CustomerSupportRow>(item, c.standard);
        EXPECT_EQ(row->rowHeight, c.expected) << c.minimumHeight << " " << c.standard;
        EXPECT_FALSE(row->stacked());
        EXPECT_EQ(row->text().text(), "Call us");
    }
}

TEST_F(InfoRowsTest, SupportRowStacksOnUprightScreensAndWhenTheTextDoesNotFit) {
    const std::string picture = writeFile(dir.file("support.png"), squarePng(48));
    struct Case {
        int width, height;
        const char* text;
        bool stacked;
    };
    // One line too wide to stand beside the picture on a 320-pixel screen.
    const std::string longText = "Write to the support team on any weekday.";
    // The first case stacks because the screen is taller than wide, the second stays side by side,
    // and the third stacks on a wide screen because of its text alone.
    for (const Case& c :
         {Case{240, 320, "Help", true}, Case{320, 240, "Help", false}, Case{320, 240, longText.c_str(), true}}) {
        screen.onScreenResized(c.width, c.height);
        TextPairRowItem item(c.text, picture.c_str());
        // createRow() hands over a new row, which the test owns from here on.
        std::unique_ptr<CustomerSupportRow> row(static_cast<CustomerSupportRow*>(item.createRow()));
        ASSERT_NE(row->picture(), nullptr);
        const int h = row->bindItem(screen.canvas(), c.width, kStandard);
        row->setBounds(0, 0, c.width - 1, h - 1);
        EXPECT_EQ(row->stacked(), c.stacked) << c.width << "x" << c.height << " " << c.text;
        // Even the long text stays on one line once it has the full width below the picture.
        ASSERT_EQ(row->text().lines().size(), 1u);
        const int th = row->text().contentHeight();
        if (c.stacked) {
            // Stacked, there are three gaps of 4: above the picture, between it and the text, and
            // below the text. That makes 60 plus the text height, and the text starts at 56.
            EXPECT_EQ(h, std::max(3 * 4 + 48 + th, kStandard));
            EXPECT_EQ(row->picturePosition().y, 4);
            EXPECT_EQ(row->text().bounds().top, 4 + 48 + 4);
        } else {
            EXPECT_EQ(h, std::max(48 + 2 * 4, kStandard));  // the text never adds height
            EXPECT_EQ(row->picturePosition().x, 4);
        }
    }
}

}  // namespace
}  // namespace korvel::test

// The rows that show texts to read: the markup text row and the field box.
#include "RowsFixture.h"
#include "ui/rows/FieldBox.h"
#include "ui/rows/MarkupTextRow.h"

#include <string>

namespace korvel::test {
namespace {

using TextRowsTest = ContentRowsTest;

TEST_F(TextRowsTest, MarkupRowIsAtLeastTheStandardHeight) {
    InfoTextItem shortText("Short", 12, 0);
    auto row = bind<MarkupTextRow>(shortText);
    EXPECT_EQ(row->rowHeight, kStandard);
    EXPECT_EQ(row->text().bounds().left, MarkupTextRow::kMargin);

    // 40 times 19 characters make 760, far more than one line of a 240-pixel row holds, so the
    // text's content height decides the row's height.
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "many words of text ";
    InfoTextItem tall(longText, 12, 0);
    auto tallRow = bind<MarkupTextRow>(tall);
    EXPECT_GT(tallRow->rowHeight, kStandard);
    EXPECT_EQ(tallRow->rowHeight, tallRow->text().contentHeight());

    // A row without an item answers a height of 0 and not the standard height.
    MarkupTextRow none(nullptr);
    EXPECT_EQ(none.bindItem(screen.canvas(), kWidth, kStandard), 0);
}

// Half of the margin 3 is cut to 1, so the frame runs from 11 to 208 and from 21 to 58.
TEST_F(TextRowsTest, FieldBoxInsetsItsFrameByHalfTheMargin) {
    FieldBox box;
    box.setBounds(10, 20, 209, 59);  // 40 high
    EXPECT_EQ(box.margin(), 3);
    EXPECT_EQ(box.frame().left, 11);
    EXPECT_EQ(box.frame().top, 21);
    EXPECT_EQ(box.frame().bottom, 58);
    EXPECT_EQ(box.label().bounds().left, 11 - 1 + 3);  // no icon: from the frame's corner

    // The label makes room for the icon only when the bounds are set again. The icon then spans 17
    // to 48 and the label 51 to 205.
    box.icon().setFlag(kFlagVisible, true);
    box.setBounds(10, 20, 209, 59);
    EXPECT_EQ(box.icon().bounds().left, 11 + 6);
    EXPECT_EQ(box.icon().bounds().right, 11 + 37);
    EXPECT_EQ(box.label().bounds().left, 11 + 37 + 3);
    EXPECT_EQ(box.label().bounds().right, 208 - 3);
}

}  // namespace
}  // namespace korvel::test

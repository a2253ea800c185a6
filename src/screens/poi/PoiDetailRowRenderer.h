// The one tall row of the detail screen: the category line with the
// place's icon, its name, a separator, then the navigate line (address or
// coordinates), telephone, fax, web page and e-mail, each with its small
// icon, the description and the place's picture. A tap on the navigate,
// telephone, web or e-mail line reports its command to the screen. Below
// them, on a map whose provider adds a notice to its POIs, that notice in a
// rounded box in the provider's colours, with the provider's logo.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "screens/poi/PoiDetailRowItem.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

#include <array>
#include <memory>

namespace korvel {

class PoiDetailRowRenderer : public UIRow {
public:
    // The lines in screen order.
    enum Line { kCategory, kName, kAddress, kPhone, kFax, kWeb, kEmail, kDescription, kNotice, kLineCount };
    // The commands of the touch lines, handed to the detail screen.
    enum Command : int { kNavigateCommand = -40, kCallCommand = -41, kWebCommand = -42, kEmailCommand = -43 };
    static constexpr int kMargin = 5;
    static constexpr int kSmallIcon = 16;
    // Detail lines start right of their icons.
    static constexpr int kDetailIndent = (kMargin + 8) * 2;
    // The notice box: its text inset, the room for the logo at its end,
    // its least text height and what it adds to the text's height.
    static constexpr int kNoticeInset = 10;
    static constexpr int kLogoRoom = 80;
    static constexpr int kNoticeTextHeight = 25;
    static constexpr int kNoticePadding = 16;

    explicit PoiDetailRowRenderer(PoiDetailRowItem* item);
    ~PoiDetailRowRenderer() override;

    const char* getClassName() const override { return "PoiDetailRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    // The shown text of a line; empty for a line that is not shown.
    std::string lineText(Line line) const;
    // The command of a point inside the row; 0 outside the touch lines.
    int commandAt(UIPoint point) const;
    // Where the place's picture is drawn; empty without one.
    const Rect& pictureBox() const { return pictureBox_; }

private:
    // The text of each line from the place (empty: not shown).
    std::array<std::string, kLineCount> lineTexts() const;
    // The height a shown line takes.
    int lineHeight(int line) const;
    void paintNotice(RasterCanvas& canvas);
    // The place's picture, shrunk when it is wider than the row.
    void fitPicture(int width);
    // Places the picture centred below the line at y; the y after it.
    int placePicture(int left, int right, int y);

    PoiDetailRowItem* item_;
    std::array<MarkupTextPane, kLineCount> lines_;
    std::array<RowImage, kLineCount> icons_;
    RowImage logo_;
    LinearGradient noticeGradient_;
    Rect noticeBox_;
    const Image* picture_ = nullptr;
    std::unique_ptr<Image> fittedPicture_;
    Rect pictureBox_;
    int headerIconSize_ = 16;
    int separatorY_ = 0;
};

}  // namespace korvel

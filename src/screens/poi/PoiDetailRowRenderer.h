// The one tall row of the detail screen: the category line with the
// place's icon, its name, a separator, then the navigate line (address or
// coordinates), telephone, fax, web page and e-mail, each with its small
// icon, and the description. A tap on the navigate, telephone, web or
// e-mail line reports its command to the screen.
#pragma once

#include "screens/poi/PoiDetailRowItem.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

#include <array>

namespace korvel {

class PoiDetailRowRenderer : public UIRow {
public:
    // The lines in screen order.
    enum Line { kCategory, kName, kAddress, kPhone, kFax, kWeb, kEmail, kDescription, kLineCount };
    // The commands of the touch lines, handed to the detail screen.
    enum Command : int { kNavigateCommand = -40, kCallCommand = -41, kWebCommand = -42, kEmailCommand = -43 };
    static constexpr int kMargin = 5;
    static constexpr int kSmallIcon = 16;
    // Detail lines start right of their icons.
    static constexpr int kDetailIndent = (kMargin + 8) * 2;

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

private:
    // The text of each line from the place (empty: not shown).
    std::array<std::string, kLineCount> lineTexts() const;

    PoiDetailRowItem* item_;
    std::array<MarkupTextPane, kLineCount> lines_;
    std::array<RowImage, kLineCount> icons_;
    int headerIconSize_ = 16;
    int separatorY_ = 0;
};

}  // namespace korvel

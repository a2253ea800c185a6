// The item and row of an information text: one long markup text, wrapped
// to the list's width and as tall as it needs, so that the list pane
// scrolls it.
#pragma once

#include "ui/lists/ListItem.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

#include <string>

namespace korvel {

class InfoTextItem : public ListItem {
public:
    // style: the markup pane's alignment flags.
    InfoTextItem(std::string text, int pixelSize, int style);
    UIRow* createRow() override;

    std::string text;
    int pixelSize;
    int style;
};

class MarkupTextRow : public UIRow {
public:
    static constexpr int kMargin = 5;

    // A null item gives an empty row of height 0.
    explicit MarkupTextRow(InfoTextItem* item);
    ~MarkupTextRow() override;

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

    const MarkupTextPane& text() const { return text_; }

private:
    InfoTextItem* item_;
    MarkupTextPane text_;
};

}  // namespace korvel

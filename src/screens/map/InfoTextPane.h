// A short marked-up text over the top of the map between the zoom buttons
// (the distance to a speed camera): a white card that fits the text's
// lines, the text centred on it. A tap on it reports the pane's command.
#pragma once

#include "ui/UIElement.h"
#include "ui/text/MarkupTextPane.h"

#include <string>

namespace korvel {

class InfoTextPane : public UIElement {
public:
    InfoTextPane();
    // The area the card may take; it shrinks to the text's height.
    void setArea(const Rect& area);
    // Shows the text; an empty one hides the card.
    void showText(const std::string& markup);
    void hide();
    void paint(RasterCanvas& canvas) override;
    const std::string& markup() const { return text_.text(); }

private:
    void fit();

    Rect area_;
    MarkupTextPane text_;
};

}  // namespace korvel

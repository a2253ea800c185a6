#include "ui/lists/TwoLineCaption.h"

namespace korvel {

void CaptionText::update() {
    if (auto* caption = dynamic_cast<CaptionLabel*>(owner()); caption != nullptr && caption->text()) {
        setText(caption->text()->c_str());
        colour = caption->textColour;
        invalidate();
    }
}

ImageWidget::ImageWidget() {
    addChild(&firstLine);
    addChild(&secondLine);
}

// The lines go while still attached, so that they leave the dialog's tick
// list through the widget.
ImageWidget::~ImageWidget() = default;

void ImageWidget::setCaption(TwoLineCaption& caption) {
    // Joining a line shows its text at once.
    firstLine.setOwner(&caption.first);
    secondLine.setOwner(&caption.second);
}

}  // namespace korvel

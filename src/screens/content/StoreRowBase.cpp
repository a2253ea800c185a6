/*
 * Lays out, draws and operates the parts common to the store rows, leaving to the derived class
 * what the entry is and how its choice is stored. Binding sets the fonts, the colours and the
 * height, then setBounds places the parts using the icon size from itemIconSize and lets fitLabels
 * adjust the labels. A tap enters through hitTest, which turns it into a code for handleEvent, and
 * that asks toggleChosen for the new state. Only the labels are children of the row; the picture
 * and the check box are placed and painted by hand.
 */
#include "screens/content/StoreRowBase.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/PointerEvent.h"
#include "ui/UIDialog.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"

#include <algorithm>

namespace korvel {

StoreRowBase::StoreRowBase(const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
                           bool chosen) {
    addChild(&titleLabel_);
    addChild(&subtitleLabel_);
    showText(titleLabel_, title);
    showText(subtitleLabel_, subtitle);
    checkBox_.setFlag(CheckBoxElement::kFlagTicked, chosen);
}

StoreRowBase::~StoreRowBase() {
    picture_.releaseImage();
    // The labels leave the dialog's tick list while they can still reach it:
    // detached, they would stay in it after the row is gone.
    unregisterEvent(&titleLabel_);
    unregisterEvent(&subtitleLabel_);
    // The labels are members of this class, so they must be off the child list before they are
    // destroyed, which happens ahead of the base class's own destructor.
    removeAllChildren();
}

void StoreRowBase::showText(TextLabel& label, const std::optional<std::string>& text) {
    const std::string shown = text ? *text : std::string();
    if (!label.text() || *label.text() != shown) label.setText(shown.c_str());
}

int StoreRowBase::bindLabels(RasterCanvas& canvas, int standardHeight, uint32_t titleColour, uint32_t subtitleColour) {
    // The fraction is dropped: a standard height of 33 gives 42.
    rowHeight = int(standardHeight * 1.3);
    Font* font = rowFont(canvas);
    const int size = font != nullptr ? font->pixelSize() : 0;
    for (TextLabel* label : {&titleLabel_, &subtitleLabel_}) {
        label->font = font;
        label->fontSize = size;
    }
    titleLabel_.colour = titleColour;
    subtitleLabel_.colour = subtitleColour;
    return rowHeight;
}

void StoreRowBase::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // Edges are inclusive, hence the + 1 in the height. With left 0, right 319, both insets 4, p 8
    // and an icon of 32, the texts run from 48 to 271. Heights split 55 to 45: a row from 0 to 51
    // is 52 high, so the title ends at 29 and the subtitle takes 30 to 50.
    const int s = itemIconSize();
    const int p = std::max({leftInset, rightInset, extraInset});
    const int h = bottom - top + 1;
    const int textLeft = left + leftInset + p / 2 + s + p;
    const int textRight = right - p / 2 - rightInset - s - p;
    const int titleBottom = top + 1 + h * 55 / 100;
    titleLabel_.setBounds(textLeft, top + 1, textRight, titleBottom);
    subtitleLabel_.setBounds(textLeft, titleBottom + 1, textRight, bottom - 1);
    // The picture stands at the start of the line, the check box at its end.
    const int startLeft = left + leftInset + p / 2;
    const int endLeft = right - p / 2 - rightInset - p / 2 - s;
    const int endRight = right - p / 2 - rightInset;
    // Mirroring swaps only the picture and the check box; the text area keeps an icon's width free
    // on both sides, so it fits either way.
    if (hasFlag(kFlagRightToLeft)) {
        checkBox_.setBounds(startLeft, top + 1, startLeft + s + p / 2 - 1, bottom - 5);
        picture_.setBounds(endLeft, top + 1, endRight, bottom - 5);
    } else {
        checkBox_.setBounds(endLeft, top + 1, endRight, bottom - 5);
        picture_.setBounds(startLeft, top + 1, startLeft + s + p / 2 - 1, bottom - 5);
    }
    // This must come last, since an override reads the check box's final bounds to place the label
    // edges.
    fitLabels();
}

int StoreRowBase::hitTest(int kind, const PointerEvent& event) {
    int result = 0;
    // A row that is not selected or not enabled answers 0, which handleEvent ignores. Otherwise
    // the answer is kCheckBoxCode on an active box and 1 anywhere else.
    if (hasFlag(kFlagSelected) && hasFlag(kFlagEnabled) && tappable()) {
        result = checkBoxActive() && checkBox_.bounds().contains({event.x, event.y}) ? kCheckBoxCode : 1;
    }
    handleEvent(kind == kPointerRelease ? kEventKindKeyUp : kEventKindKeyDown, result);
    return result;
}

void StoreRowBase::handleEvent(int action, intptr_t code) {
    // Both codes toggle the entry, but only on the release, so one press and release changes it
    // once.
    if ((code != kCheckBoxCode && code != 1) || action != kEventKindKeyUp || !hasFlag(kFlagEnabled) || !tappable()) {
        return;
    }
    // The tick follows the answer of toggleChosen instead of being flipped here, so an entry that
    // refuses the change keeps its old tick.
    checkBox_.setFlag(CheckBoxElement::kFlagTicked, toggleChosen());
    invalidate();
}

void StoreRowBase::loadPicture(int32_t tag, bool ownPicture, const std::string& path, bool waitForCached) {
    bool waits = false;
    if (tag == 3) {
        picture_.setImageName(path.c_str());
        waits = waitForCached;
    } else if (ownPicture) {
        picture_.setImagePath(path.c_str());
        waits = true;
    }
    // A cleared imagesLoaded marks the row as still in need of its picture. Once the count reaches
    // kMaxImageRetries the mark is no longer cleared here, and the row stays as it is.
    if (waits && !picture_.hasImage() && imageRetries < kMaxImageRetries) {
        ++imageRetries;
        imagesLoaded = 0;
    }
}

// The retry count stays with the row: the list releases a row's images
// before every new try, and a count reset there would never run out.
void StoreRowBase::releaseImages() {
    picture_.releaseImage();
    imagesLoaded = 0;
}

void StoreRowBase::paintTexts(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    picture_.paint(canvas);
    titleLabel_.paint(canvas);
    subtitleLabel_.paint(canvas);
}

void StoreRowBase::paintStateMark(RasterCanvas& canvas, uint32_t colour) {
    // The override is switched on for the tick alone and off again afterwards, otherwise whatever
    // is painted next would take this colour too.
    canvas.colourOverrideOff = 0;
    canvas.overrideColour = colour;
    const Rect& r = checkBox_.bounds();
    drawShapeIn(canvas, builtinShape(BuiltinShape::Tick), r.left, r.top, r.right, r.bottom);
    canvas.colourOverrideOff = 1;
}

}  // namespace korvel

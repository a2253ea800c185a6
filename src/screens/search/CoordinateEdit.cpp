/*
 * Feeds key presses and releases to the coordinate grammar and takes the field's text back from
 * it, so the grammar holds the real input.
 */
#include "screens/search/CoordinateEdit.h"

#include "screens/search/AddressSearchDialog.h"
#include "ui/UIDialog.h"

namespace korvel {
namespace {

constexpr int kLatitudeHint = 149;
constexpr int kLongitudeHint = 151;

}  // namespace

CoordinateEdit::CoordinateEdit(CoordinateField::Kind kind, int32_t format)
    : EditField(int(CoordinateField::kMaxText)), grammar_(kind, format) {
    hint = "< " + searchText(kind == CoordinateField::Latitude ? kLatitudeHint : kLongitudeHint) + " >";
}

void CoordinateEdit::handleEvent(int kind, intptr_t key) {
    if (kind != kEventKindKeyDown && kind != kEventKindKeyUp) return;
    // A key the grammar does not take leaves the text as it was, without a repaint.
    if (!grammar_.handleKey(int(key), kind == kEventKindKeyDown)) return;
    show();
}

void CoordinateEdit::setFocus(bool on) {
    focused = on;
    setFlag(kFlagSelected, on);
    invalidate();
}

std::string CoordinateEdit::pattern() const {
    return grammar_.angle().formatPattern();
}

void CoordinateEdit::show() {
    // Before the first accepted key the text stays empty, which leaves room for the hint.
    setText(grammar_.fresh() ? "" : grammar_.display().c_str());
    invalidate();
}

}  // namespace korvel

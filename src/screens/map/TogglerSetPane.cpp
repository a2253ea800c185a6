/*
 * Shows a chosen few of the fields registered by name in a column of slots, and a tap steps a slot
 * on to another field. The fields' shown and available flags are copied into bit sets by rebuild;
 * distribute and cycleSlot decide from these copies, so a flag changed elsewhere needs a rebuild
 * to count. Layout creates the slots, which are bound by index into the field order. Pointer
 * events are traced to a slot, become a press or a click in handleEvent, and a click ends in
 * cycleSlot and the owner's callback.
 */
#include "screens/map/TogglerSetPane.h"

#include "core/text/TextFold.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/map/HudField.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

// Since the bucket comes from the exact bytes, a spelling that differs in case matches only if it
// lands in the same bucket.
bool operator==(const std::string& stored, const FieldName& name) {
    return foldedCompare(stored, name.text) == 0;
}

TogglerSetPane::TogglerSetPane() {
    setFlag(kFlagOpaque, true);
}

TogglerSetPane::~TogglerSetPane() {
    removeAll();
}

void TogglerSetPane::addField(std::string_view name, HudField* field) {
    if (field == nullptr || name.empty() || fields_.contains(FieldName{name})) {
        return;
    }
    if (fields_.insert(std::string(name), field) == InsertResult::NoRoom) {
        return;
    }
    // A new name can land anywhere in the table's enumeration and shift the indexes behind it, so
    // the order is read afresh and the slots are filled again.
    order_.clear();
    for (auto it = fields_.firstEntry(); !it.atEnd(); it = fields_.next(it)) {
        order_.push_back(it.node->value);
    }
    rebuild();
}

HudField* TogglerSetPane::findField(std::string_view name) {
    HudField** field = fields_.findValue(FieldName{name});
    return field != nullptr ? *field : nullptr;
}

// The stored choice names its fields exactly: the table's own lookup
// ignores case.
void TogglerSetPane::showField(std::string_view name) {
    if (HudField* field = findField(name); field != nullptr && field->name() == name) {
        // Only the field's own flag changes here, as in hideAllFields; the slots follow at the
        // next rebuild.
        field->shown = true;
    }
}

void TogglerSetPane::hideAllFields() {
    for (HudField* field : order_) {
        field->shown = false;
    }
}

HudField* TogglerSetPane::fieldAt(int index) const {
    return index >= 0 && index < fieldCount() ? order_[size_t(index)] : nullptr;
}

void TogglerSetPane::rebuild() {
    shownSet_.assign(order_.size(), false);
    availableSet_.assign(order_.size(), false);
    for (size_t i = 0; i < order_.size(); ++i) {
        availableSet_[i] = order_[i]->available;
        shownSet_[i] = order_[i]->shown;
    }
    for (auto& s : slots_) {
        s->fieldIndex = 0;
    }
    distribute(true);
}

// One walk over the fields serves all slots, bottom slot first: with reset
// the shown fields fill the slots in field order; without it a slot keeps
// its own field while that is still shown and available.
void TogglerSetPane::distribute(bool reset) {
    // The walk is shared and moves past each field it hands out, so no field reaches two slots. On
    // a reset with fields 1 and 4 shown and three slots, the bottom slot gets 1, the next gets 4
    // and the last is emptied.
    size_t walk = 0;
    for (auto& s : slots_) {
        HudField* bound = nullptr;
        for (; walk < order_.size(); ++walk) {
            if (availableSet_[walk] && shownSet_[walk] && (reset || walk == s->fieldIndex)) {
                break;
            }
        }
        if (walk < order_.size()) {
            bound = order_[walk];
            s->bind(bound, uint16_t(walk));
            ++walk;
        } else {
            s->bind(nullptr, 0);
        }
    }
    invalidate();
}

bool TogglerSetPane::isSlot(const UIElement* element) const {
    return std::any_of(slots_.begin(), slots_.end(), [element](const auto& s) { return s.get() == element; });
}

void TogglerSetPane::cycleSlot(TogglerSlot& slot) {
    const size_t count = order_.size();
    const bool bound = slot.field() != nullptr;
    // An empty slot looks from the first field on.
    const size_t i = bound ? slot.fieldIndex : count;
    auto candidate = [&](size_t j) { return availableSet_[j] && !shownSet_[j]; };
    // The search runs from the field after the slot's own to the end, then wraps to the start and
    // stops before i. With five fields and the slot on 3, it tries 4, 0, 1, 2. For an empty slot i
    // equals count, so the first loop is skipped and the second covers all fields. Without a
    // candidate the slot stays as it is.
    size_t j = i + 1;
    while (j < count && !candidate(j)) {
        ++j;
    }
    if (j >= count) {
        for (j = 0; j < i && !candidate(j); ++j) {}
        if (j >= i) {
            return;
        }
    }
    // The bit set and the field's flag change together, so a later rebuild reads back the same
    // choice.
    shownSet_[j] = true;
    order_[j]->shown = true;
    if (bound) {
        shownSet_[i] = false;
        order_[i]->shown = false;
    }
    slot.bind(order_[j], uint16_t(j));
}

void TogglerSetPane::pressSecondSlot(int kind) {
    if (slots_.size() < 2) {
        return;
    }
    // A made-up event takes the same path as a real tap, so the key gets the same highlight and
    // stepping.
    PointerEvent event;
    event.target = this;
    event.element = slots_[1].get();
    handlePointer(kind, event);
}

void TogglerSetPane::releasePressed() {
    if (pressedChild_ != nullptr) {
        pressedChild_->setPressed(false);
        pressedChild_->invalidate();
        pressedChild_ = nullptr;
    }
}

void TogglerSetPane::handlePointer(int kind, PointerEvent& event) {
    UIElement* target = event.element;
    // The slot's lines belong to the slot.
    while (target != nullptr && target->parent() != this && target != this) {
        target = target->parent();
    }
    // Moving on to another slot, or off the slots, takes the highlight from the old one before
    // anything else happens.
    if (pressedChild_ != nullptr && pressedChild_ != target) {
        releasePressed();
    }
    if (target == nullptr || target == this) {
        return;
    }
    pressedChild_ = target;
    if (kind == kPointerPress) {
        handleEvent(2, kCommand);
    } else if (kind == kPointerRelease) {
        handleEvent(1, kCommand);
    }
}

void TogglerSetPane::handleEvent(int kind, intptr_t code) {
    if (code != kCommand || pressedChild_ == nullptr) {
        return;
    }
    if (kind == 2) {
        pressedChild_->setPressed(true);
        pressedChild_->invalidate();
        return;
    }
    if (kind != 1) {
        return;
    }
    // releasePressed clears pressedChild_, so the slot is remembered first.
    UIElement* child = pressedChild_;
    releasePressed();
    for (auto& s : slots_) {
        if (s.get() == child) {
            cycleSlot(*s);
            // The callback runs after cycleSlot even if that found no other field to show.
            if (onFieldsChanged) {
                onFieldsChanged();
            }
        }
    }
}

void TogglerSetPane::removeAll() {
    pressedChild_ = nullptr;
    for (auto& s : slots_) {
        // Unbinding clears the field's pointer to the slot, and removeChild takes the slot out of
        // the pane, both before clear destroys it. A field still bound at this point must
        // therefore be alive. The registered fields stay, and the next layout makes new slots for
        // them.
        s->bind(nullptr, 0);
        removeChild(s.get());
    }
    slots_.clear();
    separators_.clear();
}

void TogglerSetPane::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    const int pad = std::min(width, height) * 5 / 100 + borderWidth;
    const bool fresh = slots_.empty();
    // Slots are only added here: lowering wantedSlots takes effect after removeAll.
    while (slots_.size() < wantedSlots) {
        slots_.push_back(std::make_unique<TogglerSlot>());
        addChild(slots_.back().get());
    }
    if (fresh) {
        distribute(true);
    } else {
        distribute(false);
    }
    contentRect_ = {rect.left, rect.top + radii[1] / 2 + pad, rect.right - pad, rect.bottom - pad};
    frameRect_ = {rect.left - borderWidth, rect.top + borderWidth / 2, rect.right - borderWidth,
                  rect.bottom + borderWidth};
    const int n = int(slots_.size());
    separators_.clear();
    if (n == 0) {
        return;
    }
    const int contentHeight = contentRect_.bottom - contentRect_.top;
    // With a content height of 100 and two slots, h is 49 and spare is 0. The lower slot spans
    // bottom - 49 to bottom, the upper one ends at bottom - 52, and the separator lies between
    // them at bottom - 50.
    const int h = (contentHeight - 2 * n + 3) / n;
    const int spare = std::max(0, contentHeight - ((h + 1) * n + 1) + 1);
    int y = contentRect_.bottom - spare / 2;
    for (int i = 0; i < n; ++i) {
        slots_[size_t(i)]->layout({contentRect_.left, y - h, contentRect_.right, y}, canvas);
        if (i >= 1) {
            separators_.push_back({rect.left + pad, y + 2, rect.right - pad, y + 2});
        }
        y -= h + 3;
    }
}

void TogglerSetPane::paintBackground(RasterCanvas& canvas) {
    OverlayPanel::paintBackground(canvas);
    const UIScheme& scheme = UIScheme::current();
    // Without a fill the frame leaves the background just painted visible; solid filling is set
    // again at the end for whatever is drawn next.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = std::max<int>(1, borderWidth);
    canvas.setStrokeColor(scheme.NavInfoTogglerStackSeparatorColor);
    for (const Rect& line : separators_) {
        canvas.drawLine(line.left, line.top, line.right, line.bottom, false);
    }
    canvas.setStrokeColor(scheme.MapDialogWidgetBorderColor);
    canvas.drawRoundRect(frameRect_.left, frameRect_.top, frameRect_.right, frameRect_.bottom, radii[0], radii[1],
                         radii[3], radii[2], true);
    canvas.fillMode = RasterCanvas::kSolid;
}

}  // namespace korvel

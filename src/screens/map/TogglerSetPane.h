// The heads-up field pane of the map screen: the fields registered by name,
// a column of slots (bottom first) showing the chosen fields, and a tap on
// a slot that steps it to the next field that may be shown and is not.
// The field order is the enumeration order of the name table (buckets in
// ascending order, each chain from its head), which the stored choices
// and the slot stepping follow.
#pragma once

#include "core/containers/ChainedHashMap.h"
#include "screens/map/TogglerSlot.h"
#include "ui/elements/OverlayPanel.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class HudField;

// A field name compared case-insensitively within its bucket; the bucket
// itself comes from the exact bytes.
struct FieldName {
    std::string_view text;
    operator std::string_view() const { return text; }
};
bool operator==(const std::string& stored, const FieldName& name);

class TogglerSetPane : public OverlayPanel {
public:
    static constexpr int kCommand = -34;

    TogglerSetPane();
    ~TogglerSetPane() override;

    // Ignored for a null field, an empty name or a name already registered.
    void addField(std::string_view name, HudField* field);
    void showField(std::string_view name);
    void hideAllFields();
    // Reads the fields' flags into the two bit sets and fills the slots
    // with the shown fields in field order.
    void rebuild();
    HudField* fieldAt(int index) const;
    HudField* findField(std::string_view name);
    bool isSlot(const UIElement* element) const;
    // Steps the slot to the next available field that is not shown.
    void cycleSlot(TogglerSlot& slot);
    // A tap on the second slot (the field key): press or release.
    void pressSecondSlot(int kind);
    void removeAll();

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleEvent(int kind, intptr_t code) override;

    int fieldCount() const { return int(order_.size()); }
    int slotCount() const { return int(slots_.size()); }
    TogglerSlot& slot(int i) { return *slots_[size_t(i)]; }
    const Rect& frameRect() const { return frameRect_; }

    uint8_t wantedSlots = 2;
    uint16_t borderWidth = 1;
    // Told after a slot stepped to another field (the owner stores the choice).
    std::function<void()> onFieldsChanged;

private:
    void distribute(bool reset);
    void releasePressed();

    ChainedHashMap<std::string, HudField*, TextBucketHash> fields_{0};
    std::vector<HudField*> order_;
    std::vector<bool> shownSet_, availableSet_;
    std::vector<std::unique_ptr<TogglerSlot>> slots_;
    std::vector<Rect> separators_;
    UIElement* pressedChild_ = nullptr;
    Rect contentRect_;
    Rect frameRect_;
};

}  // namespace korvel

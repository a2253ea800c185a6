// A place typed as a latitude and a longitude, each in decimal degrees,
// degrees and minutes, or degrees, minutes and seconds (the format follows
// what is typed). Confirmed, it goes where the screen's mode says: the map,
// a route, the itinerary or the screen that asked for a place.
#pragma once

#include "screens/search/CoordinateEdit.h"
#include "screens/search/SearchHost.h"
#include "ui/NamedFields.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/text/TextLabel.h"

#include "geometry/MapPoint.h"
#include "screens/ScreenId.h"

namespace korvel {

class CoordinatesDialog : public BaseDialog, public NamedFields {
public:
    static constexpr int kTitleText = 148;
    static constexpr int kLatitudeCaption = 150;
    static constexpr int kLongitudeCaption = 152;
    // The keyboard's mode for coordinates.
    static constexpr int kCoordinatesInputMode = 7;

    CoordinatesDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget, UIDialog* returnDialog);
    ~CoordinatesDialog() override;

    const char* getClassName() const override { return "CoordinatesDialog"; }
    int getDialogId() const override { return kCoordinatesDialog; }
    bool menuKeyOpensMenu() const override { return true; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    // The right soft key confirms; the others as in every dialog.
    void handleCommand(int code) override;
    // "Latitude" and "Longitude" as typed (empty while a field shows its
    // hint), and the focused field's "Pattern".
    std::vector<NamedField> namedFields() const override;

    const CoordinateEdit& latitude() const { return latitude_; }
    const CoordinateEdit& longitude() const { return longitude_; }

private:
    // The field a typed key goes to: the hemisphere letters and the signs
    // choose their field (and take the focus there); other keys go to the
    // focused field.
    CoordinateEdit& fieldForKey(int key);
    void setFocus(CoordinateEdit& field);
    // Places a label with a font that lets its text fit the box.
    void placeBarAboveKeyboard();
    static void fitLabel(TextLabel& label, const Rect& box);
    // Goes to the typed place (commands 1, 11 and 16); nothing while a
    // field still shows its hint.
    void confirm();
    void recordRecent(MapPoint position);

    SearchHost& search_;
    DialogStack& stack_;
    uint32_t searchMode_;
    UIDialog* callbackTarget_;
    UIDialog* returnDialog_;
    CoordinateEdit latitude_;
    CoordinateEdit longitude_;
    CoordinateEdit* focus_ = &latitude_;
    TextLabel latitudeCaption_;
    TextLabel longitudeCaption_;
    TextLabel patternHint_;
};

}  // namespace korvel

// The icon menus that lead into the destination search: the find menu
// (show a place on the map, Home) and the find-location menu (pick a place
// for the screen that opened it, such as Home). Without installed maps the
// entries that need one offer the content store instead.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "ui/DialogId.h"

namespace korvel {

class SearchHost;

// The menus take the menu host for their items and the search host for the
// places they show or hand on; the find menu also sets Home.
class FindMenuDialog : public ProgramMenuDialog {
public:
    static constexpr int kHome = 57;
    static constexpr int kColumns = 6;
    static constexpr int kSetHomeQuestion = 427;

    FindMenuDialog(const MenuContext& context, SearchHost& search, PlacesMenuHost& places);

    const char* getClassName() const override { return "FindMenuDialog"; }
    int getDialogId() const override { return kFindMenuDialog; }
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    // A Home picked through the find-location menu.
    void onLocationChosen(UIPoint position) override;

private:
    SearchHost& search_;
    PlacesMenuHost& places_;
    int32_t pendingQuestion_ = 0;
    bool homeChosen_ = false;
};

class FindLocationDialog : public ProgramMenuDialog {
public:
    // The screen to hand the place to is the one below this menu.
    FindLocationDialog(const MenuContext& context, SearchHost& search);

    const char* getClassName() const override { return "FindLocationDialog"; }
    int getDialogId() const override { return kFindLocationDialog; }
    void onShow() override;
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;
    void onLocationChosen(UIPoint position) override;

private:
    SearchHost& search_;
    UIDialog* returnDialog_ = nullptr;
};

// The find menu of the itinerary being edited: each entry's place becomes
// a waypoint of the itinerary screen on the stack.
class FindForItineraryDialog : public ProgramMenuDialog {
public:
    static constexpr int kHomeNotSetText = 27;

    FindForItineraryDialog(const MenuContext& context, SearchHost& search);

    const char* getClassName() const override { return "FindForItineraryDialog"; }
    int getDialogId() const override { return kFindForItineraryDialog; }
    void onShow() override;
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;

private:
    SearchHost& search_;
};

// Without maps an entry that needs one opens the content store; true when
// the entry was taken that way.
bool offerStoreWithoutMaps(const MenuContext& context, int commandId);

}  // namespace korvel

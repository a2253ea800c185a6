// The user's own menu: the content catalogue, editing favourites, the
// community, Home, the itineraries, the community account, the voices
// to download and the upload of the recorded track logs.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/CommunityMenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "ui/DialogId.h"

#include <cstdint>

namespace korvel {

class MyKorvelMenuDialog : public ProgramMenuDialog {
public:
    static constexpr int kCatalogue = 520;
    static constexpr int kEditFavourites = 309;
    static constexpr int kCommunity = 298;
    static constexpr int kHome = 428;
    static constexpr int kHomeDefined = 429;
    static constexpr int kItineraries = 336;
    static constexpr int kAccount = 310;
    static constexpr int kVoices = 591;
    static constexpr int kSendTrackLogs = 620;
    static constexpr int kColumns = 6;
    static constexpr int32_t kAccountQuestion = 1;
    // The menu's name in the configuration of hidden items, and the icon of
    // its placeholder item.
    static constexpr const char* kMenuName = "MyKorvelMenuDialog";
    static constexpr const char* kPlaceholderIcon = "dummy_icon";

    MyKorvelMenuDialog(const MenuContext& context, PlacesMenuHost& places, CommunityMenuHost& community);

    const char* getClassName() const override { return "MyKorvelMenuDialog"; }
    int getDialogId() const override { return kMyKorvelMenuDialog; }
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;
    // Home was chosen on the location screen this menu opened.
    void onLocationChosen(UIPoint position) override;

private:
    // The screen behind a question whether the program may go online.
    void showOnline(int dialogId);

    PlacesMenuHost& places_;
    CommunityMenuHost& community_;
    int32_t pendingQuestion_ = 0;
};

}  // namespace korvel

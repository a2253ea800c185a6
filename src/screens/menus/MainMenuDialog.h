// The first menu of the program: the destination menu, the account menu,
// search, settings, the exit question and the information screen, as six
// large icons, and the menu of the edition's external programs behind the
// tool bar's middle button. The global main-menu command opens it over the
// map.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "ui/DialogId.h"

#include <cstdint>

namespace korvel {

class MainMenuDialog : public ProgramMenuDialog {
public:
    // Item commands, which are also their captions' text numbers.
    static constexpr int kDestination = 52;
    static constexpr int kAccount = 308;
    static constexpr int kSearch = 53;
    static constexpr int kExit = 56;
    static constexpr int kSettings = 55;
    static constexpr int kInformation = 3;
    static constexpr int kColumns = 4;
    static constexpr int32_t kExitQuestion = 2;

    explicit MainMenuDialog(const MenuContext& context);

    const char* getClassName() const override { return "MainMenuDialog"; }
    int getDialogId() const override { return kMainMenuDialog; }
    bool isGlobalMenu() const override { return true; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;

    int32_t pendingQuestion() const { return pendingQuestion_; }

private:
    int32_t pendingQuestion_ = 0;
};

// The caption format of the account item and its argument: text 543 with
// nothing when the configuration's "MyKorvel" asks for its resources,
// else text 426 with the application's name.
struct AccountCaption {
    std::string format;
    std::string argument;
};
AccountCaption accountCaption(MenuHost& host);

// The title of a top menu, cut to 256 bytes; empty when the edition sets
// none (the table's title stays).
std::string configuredMenuTitle(MenuHost& host);

}  // namespace korvel

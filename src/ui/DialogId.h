// The numeric identities of the toolkit's dialog classes: each dialog
// answers its own id and the id of the toolkit base it derives from. The
// program numbers its own screens in the same space.
#pragma once

namespace korvel {

enum DialogId : int {
    kUIDialog = 0,
    kAbstractSearchDialog = 1,
    kBaseDialog = 2,
    kBaseEditDialog = 3,
    kBaseInfoDialog = 4,
    kBaseListDialog = 5,
    kBaseScrollableListDialog = 6,
    kBaseSearchDialog = 7,
    kBaseSettingDialog = 8,
    kGridMenuDialog = 32,
    kHeaderDialog = 33,
    kOverlayDialog = 51,
    kOptionPane = 82,
    kProgressPane = 83,
    kDownloadPane = 84,
    kPopupMenu = 85,
    kIPaneMenu = 87,
    kBaseInfoCheckBox = 88,
    kMessagePane = 89,
};

// The commands every screen shares; released keys arrive as commands of
// their key code in the same number space.
enum UICommand : int {
    kCommandSoftLeft = 10,
    kCommandSoftRight = 11,
    kCommandBackToMap = -29,
    kCommandCloseTop = -27,
    kCommandMainMenu = -26,
    kCommandNavigationMenu = -25,
};

}  // namespace korvel

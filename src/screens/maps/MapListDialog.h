// The list of installed maps. From it the user shows a map on the screen,
// chooses which map serves its countries, reads a map's information and
// checks a map file's integrity. Maps that are not open or hidden are
// listed but can be neither shown nor chosen.
#pragma once

#include "screens/ScreenId.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapListItems.h"
#include "ui/DialogId.h"
#include "ui/NamedFields.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/menus/PopupMenu.h"
#include "ui/panes/ProgressChannel.h"

#include <memory>
#include <vector>

namespace korvel {

class MapFile;

// What the map list asks of the program besides activation.
class MapListHost : public MapActivationHost {
public:
    // The information screen of the map, owned by the caller; null for none.
    virtual UIDialog* createMapInfo(MapFile& map) = 0;
    // The user asked for the demo data (the hidden question's Yes).
    virtual void startDemo() = 0;
};

class MapListDialog : public BaseListDialog, public NamedFields {
public:
    // The context menu's entries: command (also the caption's text) and name.
    static constexpr int kShowMap = 320;
    static constexpr int kAboutMap = 3;
    static constexpr int kCheckMap = 218;
    static constexpr int kSelectMap = 280;
    // Holding "about_map" this long asks for the demo data instead.
    static constexpr uint32_t kHiddenHoldMs = 5000;
    static constexpr int kTitleText = 69;
    static constexpr int kMismatchText = 281;
    static constexpr int kDemoQuestion = 249;

    MapListDialog(MapListHost& host, DialogStack& stack);
    ~MapListDialog() override;

    // The notice that the maps of a country group come from different
    // releases, naming the first such group; null when none differ.
    static UIDialog* mismatchNotice(DialogStack& stack, const MapRegistry& registry);

    const char* getClassName() const override { return "MapListDialog"; }
    int getDialogId() const override { return kMapListDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    void onMenuItem(int commandId, uint32_t heldMilliseconds) override;
    // One field "Map" per row: name, version, release, product and whether
    // the map is the chosen one.
    std::vector<NamedField> namedFields() const override;

    // The context menu of the selected map (empty without one).
    std::vector<PopupMenuEntry> menuEntries() const;
    const std::vector<std::unique_ptr<MapListItem>>& rows() const { return rows_; }
    bool demoQuestionOpen() const { return hiddenQuestionOpen_; }
    // The channel of the running or last integrity check; null before one.
    const std::shared_ptr<ProgressChannel>& checkChannel() const { return checkChannel_; }

private:
    void fillList();
    MapFile* selectedMap() const;
    void openMenu();
    void startCheck(MapFile& map);
    // Chooses the map without leaving the list, which keeps its selection.
    void selectMap(MapFile& map);

    MapListHost& host_;
    DialogStack& stack_;
    std::vector<std::unique_ptr<MapListItem>> rows_;
    std::vector<ListItem*> items_;
    std::shared_ptr<ProgressChannel> checkChannel_;
    bool warnMismatch_ = false;
    bool hiddenQuestionOpen_ = false;
};

}  // namespace korvel

// The details of one place, a map POI or a favourite, as one tall row:
// category, name, address or coordinates, telephone, fax, web page, e-mail
// and description. Touching a line acts on it; the options menu offers the
// same actions and more (location by SMS, edit or delete a favourite, the
// photos of a map POI as further details); the
// right soft key navigates, shows the place on the map or hands it to the
// itinerary, by the mode of the list that opened the screen.
#pragma once

#include "render/FrameLists.h"
#include "screens/ScreenId.h"
#include "screens/poi/PoiDetailRowItem.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiPhotoSection.h"
#include "ui/NamedFields.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/dialogs/BaseListDialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class MapFile;
struct FavouriteRecord;

class PoiDetailDialog : public BaseListDialog, public NamedFields {
public:
    // The menu entries; each is also the language text of its caption.
    enum Entry : int {
        kNavigate = 50,
        kCall = 170,
        kSendSms = 169,
        kWebPage = 137,
        kEmail = 136,
        kLandmark = 145,
        kEdit = 138,
        kDelete = 208,
        kMoreDetails = 492,
    };
    static constexpr int kTitleText = 13;
    static constexpr int kDeleteQuestionText = 123;
    static constexpr float kShowScale = 2.7f;
    // The command of the "more details" entry: the place's photo list.
    static constexpr int kMoreDetailsCommand = -30;

    // `photos`: the offsets of a map POI's photos in the map's photo
    // section, its further details.
    PoiDetailDialog(const PoiContext& context, int mode, std::unique_ptr<FavouriteRecord> record, uint16_t countryId,
                    MapFile* map, std::vector<uint32_t> photos = {});
    ~PoiDetailDialog() override;

    const char* getClassName() const override { return "PoiDetailDialog"; }
    int getDialogId() const override { return kPoiDetailDialog; }
    bool ignoresGlobalCommands() const override { return true; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;
    void onMenuItem(int commandId, uint32_t heldMilliseconds) override;
    UIPoint getFocusedPosition() const override;
    std::vector<NamedField> namedFields() const override;

    // The options menu's entries as the place and the messaging allow.
    std::vector<Entry> menuEntries() const;
    // Shows the options menu of menuEntries().
    void showMenu();
    // Acts on a menu entry (the menu has already closed).
    void onPaneMenuPick(Entry entry);

    int mode() const { return mode_; }
    const FavouriteRecord* record() const { return record_.get(); }
    // The place is a 3D landmark of the map: the menu offers its viewer.
    void setLandmark(const LandmarkRecord& landmark) { landmark_ = landmark; }
    const std::optional<LandmarkRecord>& landmark() const { return landmark_; }
    bool deletePending() const { return deletePending_; }

private:
    bool isUserFavourite() const;
    // Records the place as a recent destination.
    void addRecent() const;
    void navigate();
    void rightSoftKey();
    void askDelete();
    void deleteFavourite();
    void closeSelf();
    // The landmark's viewer: back to the one below, or a new one.
    void showLandmark();
    // The place's photos in a photo list above this screen.
    void showMoreDetails();

    PoiContext context_;
    int mode_;
    std::unique_ptr<FavouriteRecord> record_;
    uint16_t countryId_;
    MapFile* map_;
    std::optional<LandmarkRecord> landmark_;
    // Only with a map and photos; the photo list reads it while it shows.
    std::optional<PoiPhotoRecord> extraDetails_;
    std::unique_ptr<PoiDetailRowItem> row_;
    std::vector<ListItem*> rows_;
    // The menu's buttons, one per entry, with their captions; the entries
    // of the menu last shown, in its order.
    std::array<SoftKeyBar, 9> entryButtons_;
    std::array<std::string, 9> entryCaptions_;
    std::vector<Entry> shownEntries_;
    bool editing_ = false;
    bool deletePending_ = false;
};

}  // namespace korvel

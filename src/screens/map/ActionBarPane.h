// The strip along the bottom of the map screen: the menu button at its
// right end and, by the screen mode, the current road name or GPS state,
// the actions for the point under the map cursor, the route calculation's
// progress or the volume control. Taps become command codes for the root
// dialog. The bar keeps the copy of the last guidance record the screen
// compares new records with.
#pragma once

#include "navigation/guidance/GuidanceHost.h"
#include "screens/map/MapScreenMode.h"
#include "screens/map/VolumeControl.h"
#include "ui/elements/IconTextElement.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/elements/ProgressPanel.h"
#include "ui/text/TextLabel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class ActionBarPane : public OverlayPanel {
public:
    enum Button { kMenu, kSms, kFavourite, kNavigate, kItinerary, kButtonCount };
    enum Command : int {
        kMenuCommand = -10,
        kSmsCommand = -7,
        kFavouriteCommand = -8,
        kNavigateCommand = -9,
        kItineraryCommand = -22,
        kBarCommand = -35,
    };
    static constexpr int32_t kNoStatus = 0x7FFFFFFF;

    explicit ActionBarPane(MapScreenMode mode);
    ~ActionBarPane() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;

    bool isNavigateButtonShown() const { return buttons_[kNavigate].isVisible(); }
    void setGpsQuality(int32_t status);
    void setGuidanceInfo(const GuidanceInfo& info, bool nameChanged);
    void refreshTexts();
    // The two texts of the preview modes (what is previewed, and which
    // point or how far); the caption shows the title, then the detail.
    void setTitleText(const std::string& text);
    void setDetailText(const std::string& text);

    // Whether the point under the map cursor is a favourite (the heart then edits).
    bool pickedFavourite = false;
    // Whether messages can be sent from here (no messaging service on Linux).
    bool canSendSms = false;
    // The application's GPS fix status, for the navigate button.
    int32_t fixStatus = 0;

    MapScreenMode mode;
    int32_t gpsQuality() const { return gpsQuality_; }
    const GuidanceInfo& guidanceCopy() const { return copy_; }
    const IconTextElement& button(Button b) const { return buttons_[size_t(b)]; }
    const TextLabel& caption() const { return caption_; }
    // The volume widget of the expanded bar: the loudspeaker, the level and
    // the music button. Without a host (no sound in the program) the
    // expanded bar stays empty.
    void setVolumeHost(VolumeControlHost& host);
    ProgressPanel& progressPanel() { return progress_; }
    // The text the route progress shows while a route is calculated.
    std::string progressText;
    uint16_t borderWidth = 1;

private:
    void layoutMenuButton();
    void layoutCursorButtons();
    void showMenuShape();
    void setMenuText(const std::string& text);
    void releasePressed();
    int commandOf(const UIElement* element) const;
    UIElement* pressable(UIElement* element);
    void showPreviewTexts();

    std::array<IconTextElement, kButtonCount> buttons_;
    TextLabel caption_;
    ProgressPanel progress_;
    std::unique_ptr<VolumeControl> volume_;
    int32_t gpsQuality_ = kNoStatus;
    GuidanceInfo copy_;
    UIElement* pressed_ = nullptr;
    std::string titleText_, detailText_;
};

}  // namespace korvel

// The creators of the services that the boot builds but that live in other
// wings of the program (the map screen, stores, voices, messaging...). Each
// is a closure over the services it uses, made where the program is put
// together (Application::assemble); a boot step whose creator is empty
// logs "boot: step N skipped: SERVICE not built" and goes on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

class FavouritesDB;
class OnlineContent;
class PoiVisibilityStore;
class RecentsDB;
class UIDialog;
class VoiceSystem;

struct BootServices {
    // The map screen, made the dialog stack's root by the boot; the stack
    // owns it. Without it the splash screen stays the root; a creator that
    // answers null stops the boot with a message.
    std::function<UIDialog*()> mapScreen;
    // The dialog showing a received message of a kind (Application's
    // kReceivedLocation or kReceivedCategory), its sender and its text; the
    // stack owns it once shown. Without it received messages stay with
    // their sender.
    std::function<UIDialog*(int kind, const std::string& sender, const std::string& text)> receivedMessage;
    // The launch actions' services: a route from the current position to a
    // place (world units) and the favourites list (false when there are no
    // favourites). Without them the action shows its notice.
    std::function<void(int32_t x, int32_t y)> routeTo;
    std::function<bool()> favouritesList;
    // What a change of the map's country runs on the boot thread (the
    // speed-camera alerts of the country); the job looks at `stop` to end early.
    std::function<void(uint16_t country, const std::atomic<bool>& stop)> countryJob;
    // The language and voice manager with the sound player and its output
    // (the device's, or the null sink when headless); the boot chooses the
    // voice on it.
    std::function<std::unique_ptr<VoiceSystem>()> voices;
    // Hears each instruction guidance says, as one English sentence with
    // the metres driven since the route's start, before the voice speaks it
    // (a headless run logs it). Without it nothing is written down.
    std::function<void(int metres, const std::string& sentence)> spokenSentence;
    // Hears each prompt (or text) the map screen queues on the voice: the
    // fix sounds and the speed-camera warnings.
    std::function<void(const std::string& prompt)> playedPrompt;
    // The stores of the user database: recent destinations, favourites
    // (with their one-time conversion of earlier versions' files) and the
    // visibility of the point-of-interest groups and categories.
    std::function<std::unique_ptr<RecentsDB>()> recents;
    std::function<std::unique_ptr<FavouritesDB>()> favourites;
    std::function<std::unique_ptr<PoiVisibilityStore>()> poiVisibility;
    // The notice of application events ("AppEventDialog"): made showing an
    // event kind, switched to another kind, given a progress (percent) and
    // a text (null keeps the text). Without it the card events only log
    // their steps.
    struct EventNotice {
        std::function<UIDialog*(int kind)> create;
        std::function<void(UIDialog&, int kind)> setEvent;
        std::function<void(UIDialog&, int percent, const char* text)> setText;
    };
    EventNotice eventNotice;
    // The map screen lets go of the maps when the card goes (its drawing
    // stops; a route being computed or followed is dropped: answers true
    // then), and takes them again when the card is back (the view on its
    // kept centre; guidance restarts when a route was dropped, else the
    // map is redrawn).
    std::function<bool()> releaseMapsForCard;
    std::function<void(bool routeDropped)> reloadMapsAfterCard;
    // The online content services (updates, content store, voice list) over
    // the configured web-service address; offline they make no request.
    std::function<std::unique_ptr<OnlineContent>()> onlineContent;
    // Stores a number in the device's registry (key, value name): 0, or the
    // store's error code. Without it nothing is stored and it answers 1.
    std::function<int(const std::string& key, const std::string& name, uint32_t value)> writeRegistryNumber;
};

}  // namespace korvel

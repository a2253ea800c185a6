// A received location or shared-category message over the current screen:
// who sent it and what, with large buttons to close it, to keep the place
// among the favourites ("Friends"), to keep it and drive there, or to fetch
// the shared category. A place whose coordinates cannot be read is only
// shown: it can be dismissed, never stored or routed to.
#pragma once

#include "geometry/LocationMessage.h"
#include "search/RecentDestination.h"
#include "ui/UIDialog.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/DialogSnapshot.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class DialogStack;
class FavouritesDB;

// What the dialog needs of the program.
struct ReceivedMessageServices {
    // Where a saved place goes; none: nothing is saved.
    FavouritesDB* favourites = nullptr;
    // Adds a destination to the recent destinations.
    std::function<void(const RecentDestination&)> addRecent;
    // Starts navigation to a world position.
    std::function<void(int32_t x, int32_t y)> navigateTo;
    // A favourite categories dialog that downloads the shared category
    // once its list is loaded; null when there is none.
    std::function<UIDialog*(uint32_t categoryId)> sharedCategoryDialog;
};

class ReceivedSMSDialog : public UIDialog {
public:
    static constexpr int kDialogId = 63;
    // The favourite categories dialog that a shared category replaces.
    static constexpr int kCategoriesDialogId = 25;
    static constexpr int kMinButtonHeight = 45;
    // The longest favourite name, in bytes.
    static constexpr size_t kMaxNameBytes = 479;
    static constexpr const char* kSavedGroup = "user";
    static constexpr const char* kSavedCategory = "Friends";
    enum Kind { kCategory = 0, kLocation = 1 };

    ReceivedSMSDialog(DialogStack& stack, ReceivedMessageServices services, int kind, const std::string& sender,
                      const std::string& text);
    ~ReceivedSMSDialog() override;

    const char* getClassName() const override { return "ReceivedSMSDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int command) override;
    void onShow() override;

    // The button actions.
    void saveLocation();
    void saveAndNavigate();
    void acceptCategory();
    // Moves the focus to a button of the list, shown pressed when asked (and enabled).
    void setFocus(SoftKeyBar* button, bool pressed);

    // A description's Latin-1 degree signs as UTF-8, cut to kMaxNameBytes.
    static std::string favouriteName(const std::string& description);

    SoftKeyBar& dismissButton() { return dismiss_; }
    SoftKeyBar& saveButton() { return save_; }
    SoftKeyBar& goButton() { return go_; }
    const std::vector<SoftKeyBar*>& focusList() const { return focusList_; }
    SoftKeyBar* focused() const { return focused_; }
    const MarkupTextPane& textPane() const { return textPane_; }
    const std::optional<ReceivedLocation>& location() const { return location_; }
    const std::optional<ReceivedCategory>& category() const { return category_; }

private:
    void build();
    std::string messageText() const;
    // Runs the focused button's action.
    void activate();
    void colourButton(SoftKeyBar& button, bool focused);
    void showPressed(SoftKeyBar* button, bool pressed);
    SoftKeyBar* buttonAt(const PointerEvent& event);

    DialogStack& stack_;
    ReceivedMessageServices services_;
    std::optional<ReceivedLocation> location_;
    std::optional<ReceivedCategory> category_;
    DialogSnapshot background_;
    BottomPaneBackground panel_;
    MarkupTextPane textPane_;
    SoftKeyBar close_, accept_, dismiss_, save_, go_;
    std::vector<SoftKeyBar*> focusList_;
    SoftKeyBar* focused_ = nullptr;
    // The captions and the text the elements point at.
    std::string captions_[5];
    std::string text_;
};

}  // namespace korvel

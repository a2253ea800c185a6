// The dialog most screens derive from: a content area between a title
// strip (header bar, or an edit box in its place), a soft-key bar with up
// to four buttons, an optional strip of tabs and an optional progress
// strip. It places and shows the bars by its style, turns taps on them
// into key events and gives the soft keys and the title button their
// default meaning.
#pragma once

#include "ui/DialogId.h"
#include "ui/TickReceiver.h"
#include "ui/UIDialog.h"
#include "ui/bars/DialogHeaderBar.h"
#include "ui/elements/EditBox.h"
#include "ui/elements/IconToolBar.h"
#include "ui/elements/ProgressPanel.h"
#include "ui/elements/TabBar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// Language-table ids (table 6) of a dialog's title and soft-key captions.
struct DialogDescriptor {
    int32_t title = 0;  // 0: the application title
    int32_t leftCaptionWide = 0;
    int32_t leftCaptionNarrow = 0;
    // 83 also makes the right soft key close the dialog.
    int32_t rightCaptionWide = 0;
    int32_t rightCaptionNarrow = 0;
};

// The descriptor of list dialogs that give none of their own.
inline constexpr DialogDescriptor kDefaultListDescriptor{0, 79, 80, 68, 84};

class BaseDialog : public UIDialog {
public:
    // Captions for screens wider than this take the wide ids.
    static constexpr int kNarrowScreenWidth = 240;
    static constexpr int kCloseCaption = 83;
    static constexpr size_t kTitleBytes = 260;
    enum Style {
        kStyleDefault = 1,
        kStyleInfo = 2,
        kStyleEdit = 3,
        kStyleTodos = 4,
        kStyleDeleteRecent = 5,
        kStyleAdd = 6,
        kStyleClose = 7,
        kStylePhoto = 8,
        kStyleProgress = 9,
        kStyleBare = 10,
    };
    // Whether the dialog shows a strip of tabs under its header.
    enum class TabMode { Plain, Tabs };
    // Commands of the middle button in bar mode 7 and of the fourth button.
    static constexpr int kCommandDeviceButton = -28;
    static constexpr int kCommandExtraButton = -30;

    explicit BaseDialog(const DialogDescriptor* descriptor);
    ~BaseDialog() override;

    const char* getClassName() const override { return "BaseDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    const char* getBaseClassName() const override { return "BaseDialog"; }
    int getBaseDialogId() const override { return kBaseDialog; }
    int getDialogId() const override { return kBaseDialog; }
    int commandAt(UIPoint point) override;

    // Places and shows the bars for the style; called by layout.
    virtual void layoutBars();
    // Rebuilds the tab strip; subclasses call this, then add their records.
    virtual void reloadTabs();
    // Deletes every tab record and empties the strip.
    virtual void clearTabs();

    // Tabs take input: keyboard not open, tab mode 2, strip visible, records.
    bool tabsActive() const;
    // The selected tab record, or null.
    TabEntry* selectedTab() const;
    const std::string& titleText() const { return titleText_; }
    // The bottom bar's mode for the style.
    int barModeForStyle() const;

    DialogHeaderBar headerBar;
    EditBox editBox;
    IconToolBar bottomBar;
    ProgressPanel progressPanel;
    const DialogDescriptor* descriptor;
    std::vector<std::unique_ptr<TabEntry>> tabEntries;
    TabBar tabBar;
    int dialogStyle = kStyleDefault;
    TabMode tabMode = TabMode::Plain;

private:
    // Repeats backspace while the edit box's delete key is held.
    class DeleteRepeat : public TickReceiver {
    public:
        explicit DeleteRepeat(BaseDialog& dialog) : dialog_(dialog) {}
        void onTick() override;
        int ticks = 0;

    private:
        BaseDialog& dialog_;
    };

    void buildTitle();
    void pressFeedback(UIElement& element, bool pressed);
    // The enabled soft-key button of a code, or null.
    IconTextElement* buttonForCode(int code);
    bool handleBarPointer(int kind, UIPoint point);
    void handleHeaderPointer(int kind, UIPoint point);
    void handleDeleteKeyPointer(int kind, UIPoint point);
    void startRepeat();
    void stopRepeat();
    void refreshTabs();

    std::string titleText_;
    DeleteRepeat repeat_{*this};
    bool repeating_ = false;
};

}  // namespace korvel

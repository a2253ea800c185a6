// The modal notice shown while the program waits for something outside its
// control: the storage card to come back, the card's data to be unloaded or
// reloaded, or a data connection. The application opens it with the code of
// the event that caused it, switches it to later codes as the situation
// develops and feeds its progress text. The connection notice can be
// cancelled; on every other notice a soft key ends the program.
#pragma once

#include "screens/ScreenId.h"
#include "screens/info/InfoHost.h"
#include "screens/info/NoticeProgress.h"
#include "screens/map/AppEventPanel.h"
#include "ui/DialogId.h"
#include "ui/panes/OptionPane.h"

#include <cstdint>
#include <string>

namespace korvel {

class AppEventDialog : public OptionPane {
public:
    // The codes of the notices.
    enum Code : int {
        kWaitingForCard = 21,
        kCardRemoved = 22,
        kCardBack = 23,
        kCardWaitGaveUp = 25,
        kCardRemovedAfterResume = 26,
        kCardBackAfterResume = 27,
        kConnecting = 28,
        kConnectionFailed = 30,
    };
    static constexpr const char* kWaitingText = "Waiting for the storage card...";
    static constexpr const char* kConnectingText = "Connecting...";
    static constexpr const char* kConnectionErrorText = "HTTP connection error!";
    static constexpr const char* kUnknownText = "????";
    // The band of the connection panel is at least this high.
    static constexpr int kMinPanelHeight = 45;
    static constexpr int kGap = 5;

    AppEventDialog(const InfoContext& context, int code, bool cancellable);
    ~AppEventDialog() override;

    // Each makes a notice; the caller shows it.
    static AppEventDialog* openWaitingForCard(const InfoContext& context);
    static AppEventDialog* openCardRemoved(const InfoContext& context);
    static AppEventDialog* openCardBack(const InfoContext& context);
    static AppEventDialog* openCardRemovedAfterResume(const InfoContext& context);
    static AppEventDialog* openCardBackAfterResume(const InfoContext& context);
    static AppEventDialog* openConnecting(const InfoContext& context);

    const char* getClassName() const override { return "AppEventDialog"; }
    int getDialogId() const override { return kAppEventDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t key) override;
    void handleCommand(int command) override;

    // Switches the open notice to another code.
    void setEvent(int code);
    // A progress text (null or empty restores the code's own texts) and a
    // percentage (above 100: left as it is).
    void setText(uint32_t percent, const char* text);

    int eventCode() const { return eventCode_; }
    bool cancellable() const { return cancellable_; }
    const std::string& progressText() const { return progressText_; }
    // The text of the message pane ("" while it is hidden).
    const std::string& shownMessage() const { return shownMessage_; }
    const NoticeProgress& progress() const { return progress_; }
    const AppEventPanel& connectionPanel() const { return connectionPanel_; }

private:
    // Shows the progress element or the connection panel for the code.
    void applyContent();
    // The code's texts: the message, the progress caption and the
    // connection text.
    void applyTexts();
    void showProgress(bool shown);
    void showConnectionPanel(bool shown);
    bool usesConnectionPanel() const { return eventCode_ == kConnecting || eventCode_ == kConnectionFailed; }

    InfoHost& host_;
    int eventCode_;
    bool cancellable_;
    NoticeProgress progress_;
    AppEventPanel connectionPanel_;
    std::string progressText_;
    std::string shownMessage_;
    bool errorShown_ = false;
    RasterCanvas* canvas_ = nullptr;
};

}  // namespace korvel

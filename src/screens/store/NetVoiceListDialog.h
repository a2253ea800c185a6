// The downloadable voices of the voice service: one row per voice with its
// file and size, checked when it is essential, chosen or outdated on the
// card; the chosen voices are installed through the update screen once they
// fit twice on the volume. Each row shows the flag of its language, fetched
// once into the icon folder and deleted when the list goes. Opened from the
// menus, every check is the
// voice's own and leaving closes the list. At the first start (no voice on
// the card) the list asks before it connects, asks for the English texts
// and the voices of the system's locale, offers the language of the voice
// that matched it (the flags wait for that answer), lets one new voice be
// picked beside the essential ones, and ends the program when the user
// declines or cancels. Without online
// services the list says so and goes.
#pragma once

#include "content/NetVoiceClient.h"
#include "content/StoreIcons.h"
#include "screens/store/OnlineListDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class StoreRowItem;

class NetVoiceListDialog : public OnlineListDialog, public IconReceiver {
public:
    static constexpr int kDialogId = 94;
    enum Mode : int { kModeFirstStart = 0, kModeMenu = 1 };
    enum Question : int {
        kNoQuestion = 0,
        kConnectQuestion = 1,
        kCancelQuestion = 2,
        kLanguageQuestion = 3,
        kInstallQuestion = 4,
    };
    // Texts of the first start.
    enum FirstStartText : int {
        kTextFirstConnect = 500,
        kTextCancelInstallation = 502,
        kTextUseLanguage = 547,
    };

    // `content` is borrowed (null or offline: the list says so). At the
    // first start `locale` names the system's language ("" for none).
    NetVoiceListDialog(const StoreContext& context, OnlineContent* content, int mode = kModeMenu,
                       std::string locale = std::string());
    ~NetVoiceListDialog() override;

    const char* getClassName() const override { return "NetVoiceListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleCommand(int code) override;
    // A failed (30) or aborted (32) connection ends the list; at the first
    // start the program asks to be set up and started again.
    void onConnectionEvent(int code) override;
    // At the first start nothing is asked of the service before the user
    // agreed to connect.
    void onActivated(bool active) override;

    void fillResults(bool queryEmpty) override;

    // The voice client's reports (job thread).
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;
    // A fetched flag (HTTP thread).
    void onIconSaved(const std::string& file) override;

    int mode() const { return mode_; }
    int pendingQuestion() const { return pendingQuestion_; }

private:
    Request request() override;
    void detach() override;
    NetVoiceClient* client() const;
    // Shows a message (`question` kNoQuestion) or asks a question whose
    // answer comes back as a command.
    void ask(int question, int textId, const char* fallback, const std::string& first);
    void toggleSelected();
    void startInstall();
    // Hands the chosen voices to the update run (`chosen`: the voice the
    // first start speaks with).
    void install(const std::string& chosen);
    std::string chosenVoice();
    // First start: the language question once the list has come.
    void askLanguage();
    void answerLanguage(bool yes);
    // First start: the user declined; the program ends.
    void endProgram();
    // The row's flag when its file is there, else it joins `missing`.
    void showFlag(const UpdateEntry& voice, StoreRowItem& item, std::vector<IconRequest>& missing);
    void deleteFlagImages();

    int mode_;
    std::string locale_;
    int pendingQuestion_ = kNoQuestion;
    bool connectAsked_ = false;
    bool connectAgreed_ = false;
    bool languageAsked_ = false;
    bool errorShown_ = false;
    // The flags are fetched once per layout, at the first start only after
    // the language question.
    bool flagsAllowed_;
    bool flagsRequested_ = false;
    int iconSize_ = 0;
    // Every flag file the rows named (results lock).
    std::vector<std::string> flagFiles_;
    // Written by the job thread under the results lock, sorted by flag address.
    std::vector<std::unique_ptr<UpdateEntry>> voices_;
    std::vector<NetVoiceChoice> choices_;
    // The choice each shown row stands for.
    std::vector<size_t> shownChoices_;
};

}  // namespace korvel

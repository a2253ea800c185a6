// The downloadable voices of the voice service, opened from the menus: one
// row per voice with its file and size, checked when it is essential,
// chosen or outdated on the card; the chosen voices are installed through
// the update screen once they fit twice on the voices' volume. Without
// online services the list says so and goes.
#pragma once

#include "content/NetVoiceClient.h"
#include "search/SearchWords.h"
#include "ui/search/BaseSearchDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class OnlineContent;

class NetVoiceListDialog : public BaseSearchDialog, public StoreObserver {
public:
    static constexpr int kDialogId = 94;

    // `content` is borrowed (null or offline: the list says so).
    explicit NetVoiceListDialog(OnlineContent* content);
    ~NetVoiceListDialog() override;

    const char* getClassName() const override { return "NetVoiceListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;

    // The search base's hooks.
    void startSearch(const std::string& text) override;
    void fillResults(bool queryEmpty) override;
    void onActivated(bool active) override;

    // The voice client's reports (job thread).
    void onStarted() override;
    void onFinished() override;
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;

    bool loaded() const { return loaded_; }

private:
    NetVoiceClient* client() const;
    void load();
    void showMessage(int textId, const char* fallback, bool closesList);
    void toggleSelected();
    void startInstall();
    void install();
    void leave();

    OnlineContent* content_;
    SearchWords words_;
    bool requested_ = false;
    bool loaded_ = false;
    bool installAsked_ = false;
    bool errorShown_ = false;
    // Written by the job thread under the results lock, sorted by flag address.
    std::vector<std::unique_ptr<UpdateEntry>> voices_;
    std::vector<NetVoiceChoice> choices_;
    // The choice each shown row stands for.
    std::vector<size_t> shownChoices_;
};

}  // namespace korvel

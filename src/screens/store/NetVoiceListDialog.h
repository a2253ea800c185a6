// The downloadable voices of the voice service, opened from the menus: one
// row per voice with its file and size, checked when it is essential,
// chosen or outdated on the card; the chosen voices are installed through
// the update screen once they fit twice on the voices' volume. Without
// online services the list says so and goes.
#pragma once

#include "content/NetVoiceClient.h"
#include "screens/store/OnlineListDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class NetVoiceListDialog : public OnlineListDialog {
public:
    static constexpr int kDialogId = 94;

    // `content` is borrowed (null or offline: the list says so).
    explicit NetVoiceListDialog(OnlineContent* content);
    ~NetVoiceListDialog() override;

    const char* getClassName() const override { return "NetVoiceListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;
    // A failed (30) or aborted (32) connection ends the list.
    void onAppMessage(int code) override;

    void fillResults(bool queryEmpty) override;

    // The voice client's reports (job thread).
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;

private:
    Request request() override;
    void detach() override;
    NetVoiceClient* client() const;
    void toggleSelected();
    void startInstall();
    void install();

    bool installAsked_ = false;
    bool errorShown_ = false;
    // Written by the job thread under the results lock, sorted by flag address.
    std::vector<std::unique_ptr<UpdateEntry>> voices_;
    std::vector<NetVoiceChoice> choices_;
    // The choice each shown row stands for.
    std::vector<size_t> shownChoices_;
};

}  // namespace korvel

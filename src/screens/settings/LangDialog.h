// The language and voice list: every installed voice, a sample of the
// highlighted one on the select key, and the switch to it (with the
// interface texts of its language) on the right soft key. A voice that is
// listed but cannot be used is offered from the store. Leaving without
// confirming puts the voice of the start back.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/MenuHost.h"
#include "screens/settings/VoiceMenuHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/lists/ListItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class LangDialog : public BaseListDialog {
public:
    static constexpr int kTitleText = 65;
    static constexpr int kMissingVoiceText = 608;
    static constexpr int kFirstStartText = 610;
    static constexpr size_t kVoiceNameBytes = 49;
    static constexpr int32_t kStoreQuestion = 1;

    LangDialog(const MenuContext& context, VoiceMenuHost& voices);
    ~LangDialog() override;

    const char* getClassName() const override { return "LangDialog"; }
    int getDialogId() const override { return kLangDialog; }
    KeypadKeys keypadKeys() const override { return KeypadKeys::EnterConfirms; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void setActive(bool active) override;
    void handleCommand(int code) override;

    // Switches to the highlighted voice; true when the dialog may close.
    bool selectVoice();

    int currentIndex() const { return currentIndex_; }
    bool firstStartNotice = false;

private:
    void buildList();
    const VoiceChoice* highlighted() const;

    MenuContext context_;
    VoiceMenuHost& voiceHost_;
    std::vector<VoiceChoice> voices_;
    std::vector<std::unique_ptr<VoiceRowItem>> rows_;
    std::vector<ListItem*> items_;
    std::string originalVoice_;
    int currentIndex_ = 0;
    int32_t storeQuestion_ = 0;
    uint32_t storeProduct_ = 0;
};

// The language list of the first start: no left soft key, and a notice
// once it is shown. The caller shows it.
LangDialog* openLangDialog(const MenuContext& context, VoiceMenuHost& voices);

}  // namespace korvel

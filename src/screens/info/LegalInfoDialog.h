// The legal notice that the start-up shows until the user accepts it: the
// program's notice or the map's own disclaimer. Accepting stops it coming
// back; declining keeps it and asks whether to leave the program.
#pragma once

#include "screens/ScreenId.h"
#include "screens/info/InfoHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseInfoDialog.h"

namespace korvel {

class LegalInfoDialog : public BaseInfoCheckBox {
public:
    static constexpr const char* kSetting = "ShowLegalInfo";
    static constexpr size_t kMaxBodyBytes = 2046;

    // mapDisclaimer: the map of the current country asks for its own text.
    LegalInfoDialog(const InfoContext& context, bool mapDisclaimer);
    // Stores the decision when it changed.
    ~LegalInfoDialog() override;

    const char* getClassName() const override { return "LegalInfoDialog"; }
    int getDialogId() const override { return kLegalInfoDialog; }
    void onShow() override;
    void handleCommand(int code) override;

    bool initialShow() const { return initialShow_; }
    bool ticked() const;

private:
    InfoContext context_;
    bool initialShow_;
    bool useMapDisclaimer_;
};

}  // namespace korvel

// The privacy statement shown at start-up while the user keeps it coming:
// the statement with the edition's web address, a check box that keeps it
// coming at every start, an exit key that offers to quit and an accept key.
#pragma once

#include "screens/ScreenId.h"
#include "screens/start/StartHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseInfoDialog.h"

namespace korvel {

class PrivacyStatementDialog : public BaseInfoCheckBox {
public:
    static constexpr const char* kSetting = "ShowPrivacyStatement";
    // The statement's longest text, in bytes.
    static constexpr size_t kMaxStatementBytes = 2047;
    explicit PrivacyStatementDialog(const StartContext& context);
    // Stores the check box when it changed.
    ~PrivacyStatementDialog() override;

    const char* getClassName() const override { return "PrivacyStatementDialog"; }
    int getDialogId() const override { return kPrivacyStatementDialog; }
    void handleCommand(int code) override;
    void onShow() override;
    void onQuitAnswer(int result) override;

    bool questionOpen() const { return questionOpen_; }

private:
    StartContext context_;
    bool initiallyChecked_ = false;
    bool questionOpen_ = false;
};

}  // namespace korvel

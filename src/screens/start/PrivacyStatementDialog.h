// The privacy statement shown at start-up while "ShowPrivacyStatement" is
// "true": the statement with the customisation's web address, a check box
// that keeps it coming at every start, an exit key that offers to quit and
// an accept key.
#pragma once

#include "screens/ScreenId.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseInfoDialog.h"

namespace korvel {

class PrivacyStatementDialog : public BaseInfoCheckBox {
public:
    static constexpr const char* kSetting = "ShowPrivacyStatement";
    // The statement's longest text, in bytes.
    static constexpr size_t kMaxStatementBytes = 2047;
    // The customisation table's entry with the web address named.
    static constexpr int kWebAddressEntry = 10;

    PrivacyStatementDialog();
    // Stores the check box when it changed.
    ~PrivacyStatementDialog() override;

    const char* getClassName() const override { return "PrivacyStatementDialog"; }
    int getDialogId() const override { return kPrivacyStatementDialog; }
    void handleCommand(int code) override;
    void onShow() override;
    void onQuitAnswer(int result) override;

    bool questionOpen() const { return questionOpen_; }

private:
    bool initiallyChecked_ = false;
    bool questionOpen_ = false;
};

}  // namespace korvel

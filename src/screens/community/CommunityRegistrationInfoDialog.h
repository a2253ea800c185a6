// The information screen of the community registration. Mode 1 explains
// the account and lets the user say whether one exists already (the check
// box), mode 2 sends the login check or the creation once it is shown and
// waits for the answer, mode 3 tells the result. A refused login goes back
// to the password step; a success stores the account.
#pragma once

#include "screens/community/CommunityHost.h"
#include "screens/community/CommunityReply.h"
#include "ui/NamedFields.h"
#include "ui/dialogs/BaseInfoDialog.h"

namespace korvel {

class CommunityRegistrationInfoDialog : public BaseInfoCheckBox, public NamedFields {
public:
    static constexpr int kDialogId = 17;
    enum Mode : int { kModeIntroduction = 1, kModeRequest = 2, kModeResult = 3 };

    // A new introduction that goes back to the dialog now on top at the end.
    static CommunityRegistrationInfoDialog* create(const CommunityContext& context);

    CommunityRegistrationInfoDialog(const CommunityContext& context, int mode, bool newAccount, UIDialog* returnTo);
    ~CommunityRegistrationInfoDialog() override;

    const char* getClassName() const override { return "CommunityRegistrationInfoDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    // The text shown: one screen class first waits, then tells the result.
    std::vector<NamedField> namedFields() const override { return {{"Text", text()}}; }

    int mode() const { return mode_; }
    bool newAccount() const { return newAccount_; }

private:
    void sendRequest();
    void onReply();
    void showError();
    void leave();

    CommunityHost& host_;
    DialogStack& stack_;
    int mode_;
    bool newAccount_;
    UIDialog* returnTo_;
    bool requestSent_ = false;
    // A request failed: the error's OK closes this screen.
    bool failed_ = false;
    CommunityReply reply_;
    // The client this screen's request went to, kept for the destructor.
    CommunityClient* const client_;
};

}  // namespace korvel

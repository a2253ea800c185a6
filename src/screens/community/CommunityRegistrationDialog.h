// One step of the community registration: the nickname (step 1 for a new
// account, 0 for an existing one), the password (2) and its confirmation
// (3), each a one-line edit screen over the one before. The nickname is
// checked with the service before the password is asked; a nickname that
// exists leads to a login, a new one to a creation. The confirmation opens
// the information screen that sends the account request.
#pragma once

#include "core/text/SafeFormat.h"
#include "screens/community/CommunityHost.h"
#include "screens/community/CommunityReply.h"
#include "ui/dialogs/BaseEditDialog.h"

#include <initializer_list>
#include <string>

namespace korvel {

class CommunityRegistrationDialog : public BaseEditDialog {
public:
    static constexpr int kDialogId = 16;
    static constexpr int kMaxLength = 25;
    // The kind chosen in the introduction.
    enum Kind : int { kNewAccount = 1, kExistingAccount = 2 };
    enum Step : int { kNicknameExisting = 0, kNickname = 1, kPassword = 2, kConfirmation = 3 };
    // The command of Yes on the existing-nickname question and of Cancel on
    // the waiting pane.
    static constexpr int kCommandConfirmed = 17;
    static constexpr int kCommandCancelWait = 19;

    // `text` is, for the confirmation, the password of the step before.
    // `returnTo` is the screen the registration goes back to at its end.
    CommunityRegistrationDialog(const CommunityContext& context, int kind, int step, std::string text,
                                UIDialog* returnTo);
    ~CommunityRegistrationDialog() override;

    const char* getClassName() const override { return "CommunityRegistrationDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;

    int kind() const { return kind_; }
    int step() const { return step_; }
    bool answered() const { return answered_; }
    bool exists() const { return exists_; }

private:
    bool nicknameStep() const { return step_ == kNicknameExisting || step_ == kNickname; }
    void nextStep();
    void nicknameStep(const std::string& text);
    void checkNickname(const std::string& text);
    void onReply();
    void follow(int step, std::string text);

    CommunityHost& host_;
    DialogStack& stack_;
    int kind_;
    int step_;
    std::string text_;
    UIDialog* returnTo_;
    // The nickname the service answered for: an edited one is checked again.
    std::string checked_;
    bool answered_;
    bool exists_ = false;
    bool confirmed_ = false;
    CommunityReply reply_;
    // The client this screen's request went to, kept for the destructor.
    CommunityClient* const client_;
};

}  // namespace korvel

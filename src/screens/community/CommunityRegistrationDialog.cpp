#include "screens/community/CommunityRegistrationDialog.h"

#include "community/CommunityAccountAnswer.h"
#include "community/CommunityClient.h"
#include "screens/community/CommunityHost.h"
#include "screens/community/CommunityPanes.h"
#include "screens/community/CommunityRegistrationInfoDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"
#include "ui/text/EditField.h"

namespace korvel {

namespace {

enum Text : int {
    kTitleNickname = 316,
    kTitleNewNickname = 317,
    kTitlePassword = 312,
    kTitleConfirmation = 313,
    kCaptionLeft = 321,
    kCaptionRight = 322,
    kPasswordsDiffer = 315,
    kNicknameTaken = 318,
    kLookingUp = 325,
    kChecking = 326,
    kNoPassword = 327,
    kNoNickname = 328,
    kNoNewNickname = 329,
    kConnectionError = 29,
};

enum ButtonSet : int { kOk = 1, kYesNo = 2, kCancelOnly = 5 };

int titleOf(int step) {
    switch (step) {
        case CommunityRegistrationDialog::kNickname:
            return kTitleNewNickname;
        case CommunityRegistrationDialog::kPassword:
            return kTitlePassword;
        case CommunityRegistrationDialog::kConfirmation:
            return kTitleConfirmation;
        default:
            return kTitleNickname;
    }
}

bool passwordStep(int step) {
    return step == CommunityRegistrationDialog::kPassword || step == CommunityRegistrationDialog::kConfirmation;
}

std::string uriPath() {
    CommunityClient* client = communityHost().client();
    return client != nullptr ? client->dataPath("uri.tmp") : std::string();
}

}  // namespace

CommunityRegistrationDialog::CommunityRegistrationDialog(int kind, int step, std::string text, UIDialog* returnTo)
    : BaseEditDialog(nullptr, nullptr, kMaxLength, 0, nullptr, passwordStep(step) ? kEditPassword : kEditWords,
                     titleOf(step)),
      kind_(kind),
      step_(step),
      text_(std::move(text)),
      returnTo_(returnTo),
      answered_(step == kPassword),
      reply_(uriPath()),
      client_(communityHost().client()) {
    leftCaptionWide = leftCaptionNarrow = kCaptionLeft;
    rightCaptionWide = rightCaptionNarrow = kCaptionRight;
    reply_.onHandle = [this] { onReply(); };
}

CommunityRegistrationDialog::~CommunityRegistrationDialog() {
    reply_.cancel();
    if (client_ != nullptr && nicknameStep()) {
        client_->uploadChannel().cancel();
    }
    if (!reply_.answerPath().empty()) {
        std::remove(reply_.answerPath().c_str());
    }
}

void CommunityRegistrationDialog::onShow() {
    BaseEditDialog::onShow();
}

void CommunityRegistrationDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Enter:
        case ENKey_Soft2:
            nextStep();
            return;
        case kCommandConfirmed:
            confirmed_ = true;
            nextStep();
            return;
        case kCommandCancelWait:
            if (CommunityClient* client = communityHost().client(); client != nullptr && nicknameStep()) {
                client->uploadChannel().cancel();
            }
            return;
        default:
            BaseEditDialog::handleCommand(code);
    }
}

void CommunityRegistrationDialog::follow(UIDialog* dialog) {
    if (DialogStack* stack = DialogStack::current()) {
        stack->show(dialog);
    } else {
        delete dialog;
    }
}

void CommunityRegistrationDialog::nextStep() {
    const std::string text = field().text();
    CommunityClient* client = communityHost().client();
    if (nicknameStep()) {
        nicknameStep(text);
        return;
    }
    if (text.empty()) {
        showCommunityPane(kOk, kNoPassword, {"1"}, false);
    } else if (step_ == kPassword) {
        follow(new CommunityRegistrationDialog(kind_, kConfirmation, text, returnTo_));
    } else if (text != text_) {
        // Compared as typed: another letter case is another password.
        showCommunityPane(kOk, kPasswordsDiffer, {}, false);
    } else if (client != nullptr) {
        answered_ = true;
        client->account().setPassword(text);
        follow(new CommunityRegistrationInfoDialog(CommunityRegistrationInfoDialog::kModeRequest,
                                                   client->account().newAccount(), returnTo_));
    }
}

void CommunityRegistrationDialog::nicknameStep(const std::string& text) {
    if (!answered_ || text != checked_) {
        if (text.empty()) {
            showCommunityPane(kOk, kind_ == kNewAccount ? kNoNewNickname : kNoNickname, {"1"}, false);
        } else {
            checkNickname(text);
        }
        return;
    }
    if (exists_ && !confirmed_) {
        showCommunityPane(kYesNo, kNicknameTaken, {"<br>"}, true);
        return;
    }
    CommunityClient* client = communityHost().client();
    if (client == nullptr) {
        return;
    }
    client->account().setUserName(text);
    client->account().setNewAccount(!exists_);
    follow(new CommunityRegistrationDialog(kind_, kPassword, std::string(), returnTo_));
}

void CommunityRegistrationDialog::checkNickname(const std::string& text) {
    answered_ = false;
    confirmed_ = false;
    CommunityClient* client = communityHost().client();
    if (client == nullptr) {
        return;
    }
    reply_.clear();
    checked_ = text;
    if (client->check(text, {}, reply_.callbacks(), reply_.answerPath()) != 1) {
        showCommunityPane(kOk, kConnectionError, {}, false);
        return;
    }
    showCommunityPane(kCancelOnly, kind_ == kNewAccount ? kChecking : kLookingUp, {text}, true);
}

void CommunityRegistrationDialog::onReply() {
    DialogStack* stack = DialogStack::current();
    if (stack != nullptr && stack->top() != this && stack->top() != nullptr) {
        stack->close(stack->top(), false);
    }
    if (reply_.error() != 0) {
        showCommunityPane(kOk, kConnectionError, {}, false);
        return;
    }
    const CommunityAccountAnswer answer = reply_.textInMemory()
                                              ? CommunityAccountAnswer::parse(reply_.text())
                                              : CommunityAccountAnswer::parseFile(reply_.answerPath());
    if (!nicknameStep() || !answer.hasNicknameFlag) {
        showCommunityPane(kOk, kConnectionError, {}, false);
        return;
    }
    exists_ = answer.nicknameFlag == 1;
    answered_ = true;
    handleCommand(ENKey_Soft2);
}

}  // namespace korvel

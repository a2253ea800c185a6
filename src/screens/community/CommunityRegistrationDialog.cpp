#include "screens/community/CommunityRegistrationDialog.h"

#include "community/CommunityAccountAnswer.h"
#include "community/CommunityClient.h"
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

}  // namespace

CommunityRegistrationDialog::CommunityRegistrationDialog(const CommunityContext& context, int kind, int step,
                                                         std::string text, UIDialog* returnTo)
    : BaseEditDialog(nullptr, nullptr, kMaxLength, 0, nullptr, passwordStep(step) ? kEditPassword : kEditWords,
                     titleOf(step)),
      host_(context.host),
      stack_(context.stack),
      kind_(kind),
      step_(step),
      text_(std::move(text)),
      returnTo_(returnTo),
      answered_(step == kPassword),
      reply_(accountAnswerPath(context.host.client())),
      client_(context.host.client()) {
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
            if (CommunityClient* client = host_.client(); client != nullptr && nicknameStep()) {
                client->uploadChannel().cancel();
            }
            return;
        default:
            BaseEditDialog::handleCommand(code);
    }
}

void CommunityRegistrationDialog::follow(int step, std::string text) {
    stack_.show(new CommunityRegistrationDialog({host_, stack_}, kind_, step, std::move(text), returnTo_));
}

void CommunityRegistrationDialog::nextStep() {
    const std::string text = field().text();
    CommunityClient* client = host_.client();
    if (nicknameStep()) {
        nicknameStep(text);
        return;
    }
    if (text.empty()) {
        showCommunityPane(stack_, kOk, kNoPassword, {"1"}, false);
    } else if (step_ == kPassword) {
        follow(kConfirmation, text);
    } else if (text != text_) {
        // Compared as typed: another letter case is another password.
        showCommunityPane(stack_, kOk, kPasswordsDiffer, {}, false);
    } else if (client != nullptr) {
        answered_ = true;
        client->account().setPassword(text);
        stack_.show(new CommunityRegistrationInfoDialog({host_, stack_}, CommunityRegistrationInfoDialog::kModeRequest,
                                                        client->account().newAccount(), returnTo_));
    }
}

void CommunityRegistrationDialog::nicknameStep(const std::string& text) {
    if (!answered_ || text != checked_) {
        if (text.empty()) {
            showCommunityPane(stack_, kOk, kind_ == kNewAccount ? kNoNewNickname : kNoNickname, {"1"}, false);
        } else {
            checkNickname(text);
        }
        return;
    }
    if (exists_ && !confirmed_) {
        showCommunityPane(stack_, kYesNo, kNicknameTaken, {"<br>"}, true);
        return;
    }
    CommunityClient* client = host_.client();
    if (client == nullptr) {
        return;
    }
    client->account().setUserName(text);
    client->account().setNewAccount(!exists_);
    follow(kPassword, std::string());
}

void CommunityRegistrationDialog::checkNickname(const std::string& text) {
    answered_ = false;
    confirmed_ = false;
    CommunityClient* client = host_.client();
    if (client == nullptr) {
        return;
    }
    reply_.clear();
    checked_ = text;
    if (client->check(text, {}, reply_.callbacks(), reply_.answerPath()) != 1) {
        showCommunityPane(stack_, kOk, kConnectionError, {}, false);
        return;
    }
    showCommunityPane(stack_, kCancelOnly, kind_ == kNewAccount ? kChecking : kLookingUp, {text}, true);
}

void CommunityRegistrationDialog::onReply() {
    if (stack_.top() != this && stack_.top() != nullptr) {
        stack_.close(stack_.top(), false);
    }
    if (reply_.error() != 0) {
        showCommunityPane(stack_, kOk, kConnectionError, {}, false);
        return;
    }
    const CommunityAccountAnswer answer = reply_.textInMemory()
                                              ? CommunityAccountAnswer::parse(reply_.text())
                                              : CommunityAccountAnswer::parseFile(reply_.answerPath());
    if (!nicknameStep() || !answer.hasNicknameFlag) {
        showCommunityPane(stack_, kOk, kConnectionError, {}, false);
        return;
    }
    exists_ = answer.nicknameFlag == 1;
    answered_ = true;
    handleCommand(ENKey_Soft2);
}

}  // namespace korvel

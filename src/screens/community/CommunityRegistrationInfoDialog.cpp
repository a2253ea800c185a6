#include "screens/community/CommunityRegistrationInfoDialog.h"

#include "community/CommunityAccountAnswer.h"
#include "community/CommunityClient.h"
#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "screens/community/CommunityRegistrationDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/elements/CheckMark.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

// Title 310, "Back" on the left soft key, "Save" on the right one.
constexpr DialogDescriptor kDescriptor{310, 79, 80, 83, 83};

enum Text : int {
    kIntroduction = 319,
    kWaiting = 36,
    kCreated = 35,
    kSignedIn = 584,
    kExistingAccount = 311,
    kRefused = 314,
    kConnectionError = 29,
    kOffline = 590,
};

constexpr int kOk = 1;

std::string tableText(int id) {
    const char* text = LanguageTable::global().getString(id, 6);
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0) {
        return {};
    }
    return text;
}

}  // namespace

CommunityRegistrationInfoDialog* CommunityRegistrationInfoDialog::create(const CommunityContext& context) {
    return new CommunityRegistrationInfoDialog(context, kModeIntroduction, false, context.stack.top());
}

CommunityRegistrationInfoDialog::CommunityRegistrationInfoDialog(const CommunityContext& context, int mode,
                                                                 bool newAccount, UIDialog* returnTo)
    : host_(context.host),
      stack_(context.stack),
      mode_(mode),
      newAccount_(newAccount),
      returnTo_(returnTo),
      reply_(accountAnswerPath(context.host.client())),
      client_(context.host.client()) {
    descriptor = &kDescriptor;
    setFlag(kFlagOpaque, true);
    reply_.onHandle = [this] { onReply(); };
}

CommunityRegistrationInfoDialog::~CommunityRegistrationInfoDialog() {
    reply_.cancel();
    if (client_ != nullptr && mode_ == kModeRequest) {
        client_->uploadChannel().cancel();
    }
    if (!reply_.answerPath().empty()) {
        std::remove(reply_.answerPath().c_str());
    }
}

void CommunityRegistrationInfoDialog::onShow() {
    BaseInfoCheckBox::onShow();
    if (mode_ == kModeIntroduction) {
        text_ = tableText(kIntroduction);
    } else if (mode_ == kModeRequest) {
        text_ = tableText(kWaiting);
    } else {
        text_ = newAccount_ ? safeFormat(tableText(kCreated), {""}) : tableText(kSignedIn);
    }
    const std::string label = tableText(kExistingAccount);
    if (checkPanel.label != label) {
        checkPanel.label = label;
    }
    // The choice only matters before the registration starts.
    checkPanel.setFlag(kFlagVisible, mode_ == kModeIntroduction);
}

void CommunityRegistrationInfoDialog::setActive(bool active) {
    BaseInfoCheckBox::setActive(active);
    if (active && mode_ == kModeRequest && !requestSent_ && !failed_) {
        sendRequest();
    }
}

void CommunityRegistrationInfoDialog::sendRequest() {
    CommunityClient* client = host_.client();
    if (client == nullptr || client->account().userName().empty()) {
        return;
    }
    requestSent_ = true;
    reply_.clear();
    const CommunityAccount& account = client->account();
    const int sent =
        newAccount_
            ? client->createPublisher(account.userName(), account.password(), reply_.callbacks(), reply_.answerPath())
            : client->check(account.userName(), account.password(), reply_.callbacks(), reply_.answerPath());
    if (sent != 1) {
        showError();
    }
}

void CommunityRegistrationInfoDialog::onReply() {
    CommunityClient* client = host_.client();
    if (client == nullptr) {
        return;
    }
    if (stack_.top() != this && stack_.top() != nullptr) {
        stack_.close(stack_.top(), false);
    }
    if (reply_.error() != 0) {
        showError();
        return;
    }
    const CommunityAccountAnswer answer = reply_.textInMemory()
                                              ? CommunityAccountAnswer::parse(reply_.text())
                                              : CommunityAccountAnswer::parseFile(reply_.answerPath());
    const bool accepted = newAccount_ ? answer.creationAccepted() : answer.loginAccepted();
    if (accepted) {
        CommunityAccount& account = client->account();
        account.setAccountId(newAccount_ ? answer.creationAccountId : answer.loginAccountId);
        account.save();
        client->buildUserElement();
        client->updateReady();
        stack_.close(this, false);
        stack_.show(new CommunityRegistrationInfoDialog({host_, stack_}, kModeResult, newAccount_, returnTo_));
        return;
    }
    if (!newAccount_ && !answer.loginRefused()) {
        showError();
        return;
    }
    // Refused: back to the password step, under this screen and the
    // confirmation.
    stack_.show(new OptionPane(stack_, kOk, kRefused, [this](UIDialog* top, int /*result*/) {
        if (top != this) {
            return;
        }
        stack_.close(this, false);
        if (UIDialog* confirmation = stack_.top(); confirmation != nullptr && confirmation != returnTo_) {
            stack_.close(confirmation, false);
        }
    }));
}

void CommunityRegistrationInfoDialog::showError() {
    failed_ = true;
    stack_.show(new OptionPane(stack_, kOk, kConnectionError, [this](UIDialog* top, int result) {
        if (top == this) {
            handleCommand(result);
        }
    }));
}

void CommunityRegistrationInfoDialog::leave() {
    stack_.close(this, false);
}

void CommunityRegistrationInfoDialog::handleCommand(int code) {
    CommunityClient* client = host_.client();
    switch (code) {
        case ENKey_Soft2:
            if (mode_ == kModeResult) {
                if (returnTo_ != nullptr && stack_.isOnStack(returnTo_)) {
                    stack_.popTo(returnTo_);
                } else {
                    leave();
                }
            } else if (mode_ == kModeIntroduction && (client == nullptr || !client->available())) {
                // Without a service the registration cannot start.
                stack_.show(new OptionPane(stack_, kOk, kOffline, nullptr));
            } else if (mode_ == kModeIntroduction) {
                const bool existing = checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
                const int kind =
                    existing ? CommunityRegistrationDialog::kExistingAccount : CommunityRegistrationDialog::kNewAccount;
                const int step =
                    existing ? CommunityRegistrationDialog::kNicknameExisting : CommunityRegistrationDialog::kNickname;
                stack_.show(new CommunityRegistrationDialog({host_, stack_}, kind, step, {}, returnTo_));
            }
            return;
        case ENKey_Soft1:
            if (mode_ == kModeResult) {
                host_.showAccountMenu();
                return;
            }
            leave();
            // Whatever was typed meanwhile goes: the stored account holds.
            if (client != nullptr) {
                client->account().load();
            }
            return;
        case ENKey_Ok:
            if (failed_) {
                leave();
            }
            return;
        default:
            BaseInfoCheckBox::handleCommand(code);
    }
}

}  // namespace korvel

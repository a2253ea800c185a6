#include "screens/community/CommunityRegistrationInfoDialog.h"

#include "community/CommunityAccountAnswer.h"
#include "community/CommunityClient.h"
#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "screens/community/CommunityHost.h"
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

std::string uriPath() {
    CommunityClient* client = communityHost().client();
    return client != nullptr ? client->dataPath("uri.tmp") : std::string();
}

}  // namespace

CommunityRegistrationInfoDialog* CommunityRegistrationInfoDialog::create() {
    DialogStack* stack = DialogStack::current();
    return new CommunityRegistrationInfoDialog(kModeIntroduction, false, stack != nullptr ? stack->top() : nullptr);
}

CommunityRegistrationInfoDialog::CommunityRegistrationInfoDialog(int mode, bool newAccount, UIDialog* returnTo)
    : mode_(mode), newAccount_(newAccount), returnTo_(returnTo), reply_(uriPath()), client_(communityHost().client()) {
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
    CommunityClient* client = communityHost().client();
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
    DialogStack* stack = DialogStack::current();
    CommunityClient* client = communityHost().client();
    if (stack == nullptr || client == nullptr) {
        return;
    }
    if (stack->top() != this && stack->top() != nullptr) {
        stack->close(stack->top(), false);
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
        UIDialog* returnTo = returnTo_;
        const bool created = newAccount_;
        stack->close(this, false);
        stack->show(new CommunityRegistrationInfoDialog(kModeResult, created, returnTo));
        return;
    }
    if (!newAccount_ && !answer.loginRefused()) {
        showError();
        return;
    }
    // Refused: back to the password step, under this screen and the
    // confirmation.
    stack->show(new OptionPane(*stack, kOk, kRefused, [this](UIDialog* top, int /*result*/) {
        DialogStack* s = DialogStack::current();
        if (s == nullptr || top != this) {
            return;
        }
        s->close(this, false);
        if (UIDialog* confirmation = s->top(); confirmation != nullptr && confirmation != returnTo_) {
            s->close(confirmation, false);
        }
    }));
}

void CommunityRegistrationInfoDialog::showError() {
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) {
        return;
    }
    failed_ = true;
    stack->show(new OptionPane(*stack, kOk, kConnectionError, [this](UIDialog* top, int result) {
        if (top == this) {
            handleCommand(result);
        }
    }));
}

void CommunityRegistrationInfoDialog::leave() {
    if (DialogStack* stack = DialogStack::current()) {
        stack->close(this, false);
    }
}

void CommunityRegistrationInfoDialog::handleCommand(int code) {
    DialogStack* stack = DialogStack::current();
    CommunityClient* client = communityHost().client();
    switch (code) {
        case ENKey_Soft2:
            if (mode_ == kModeResult && stack != nullptr) {
                if (returnTo_ != nullptr && stack->isOnStack(returnTo_)) {
                    stack->popTo(returnTo_);
                } else {
                    leave();
                }
            } else if (mode_ == kModeIntroduction && stack != nullptr && (client == nullptr || !client->available())) {
                // Without a service the registration cannot start.
                stack->show(new OptionPane(*stack, kOk, kOffline, nullptr));
            } else if (mode_ == kModeIntroduction && stack != nullptr) {
                const bool existing = checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
                stack->show(
                    existing
                        ? new CommunityRegistrationDialog(CommunityRegistrationDialog::kExistingAccount,
                                                          CommunityRegistrationDialog::kNicknameExisting, {}, returnTo_)
                        : new CommunityRegistrationDialog(CommunityRegistrationDialog::kNewAccount,
                                                          CommunityRegistrationDialog::kNickname, {}, returnTo_));
            }
            return;
        case ENKey_Soft1:
            if (mode_ == kModeResult) {
                communityHost().showAccountMenu();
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

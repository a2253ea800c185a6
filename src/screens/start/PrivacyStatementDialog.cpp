/*
 * Connects the statement screen to the stored setting. The constructor ticks the box from the
 * host, onShow fills in the statement and the label, and handleCommand turns the two soft keys
 * into accept or quit. The setting is written back in the destructor, by comparing the box with
 * its starting state, so the key handling does not save it itself.
 */
#include "screens/start/PrivacyStatementDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/RightToLeftText.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/elements/CheckMark.h"

#include <cstring>

namespace korvel {
namespace {

// Title 7, exit 4 on the left soft key, accept 5 on the right one.
constexpr DialogDescriptor kDescriptor{7, 4, 4, 5, 5};
constexpr int kStatementText = 8;
constexpr int kCheckBoxText = 10;

// A null or missing-text result becomes an empty string, so callers neither build a string from
// null nor show the placeholder.
std::string tableText(int id) {
    const char* text = LanguageTable::global().getString(id, 6);
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0) return {};
    return text;
}

}  // namespace

PrivacyStatementDialog::PrivacyStatementDialog(const StartContext& context) : context_(context) {
    descriptor = &kDescriptor;
    initiallyChecked_ = context_.host.privacyStatementShown();
    checkPanel.setChecked(initiallyChecked_);
    setFlag(kFlagOpaque, true);
}

PrivacyStatementDialog::~PrivacyStatementDialog() {
    const bool ticked = checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
    if (ticked != initiallyChecked_) context_.host.setPrivacyStatementShown(ticked);
}

void PrivacyStatementDialog::onShow() {
    BaseInfoCheckBox::onShow();
    std::string address = context_.host.privacyAddress();
    if (address.empty()) address = "????";
    if (context_.host.rightToLeft()) address = markRightToLeftRuns(address);
    const char* br = "<br>";
    const std::string statement =
        safeFormat(tableText(kStatementText), {"<b>", "</b>", br, br, br, br, br, br, br, br, address});
    text_ = std::string(utf8Prefix(statement, kMaxStatementBytes));
    const std::string label = tableText(kCheckBoxText);
    if (checkPanel.label != label) checkPanel.label = label;
}

void PrivacyStatementDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) {
        // Accepting always leaves the statement off for the next start.
        checkPanel.setChecked(false);
        context_.stack.close(this, false);
        return;
    }
    if (code == ENKey_Soft1) {
        // A second press while the quit question is open must not stack another one; onQuitAnswer
        // lifts this guard.
        if (questionOpen_) return;
        questionOpen_ = true;
        askToLeaveProgram(context_.stack);
        return;
    }
    BaseInfoCheckBox::handleCommand(code);
}

void PrivacyStatementDialog::onQuitAnswer(int result) {
    questionOpen_ = false;
    BaseInfoCheckBox::onQuitAnswer(result);
}

}  // namespace korvel

/*
 * Shows a legal text and carries the user's decision in the tick of a hidden check box. The
 * constructor copies the host's setting into the tick, the soft keys change it, and the destructor
 * writes it back. The host must therefore outlive the dialog.
 */
#include "screens/info/LegalInfoDialog.h"

#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "screens/info/LanguageText.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/elements/CheckMark.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

// Title 9, decline 4 on the left soft key, accept 5 on the right one.
constexpr DialogDescriptor kDescriptor{9, 4, 4, 5, 5};
constexpr int kNoticeText = 1;
constexpr int kCheckBoxText = 10;
constexpr int kMapDisclaimerText = 237;

}  // namespace

LegalInfoDialog::LegalInfoDialog(const InfoContext& context, bool mapDisclaimer)
    : context_(context), initialShow_(context.host.legalNoticeShown()), useMapDisclaimer_(mapDisclaimer) {
    descriptor = &kDescriptor;
    textSizePoints = kReadingPoints;
    backgroundColour = UIScheme::current().DialogBackground;
    // The strip stays hidden: the soft keys decide.
    checkPanel.setShown(false);
    checkPanel.setChecked(initialShow_);
    setFlag(kFlagOpaque, true);
}

LegalInfoDialog::~LegalInfoDialog() {
    // With the setting on at the start, accepting leaves true against false and stores false;
    // declining leaves both true and writes nothing.
    if (ticked() != initialShow_) context_.host.setLegalNoticeShown(ticked());
}

bool LegalInfoDialog::ticked() const {
    return checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
}

void LegalInfoDialog::onShow() {
    BaseInfoCheckBox::onShow();
    const std::string body = useMapDisclaimer_
                                 ? languageText(kMapDisclaimerText)
                                 : safeFormat(languageText(kNoticeText), {context_.host.applicationName()});
    // The limit applies to the finished text, after the program's name has been put in.
    text_ = std::string(utf8Prefix(body, kMaxBodyBytes));
    checkPanel.label = languageText(kCheckBoxText);
}

void LegalInfoDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Soft1:
            // Declined: the notice comes again, and the user may leave.
            checkPanel.setChecked(true);
            askToLeaveProgram(context_.stack);
            return;
        case ENKey_Soft2:
            // The tick is changed before the close, because the destructor takes the decision from
            // it.
            checkPanel.setChecked(false);
            context_.stack.close(this, false);
            return;
        case ENKey_Yes:
            // Yes is consumed here and does not reach the base, so it neither accepts nor declines
            // the notice.
            return;
        default:
            BaseInfoCheckBox::handleCommand(code);
    }
}

}  // namespace korvel

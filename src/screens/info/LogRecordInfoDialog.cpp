/*
 * Asks whether track logs may be recorded and carries out the answer at once, without waiting for
 * the destructor. handleCommand marks the question as answered, stores the choice, brings the
 * recorder into line and closes the dialog. Codes other than the two soft keys go to the base and
 * store no answer here.
 */
#include "screens/info/LogRecordInfoDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "screens/info/LanguageText.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/elements/CheckMark.h"

namespace korvel {
namespace {

// Refuse 4 on the left soft key, allow 5 on the right one.
constexpr DialogDescriptor kDescriptor{0, 4, 4, 5, 5};
constexpr int kQuestionText = 553;
constexpr int kCheckBoxText = 554;

}  // namespace

LogRecordInfoDialog::LogRecordInfoDialog(const InfoContext& context, GpsLogRecorder* recorder)
    : context_(context), recorder_(recorder) {
    descriptor = &kDescriptor;
    textSizePoints = kReadingPoints;
    checkPanel.setShown(false);
    // By the contract of InfoHost this read also stores "allowed" for a program that was never
    // asked.
    checkPanel.setChecked(context_.host.trackLoggingAllowed());
    setFlag(kFlagOpaque, true);
}

bool LogRecordInfoDialog::ticked() const {
    return checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
}

void LogRecordInfoDialog::onShow() {
    BaseInfoCheckBox::onShow();
    std::string name = context_.host.applicationName();
    // The marker is passed as the fallback so that the next line can recognise a missing text.
    const std::string question = languageText(kQuestionText, LanguageTable::kMissingText);
    // Without its own text or a name, the question names the program.
    if (question == LanguageTable::kMissingText || name.empty()) name = "Korvel";
    text_ = safeFormat(question, {name});
    checkPanel.label = languageText(kCheckBoxText);
}

void LogRecordInfoDialog::handleCommand(int code) {
    if (code != ENKey_Soft1 && code != ENKey_Soft2) {
        BaseInfoCheckBox::handleCommand(code);
        return;
    }
    context_.host.trackLoggingAnswered();
    checkPanel.setChecked(code == ENKey_Soft2);
    const bool allowed = ticked();
    context_.host.setTrackLoggingAllowed(allowed);
    // The choice is already stored, so it holds without a recorder too. Checking the state first
    // keeps a running recording from being started again.
    if (recorder_ != nullptr) {
        if (allowed && !recorder_->isRecording()) recorder_->start();
        if (!allowed && recorder_->isRecording()) recorder_->stop();
    }
    // Closing comes last, because the steps above still use the dialog's members.
    context_.stack.close(this, false);
}

}  // namespace korvel

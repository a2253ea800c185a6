#include "screens/info/LogRecordInfoDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextFold.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "screens/info/LanguageText.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UiHost.h"
#include "ui/elements/CheckMark.h"

namespace korvel {
namespace {

// Refuse 4 on the left soft key, allow 5 on the right one.
constexpr DialogDescriptor kDescriptor{0, 4, 4, 5, 5};
constexpr int kQuestionText = 553;
constexpr int kCheckBoxText = 554;

}  // namespace

LogRecordInfoDialog::LogRecordInfoDialog(GpsLogRecorder* recorder) : recorder_(recorder) {
    descriptor = &kDescriptor;
    textSizePoints = kReadingPoints;
    checkPanel.setShown(false);
    UiHost& host = uiHost();
    std::string allowed = host.setting(kAllowedSetting);
    if (allowed.empty()) {
        allowed = "true";
        host.setSetting(kAllowedSetting, allowed);
    }
    checkPanel.setChecked(foldedCompare(allowed, "true") == 0);
    setFlag(kFlagOpaque, true);
}

bool LogRecordInfoDialog::ticked() const {
    return checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked);
}

void LogRecordInfoDialog::onShow() {
    BaseInfoCheckBox::onShow();
    std::string name = uiHost().applicationName();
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
    UiHost& host = uiHost();
    host.setSetting(kShowSetting, "false");
    checkPanel.setChecked(code == ENKey_Soft2);
    const bool allowed = ticked();
    host.setSetting(kAllowedSetting, allowed ? "true" : "false");
    if (recorder_ != nullptr) {
        if (allowed && !recorder_->isRecording()) recorder_->start();
        if (!allowed && recorder_->isRecording()) recorder_->stop();
    }
    if (DialogStack* stack = DialogStack::current()) stack->close(this, false);
}

}  // namespace korvel

// The start-up question whether the program may record GPS logs silently.
// The right soft key allows it, the left one refuses; either way the
// question is not asked again and the recorder follows the answer.
#pragma once

#include "screens/ScreenId.h"
#include "screens/info/InfoHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseInfoDialog.h"

namespace korvel {

class GpsLogRecorder;

class LogRecordInfoDialog : public BaseInfoCheckBox {
public:
    static constexpr const char* kAllowedSetting = "SilentLogRecordAllowed";
    static constexpr const char* kShowSetting = "ShowLogRecordInfo";

    // recorder: the application's GPS log recorder, or null when it has none.
    LogRecordInfoDialog(const InfoContext& context, GpsLogRecorder* recorder);

    const char* getClassName() const override { return "LogRecordInfoDialog"; }
    int getDialogId() const override { return kLogRecordInfoDialog; }
    void onShow() override;
    void handleCommand(int code) override;

    bool ticked() const;

private:
    InfoContext context_;
    GpsLogRecorder* recorder_;
};

}  // namespace korvel

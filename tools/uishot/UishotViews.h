// The screens uishot shows beside its sample dialog, with the data they
// need kept alive while they are shown.
#pragma once

#include "ui/DialogStack.h"
#include "ui/UIDialog.h"

#include <memory>
#include <string>

namespace korvel::uishot {

class SampleView {
public:
    virtual ~SampleView() = default;
    // The dialog to show; the stack owns it from then on.
    virtual UIDialog* take() = 0;
};

// The GPS status screen on the fix a receiver log leaves; null when the log
// cannot be read.
std::unique_ptr<SampleView> gpsView(const std::string& logPath);
// The lane assistant panel on a junction of two lane sets, in its
// detailed and its simplified form.
bool showLanesPage(DialogStack& stack, const std::string& page, const std::string& dataFolder);

}  // namespace korvel::uishot

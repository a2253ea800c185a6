// The StoreHost of a program without a name, screens or a main window: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/store/StoreHost.h"

namespace korvel::test {

class FakeStoreHost : public StoreHost {
public:
    std::string applicationName() override;
    void showRestartMessage(const std::string& reason) override;
    void closeProgram() override;
    void restartProgram() override;
    UIDialog* createScreen(int dialogId) override;
};

}  // namespace korvel::test

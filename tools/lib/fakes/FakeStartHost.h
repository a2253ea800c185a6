// The StartHost of a program without a data folder, settings or edition
// texts: every hook answers neutrally and does nothing. A test derives from
// it and overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/start/StartHost.h"

namespace korvel::test {

class FakeStartHost : public StartHost {
public:
    std::string dataPath() override;
    bool privacyStatementShown() override;
    void setPrivacyStatementShown(bool shown) override;
    std::string privacyAddress() override;
    bool rightToLeft() override;
};

}  // namespace korvel::test

// The MapTemplatesHost of a program without settings or map screen: no
// template is stored, storing keeps nothing, the times are unknown and
// there is no chooser. A test derives from it and overrides the hooks
// whose behaviour it stubs.
#pragma once

#include "screens/maps/MapTemplatesHost.h"

namespace korvel::test {

class FakeMapTemplatesHost : public MapTemplatesHost {
public:
    std::string storedTemplate(bool night) override;
    void storeTemplate(bool night, const std::string& fileName) override;
    bool automaticSwitch() override;
    void setAutomaticSwitch(bool on) override;
    LightState lightState() override;
    UIDialog* createChooser(bool night, DialogStack& stack) override;
    void applyTemplate() override;
};

}  // namespace korvel::test

// What the start screens ask of the running program: the folder of the
// start picture, and the privacy statement the start-up shows. The
// application implements every hook and hands its host to the screens it
// builds.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

class StartHost {
public:
    virtual ~StartHost() = default;

    // The application's data folder; "" while it is not known.
    virtual std::string dataPath() = 0;
    // The privacy statement comes at the next start; keeping it coming or not.
    virtual bool privacyStatementShown() = 0;
    virtual void setPrivacyStatementShown(bool shown) = 0;
    // The web address the statement names (the customisation table's), ""
    // when it is missing.
    virtual std::string privacyAddress() = 0;
    // The interface language reads from right to left.
    virtual bool rightToLeft() = 0;
};

// What a start screen shown on a stack is built with.
struct StartContext {
    StartHost& host;
    DialogStack& stack;
};

}  // namespace korvel

// The creators of the services that the boot builds but that live in other
// wings of the program (the map screen, stores, voices, messaging...). The
// program's entry fills what exists; a boot step whose creator is empty
// logs "boot: step N skipped: SERVICE not built" and goes on.
#pragma once

#include <functional>
#include <memory>

namespace korvel {

class Application;
class UIDialog;
class VoiceSystem;

struct BootServices {
    // The map screen, made the dialog stack's root by the boot; the stack
    // owns it. Without it the splash screen stays the root; a creator that
    // answers null stops the boot with a message.
    std::function<UIDialog*(Application&)> mapScreen;
    // The language and voice manager with the sound player and its output
    // (the device's, or the null sink when headless); the boot chooses the
    // voice on it.
    std::function<std::unique_ptr<VoiceSystem>(Application&)> voices;
};

}  // namespace korvel

/*
 * Holds the one toolkit environment that the process shares, without owning it, and turns keyboard
 * settings into layouts.
 */
#include "ui/ToolkitEnvironment.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {
namespace {

InstalledHost<ToolkitEnvironment> installed("toolkit environment");

}  // namespace

KeyboardLayout keyboardLayoutOf(std::string_view setting) {
    // The match is exact and case-sensitive, so "ABC" and an empty setting both give the phone
    // keypad.
    return setting == "abc"      ? KeyboardLayout::Letters
           : setting == "qwerty" ? KeyboardLayout::Qwerty
                                 : KeyboardLayout::Phone;
}

ToolkitEnvironment& toolkitEnvironment() {
    return installed.get();
}

void setToolkitEnvironment(ToolkitEnvironment* environment) {
    installed.set(environment);
}

void removeToolkitEnvironment(const ToolkitEnvironment* environment) {
    installed.remove(environment);
}

}  // namespace korvel

// The uishot pages of the start-up screens and the map screen's widgets.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "splash" (the start-up picture and progress band), "privacy" (the
// privacy statement) and "mapwidgets" (traffic bar, maneuver panel,
// compass, GPS bars, action-bar button and connection notice). dataFolder
// is the folder of the images archive given to uishot ("" for none).
bool showMapScreenPage(DialogStack& stack, const std::string& page, const std::string& dataFolder);

}  // namespace korvel

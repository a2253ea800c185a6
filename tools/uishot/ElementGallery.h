// The pages of uishot that show the toolkit's bars, buttons and elements.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "base", "edit", "progress", "tabs", "elements", "pane".
bool showGalleryPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

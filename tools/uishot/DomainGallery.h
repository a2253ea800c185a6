// The uishot pages of the community, photo, map template and choice widgets.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "community" (category rows), "photos" (a photo grid and one photo),
// "templates" (the day and night map template page), "choice" (selectors).
bool showDomainPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

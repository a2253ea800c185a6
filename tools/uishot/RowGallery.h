// The uishot page of the standard rows with controls.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "rows" (check-box, selection, toggler and button rows).
bool showRowPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

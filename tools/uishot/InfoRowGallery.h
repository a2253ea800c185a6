// The uishot pages of the content rows: information, installed maps and
// countries, the online store, photo pages, support texts and field boxes.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "inforows" (information, map and country rows), "storerows" (store list,
// download and product rows), "photorows" (photo page, support and markup
// rows, field boxes).
bool showInfoRowPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

#include "screens/info/InfoRowItem.h"

namespace korvel {

InfoRowItem::InfoRowItem(const char* first, const char* second, const char* third, const char* fourth) {
    // Rows are as tall as their paragraphs: the list measures each one.
    standardHeight = 0;
    const char* given[kTextCount] = {first, second, third, fourth};
    for (int i = 0; i < kTextCount; ++i) {
        if (given[i] != nullptr) texts[i] = given[i];
    }
}

}  // namespace korvel

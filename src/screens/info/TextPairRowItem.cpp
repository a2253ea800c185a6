#include "screens/info/TextPairRowItem.h"

namespace korvel {

TextPairRowItem::TextPairRowItem(const char* label_, const char* value_) {
    // The row's height follows its picture and text: the list measures it.
    standardHeight = 0;
    if (label_ != nullptr) label = label_;
    if (value_ != nullptr) value = value_;
}

}  // namespace korvel

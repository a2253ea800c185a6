/*
 * Null and empty text stay distinct: null removes the line, while an empty string is stored as a
 * text that is present.
 */
#include "ui/rows/CheckBoxRowItem.h"

namespace korvel {
namespace {

std::optional<std::string> copyOf(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

void CheckBoxRowItem::setTitle(const char* text) {
    title = copyOf(text);
}

void CheckBoxRowItem::setSecondText(const char* text) {
    secondText = copyOf(text);
}

}  // namespace korvel

/*
 * Builds a store list entry from C strings, copying each text so that the item does not depend on
 * the caller's buffers.
 */
#include "screens/content/StoreItems.h"

namespace korvel {
namespace {

// Keeps null apart from empty: null becomes an absent value, "" a present empty text.
std::optional<std::string> copied(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

StoreRowItem::StoreRowItem(int32_t kind_, const char* title_, const char* subtitle_, const char* description_,
                           const char* link_, int32_t firstValue_, int32_t secondValue_)
    : kind(kind_),
      title(copied(title_)),
      subtitle(copied(subtitle_)),
      description(copied(description_)),
      link(copied(link_)),
      firstValue(firstValue_),
      secondValue(secondValue_) {}

}  // namespace korvel

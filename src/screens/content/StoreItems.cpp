#include "screens/content/StoreItems.h"

#include "screens/content/StoreListRow.h"
#include "screens/content/StoreProductRow.h"
#include "screens/content/StoreRow.h"

namespace korvel {
namespace {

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

UIRow* StoreRowItem::createRow() {
    return new StoreListRow(this);
}

UIRow* StoreDownloadItem::createRow() {
    return new StoreRow(this);
}

UIRow* StoreProductItem::createRow() {
    return new StoreProductRow(this);
}

}  // namespace korvel

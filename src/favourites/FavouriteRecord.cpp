#include "favourites/FavouriteRecord.h"

namespace korvel {

// A text that names its scheme ("http://", "https://", "ftp://") keeps it;
// anything else is taken for a host name.
void FavouriteRecord::setWebpage(std::string_view text) {
    if (text.empty() || text.find("://") != std::string_view::npos) {
        webpage = std::string(text);
        return;
    }
    webpage = "http://" + std::string(text);
}

}  // namespace korvel

/*
 * Sorts the service's reply by its case-sensitive prefix, and treats null or empty text like any
 * unrecognised reply: try later.
 */
#include "navigation/gpslog/UploadSource.h"

#include <string_view>

namespace korvel {

int UploadSource::parseResponse(const char* text, size_t length) const {
    if (text == nullptr || length == 0) return kTryAgain;
    const std::string_view answer(text, length);
    if (answer.starts_with("Ok.")) return kAccepted;
    if (answer.starts_with("Refused.")) return kRefused;
    return kTryAgain;
}

}  // namespace korvel

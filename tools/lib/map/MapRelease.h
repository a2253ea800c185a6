// Another release of an existing map: the same sections under a header with
// another release text and the product code of that release, written so that
// every section keeps its file offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::mapwriter {

// The product code for a release: the code up to its last '-', then the
// release's "YYYY.MM".
std::string releaseProductCode(const std::string& productCode, const std::string& release);

// Whether the text is a release "YYYYMMDD HH:MM:SS" of real months, days,
// hours, minutes and seconds.
bool isReleaseText(const std::string& release);

// Writes `out` from the map at `in` with `release` ("YYYYMMDD HH:MM:SS");
// a `country` other than 0 replaces the first code of its country list.
// False with a reason when the release text is not one, or the map cannot
// be read or written.
bool writeMapRelease(const std::string& in, const std::string& out, const std::string& release, std::string& error,
                     uint16_t country = 0);

// Writes `out` from the map at `in` with one more section, `id` with
// `body`, after its own; false with a reason.
bool writeMapWithSection(const std::string& in, const std::string& out, uint32_t id, std::vector<uint8_t> body,
                         std::string& error);

}  // namespace korvel::mapwriter

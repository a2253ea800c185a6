// The short texts by which users share a place or a favourites category with
// another device, marked "<kv>", the reader of their coordinate values, and
// the hand-over of a text to the device's message composer.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

namespace platform {
class MessageComposer;
}  // namespace platform

// Answered by parseMessageCoordinates for a value that does not parse.
inline constexpr float kUnparsedCoordinate = FLT_MAX;

// Byte limits of the shared texts as they stand in the message (escaped).
inline constexpr size_t kLocationDescriptionBytes = 65;
inline constexpr size_t kCategoryNameBytesWithExpiry = 23;
inline constexpr size_t kCategoryNameBytes = 44;

// "<kv><location lat=".." lon=".." description=".."/></kv>" for a position in
// world units; none without a description. Each coordinate is whole degrees,
// a blank and the minutes with six decimals ("-38 30.000000"); a value between
// -1 and 0 is written "-0 ...". The description is XML-escaped and cut, on a
// character boundary, to at most 65 bytes.
std::optional<std::string> buildLocationText(std::string_view description, int32_t x, int32_t y);

// "<kv><category id=".." expires=".." name=".."/></kv>", without "expires"
// when it is 0; none without a name or with id 0. The name is escaped and cut
// to 23 bytes with an expiry time, 44 without.
std::optional<std::string> buildCategoryText(uint32_t id, std::string_view name, uint32_t expires);

// Opens the composer, with no recipient, on the location text or the
// category text; false without a composer or a text (see above), or when
// the composer could not be opened.
bool buildLocationMessage(platform::MessageComposer* composer, std::string_view description, int32_t x, int32_t y);
bool buildCategoryMessage(platform::MessageComposer* composer, uint32_t id, std::string_view name, uint32_t expires);

// A received place: its position in world units (kNoMessagePosition for a
// coordinate that is missing or does not parse), the description when the
// message has one, and the sender.
inline constexpr int32_t kNoMessagePosition = 0x7fffffff;
struct ReceivedLocation {
    std::string sender;
    int32_t x = kNoMessagePosition;
    int32_t y = kNoMessagePosition;
    std::optional<std::string> description;

    bool hasPosition() const { return x != kNoMessagePosition && y != kNoMessagePosition; }
};

// A shared favourites category: its community id, name and expiry time.
struct ReceivedCategory {
    std::string sender;
    uint32_t id = 0;
    std::string name;
    uint32_t expires = 0;
};

// The attributes of the "location" element of a received text.
ReceivedLocation readLocationMessage(std::string_view sender, std::string_view text);
// The attributes of the "category" element; none without an id or a name.
std::optional<ReceivedCategory> readCategoryMessage(std::string_view sender, std::string_view text);

// Reads a coordinate value: optional blanks and sign, whole degrees (at most
// 180), one separator character, whole minutes (at most 60), "." or ",", and
// at least one digit of the minutes' fraction. Answers signed degrees, the
// sign of the text applying to the whole value, or kUnparsedCoordinate.
float parseMessageCoordinates(std::string_view text);
// The same in double precision, exact to the world unit a sender wrote.
double parseMessageCoordinatesD(std::string_view text);

}  // namespace korvel

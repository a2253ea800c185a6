// The XML request documents of the community service. Every text from the
// user or the database is escaped (CDATA sections split around "]]>"), and
// each document is built at its full size: lengths are those of the bytes
// that are sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

inline constexpr std::string_view kCommunityXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr std::string_view kCommunityProtocol = "<pv>1.0</pv>";
// The root start tag of a published category.
inline constexpr std::string_view kCommunityKmlRoot = "<kml xmlns=\"http://earth.google.com/kml/2.2\">";

// SHA-1 over password, shared key and device identifier, in Base64
// (28 characters); empty when the password or the key is empty.
std::string communityPasswordDigest(std::string_view password, std::string_view key, std::string_view deviceId);

// "<ua>...</ua>" of an account; empty without id, name or digest.
std::string communityUserElement(uint32_t accountId, std::string_view userName, std::string_view digest,
                                 std::string_view deviceId);

std::string communityVoteDocument(std::string_view userElement, uint32_t serverId, uint32_t rating);
std::string communityCreateDocument(std::string_view userName, std::string_view password, std::string_view deviceId);
std::string communityLoginCheckDocument(std::string_view userName, std::string_view digest, std::string_view deviceId);
std::string communityNicknameCheckDocument(std::string_view nickname);
// The ids are sent joined by commas; an empty list sends no ids element.
std::string communityListDocument(std::string_view filter, std::string_view sortKey, std::string_view country,
                                  const std::vector<uint32_t>& ids);
// Without a last update (0) the document asks for the whole category.
std::string communityGetDocument(uint32_t serverId, uint32_t lastUpdate);
std::string communityValidateDocument(std::string_view userElement, uint32_t serverId);

// The wrapper inside a published category's KML root.
std::string communityPublishWrapper(std::string_view userElement, bool temporary);
// The icon's item element: "<pmi .../>" after the user element.
std::string communityMediaItem(std::string_view userElement, uint32_t serverId, std::string_view type);

}  // namespace korvel

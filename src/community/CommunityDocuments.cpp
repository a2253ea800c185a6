/*
 * Builds the request texts by joining strings: helpers wrap a value in an element and a body in
 * the common frame, and the public functions combine them. The publish wrapper and the media item
 * are only fragments, which the upload channel surrounds with its own frame while CommunityClient
 * counts the bytes. Escaping happens where a value enters, so finished pieces such as the user
 * element are inserted as they are.
 */
#include "community/CommunityDocuments.h"

#include "core/text/Base64.h"
#include "core/text/Sha1.h"
#include "core/text/XmlEscape.h"
#include "favourites/KmlWriter.h"

namespace korvel {
namespace {

// The body must be finished XML, since nothing is escaped here. The frame adds 38 + 4 + 12 + 5 =
// 59 bytes.
std::string request(std::string_view body) {
    std::string out(kCommunityXmlDeclaration);
    out += "<cr>";
    out += kCommunityProtocol;
    out += body;
    out += "</cr>";
    return out;
}

// The text is inserted unchanged: callers pass escaped text, a CDATA section or digits. Escaping
// here as well would damage text that is already escaped.
std::string element(std::string_view name, std::string_view escapedText) {
    std::string out = "<";
    out += name;
    out += ">";
    out += escapedText;
    out += "</";
    out += name;
    out += ">";
    return out;
}

std::string number(uint32_t value) {
    return std::to_string(value);
}

}  // namespace

// The order of the three parts is fixed, as another order gives another digest. The 20 digest
// bytes become 4 * (22 / 3) = 28 characters. An empty device id is accepted and adds nothing.
std::string communityPasswordDigest(std::string_view password, std::string_view key, std::string_view deviceId) {
    if (password.empty() || key.empty()) {
        return {};
    }
    Sha1Context context;
    sha1Init(context);
    sha1Update(context, password.data(), password.size());
    sha1Update(context, key.data(), key.size());
    sha1Update(context, deviceId.data(), deviceId.size());
    uint8_t digest[20];
    sha1Final(context, digest);
    return base64Encode(digest, sizeof digest);
}

// Returning nothing instead of a partial element lets callers test for a usable account with
// empty() alone.
std::string communityUserElement(uint32_t accountId, std::string_view userName, std::string_view digest,
                                 std::string_view deviceId) {
    if (accountId == 0 || userName.empty() || digest.empty()) {
        return {};
    }
    return "<ua>" + element("id", number(accountId)) + element("nm", xmlEscape(userName)) +
           element("pw", KmlWriter::cdata(digest)) + element("did", xmlEscape(deviceId)) + "</ua>";
}

std::string communityVoteDocument(std::string_view userElement, uint32_t serverId, uint32_t rating) {
    return request(std::string(userElement) + "<vt><ct>" + element("id", number(serverId)) +
                   element("rt", number(rating)) + "</ct></vt>");
}

std::string communityCreateDocument(std::string_view userName, std::string_view password, std::string_view deviceId) {
    const std::string encoded = base64Encode(password.data(), password.size());
    return request("<ct><pb>" + element("nm", xmlEscape(userName)) + element("pw", KmlWriter::cdata(encoded)) +
                   element("did", xmlEscape(deviceId)) + "</pb></ct>");
}

// The name element differs from the one in the user element, so that element cannot be reused
// here.
std::string communityLoginCheckDocument(std::string_view userName, std::string_view digest, std::string_view deviceId) {
    return request("<ck><ua>" + element("nknm", xmlEscape(userName)) + element("pw", KmlWriter::cdata(digest)) +
                   element("did", xmlEscape(deviceId)) + "</ua></ck>");
}

std::string communityNicknameCheckDocument(std::string_view nickname) {
    return request("<ck><pbxs>" + element("nknm", xmlEscape(nickname)) + "</pbxs></ck>");
}

std::string communityListDocument(std::string_view filter, std::string_view sortKey, std::string_view country,
                                  const std::vector<uint32_t>& ids) {
    std::string idList;
    for (uint32_t id : ids) {
        // The comma depends on the text so far: ids 3 and 7 give "3", then "3,7".
        idList += (idList.empty() ? "" : ",") + number(id);
    }
    // Empty filter, sort key and country still send their elements; only the id list is left out.
    return request("<dcl>" + element("flt", xmlEscape(filter)) + element("srt", xmlEscape(sortKey)) +
                   element("ctry", xmlEscape(country)) + (idList.empty() ? "" : element("ids", idList)) + "</dcl>");
}

std::string communityGetDocument(uint32_t serverId, uint32_t lastUpdate) {
    return request("<uc>" + element("id", number(serverId)) +
                   (lastUpdate != 0 ? element("lu", number(lastUpdate)) : "") + "</uc>");
}

std::string communityValidateDocument(std::string_view userElement, uint32_t serverId) {
    return request(std::string(userElement) + "<vc>" + element("id", number(serverId)) + "</vc>");
}

// Does not use request(), because this text sits inside the KML root, where a second XML
// declaration would be invalid. Its own size is added to the publication length, so text added
// here is counted without changing the frame constant.
std::string communityPublishWrapper(std::string_view userElement, bool temporary) {
    return std::string(temporary ? "<cr><pc temp=\"1\">" : "<cr><pc>") + std::string(userElement) + "</pc></cr>";
}

// An empty user element leaves just the item, as for a temporary publication. The surrounding
// pieces are counted in kMediaFrame, not here.
std::string communityMediaItem(std::string_view userElement, uint32_t serverId, std::string_view type) {
    return std::string(userElement) + "<pmi csid=\"" + number(serverId) + "\" type=\"" + xmlEscape(type) + "\"/>";
}

}  // namespace korvel

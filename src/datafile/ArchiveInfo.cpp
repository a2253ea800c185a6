/*
 * Holds the fields of an archive's information block and derives the signature by digesting them,
 * the pairs and a built-in constant in one fixed order.
 */
#include "datafile/ArchiveInfo.h"

#include "core/text/Base64.h"
#include "core/text/Sha1.h"
#include "datafile/FormatConstants.h"

namespace korvel {

ArchiveInfo::ArchiveInfo() : ArchiveInfo(false) {}

ArchiveInfo::ArchiveInfo(bool extended) : variant(extended ? 1 : 0), pairs(kPairsMinimum), extended_(extended) {}

ArchiveInfo::~ArchiveInfo() = default;

ExtendedArchiveInfo::ExtendedArchiveInfo() : ArchiveInfo(true) {}

void ArchiveInfo::addPair(std::string key, std::string value) {
    pairs.insert(std::move(key), std::move(value));
}

const std::string* ArchiveInfo::getValue(std::string_view key) {
    return pairs.findValue(key);
}

std::optional<std::string> ArchiveInfo::signature() const {
    // Keeps texts[3] below within bounds.
    if (texts.size() < kSignedTextCount) return std::nullopt;
    // Numbers go in as decimal digits without separators, so version 2.15 adds "215". to_string
    // widens the 8-bit infoVersion, so 4 adds the digit "4" and not a raw byte.
    std::string text = std::to_string(variant) + std::to_string(infoVersion) + texts[0] + texts[1] + texts[2] +
                       texts[3] + std::to_string(versionMajor) + std::to_string(versionMinor) +
                       std::to_string(headerWord) + std::to_string(pairsLength) + std::to_string(infoOffset) +
                       std::to_string(extraWord);
    // Pairs go in by bucket, not by insertion, so another table size could change the signature.
    for (auto it = pairs.firstEntry(); !it.atEnd(); it = pairs.next(it)) {
        text += it.node->key;
        text += it.node->value;
    }
    text += kArchiveSignatureConstant;
    Sha1Digest digest = sha1Of(text.data(), text.size());
    return base64Encode(digest.data(), digest.size());
}

}  // namespace korvel

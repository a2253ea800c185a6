// The information block of a ".zbi" archive: content version, texts,
// key/value pairs and the signature that ties them to this program's
// archive key.
#pragma once

#include "core/containers/ChainedHashMap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ArchiveInfo {
public:
    // The pair table is created with room for 20 pairs; its iteration order
    // (bucket by bucket) feeds the signature.
    static constexpr uint64_t kPairsMinimum = 20;
    // Texts of every block, and of blocks of version 4 and later (the ones
    // the signature needs).
    static constexpr size_t kBaseTextCount = 3;
    static constexpr size_t kSignedTextCount = 4;

    ArchiveInfo();
    virtual ~ArchiveInfo();
    ArchiveInfo(const ArchiveInfo&) = delete;
    ArchiveInfo& operator=(const ArchiveInfo&) = delete;

    // The value of the first pair with this key (byte compare), or null.
    virtual const std::string* getValue(std::string_view key);
    // Base64 of the SHA-1 of the block's fields, pairs and the archive key;
    // empty without the fourth text.
    virtual std::optional<std::string> signature() const;

    void addPair(std::string key, std::string value);
    bool isExtended() const { return extended_; }

    uint32_t variant = 0;
    uint8_t infoVersion = 0;
    // The descriptive texts: three, and a fourth in blocks of version 4 and
    // later. The signature covers them; nothing else interprets them.
    std::vector<std::string> texts;
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    uint32_t headerWord = 0;
    uint32_t pairsLength = 0;
    uint32_t infoOffset = 0;
    uint32_t checksumOffset = 0;
    uint32_t storedChecksum = 0;
    uint32_t archiveSize = 0;
    uint32_t extraWord = 0;
    std::string storedSignature;
    StringMap<std::string> pairs;

protected:
    explicit ArchiveInfo(bool extended);

private:
    bool extended_ = false;
};

// The extended kind carries two more texts in blocks of version below 4.
class ExtendedArchiveInfo : public ArchiveInfo {
public:
    ExtendedArchiveInfo();

    std::array<std::string, 2> extraTexts;
};

}  // namespace korvel

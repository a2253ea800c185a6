// The store products of the voices the store installed, kept in the user
// database: a voice archive does not name the product it came from, and
// once its file is gone (deleted, or lost with the card) the language list
// still knows which product page brings it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class DBManager;

struct VoiceProduct {
    // The archive's file name in the voices folder ("VoxaDE.zbi").
    std::string fileName;
    uint32_t productId = 0;
    std::string productName;
    bool operator==(const VoiceProduct&) const = default;
};

class VoiceProducts {
public:
    explicit VoiceProducts(DBManager& database) : database_(database) {}

    // Keeps the product of a voice file, replacing an earlier one of the
    // same file; false when it could not be written.
    bool keep(const VoiceProduct& product);
    // Every kept product, by file name; none before the first was kept.
    std::vector<VoiceProduct> all();

private:
    DBManager& database_;
};

}  // namespace korvel

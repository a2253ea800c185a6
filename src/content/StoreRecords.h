// The content catalogue's records: a category or a product with its id,
// name and icon, and a product's description and channel; and the reader
// that turns one "category" or "product" element into them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class StoreCategory {
public:
    enum Kind : uint32_t { kNone = 0, kCategory = 1, kProduct = 2 };

    StoreCategory() = default;
    explicit StoreCategory(uint32_t id) : id(id) {}
    virtual ~StoreCategory() = default;
    virtual std::unique_ptr<StoreCategory> copy() const { return std::make_unique<StoreCategory>(*this); }

    uint32_t kind = kNone;
    uint32_t id = 0;
    std::string name;
    std::string iconId;
};

class StoreProduct : public StoreCategory {
public:
    StoreProduct() { kind = kProduct; }
    std::unique_ptr<StoreCategory> copy() const override { return std::make_unique<StoreProduct>(*this); }

    std::string description;
    std::string channel;
};

class StoreRecordSink {
public:
    virtual ~StoreRecordSink() = default;
    // Takes the record (true) or leaves it to be deleted (false).
    virtual bool onStoreRecord(std::unique_ptr<StoreCategory>& record) = 0;
};

// Reads one element text. With `detail` (the answer carried "product-detail")
// a product's CDATA inside "product-name" is its name and any other its
// description; without it every CDATA is the name. True when read to the
// end without error or cancel; records still open at the end are dropped.
bool parseStoreRecords(std::string_view text, bool detail, StoreRecordSink& sink, const std::atomic<bool>* cancel);

}  // namespace korvel

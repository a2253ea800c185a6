/*
 * Finds a POI's contact data or pictures by following a chain of index records to the offset of
 * its detail record. One TextRecordSection serves both steps and holds one current record, so
 * detailOffset() has to finish with the index before readDetails() loads the detail record. find()
 * and findPictures() then copy their fields from that record. If the section could not be loaded,
 * texts_ stays null and both answer none.
 */
#include "mapdata/PoiDetailTable.h"

#include "mapdata/MapFile.h"
#include "mapdata/TextRecordSection.h"

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

// The detail offset paired with the POI in an index record's list (pairs
// ascending by their first value); none when absent.
std::optional<uint32_t> lookUp(const std::vector<uint32_t>& list, uint32_t poiOffset) {
    size_t low = 0;
    // Counts pairs, not values. In {10, 700, 20, 800} the search for 20 starts with high 2, hits
    // pair 1 and answers 800.
    size_t high = list.size() / 2;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const uint32_t key = list[2 * middle];
        if (key == poiOffset) return list[2 * middle + 1];
        if (key < poiOffset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return std::nullopt;
}

}  // namespace

PoiDetailTable::PoiDetailTable(const MapFile& map) {
    uint32_t length = 0;
    const uint32_t offset = map.findSection(TextRecordSection::kSectionId, &length);
    if (offset == 0) return;
    auto texts =
        std::make_unique<TextRecordSection>(SectionWindow{map.file(), map.fileId(), offset, length}, map.fileId());
    if (texts->load(false)) texts_ = std::move(texts);
}

// Defined here because the header only declares TextRecordSection, and the unique_ptr needs the
// complete type to delete it.
PoiDetailTable::~PoiDetailTable() = default;

std::optional<uint32_t> PoiDetailTable::detailOffset(uint32_t poiOffset) {
    uint32_t at = 0;
    for (;;) {
        if (!texts_->readRecord(at) || texts_->name() != kIndexName || !texts_->hasList()) return std::nullopt;
        const std::vector<uint32_t>& list = texts_->list();
        if (list.size() % 2 != 0 || list.empty()) return std::nullopt;
        // The second-to-last value is the record's highest POI offset. With a last pair (900, x),
        // POI 850 must be in this record or nowhere, as later records only hold higher offsets;
        // POI 950 moves on along the chain.
        if (poiOffset <= list[list.size() - 2]) return lookUp(list, poiOffset);
        const uint32_t next = texts_->number();
        // The chain only runs forward, so a damaged one cannot loop.
        if (next == TextRecordSection::kNoNumber || next <= at) return std::nullopt;
        at = next;
    }
}

bool PoiDetailTable::readDetails(uint32_t poiOffset) {
    if (texts_ == nullptr) return false;
    const std::optional<uint32_t> at = detailOffset(poiOffset);
    // Replaces the index record as the current one, so the accessors now answer for the POI's
    // details.
    return at && texts_->readRecord(*at);
}

std::optional<PoiContact> PoiDetailTable::find(uint32_t poiOffset) {
    if (!readDetails(poiOffset)) return std::nullopt;
    PoiContact contact;
    contact.phone = texts_->optionalText1();
    contact.email = texts_->optionalText2();
    contact.webpage = texts_->optionalText3();
    contact.address = texts_->optionalText6();
    contact.fax = texts_->optionalText7();
    return contact;
}

std::optional<PoiPictures> PoiDetailTable::findPictures(uint32_t poiOffset) {
    if (!readDetails(poiOffset)) return std::nullopt;
    PoiPictures pictures;
    // A detail record with neither number nor list still gives a result, with no picture and no
    // photos.
    if (texts_->number() != TextRecordSection::kNoNumber) pictures.picture = texts_->number();
    if (texts_->hasList()) pictures.photos = texts_->list();
    return pictures;
}

}  // namespace korvel

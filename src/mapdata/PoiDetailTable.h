// The details of a map's points of interest (telephone, fax, e-mail, web
// page, address, picture and photos), kept as text records of the map's
// text record section.
//
// Layout: the section starts with a chain of index records, each named
// kIndexName, whose list holds pairs (file offset of a POI record, content
// offset of its detail record) ascending by POI offset, at most kIndexPairs
// pairs a record; an index record's number is the content offset of the next
// one (absent on the last). A detail record carries the POI's name, the
// telephone as its first text, the e-mail as its second, the web page as its
// third, the address as its sixth and the fax as its seventh; its number is
// the offset of the POI's picture in the map's photo section and its list
// the offsets of the POI's photos there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class MapFile;
class TextRecordSection;

struct PoiContact {
    std::string phone;
    std::string fax;
    std::string email;
    std::string webpage;
    std::string address;
};

// Offsets from the start of the map's photo section.
struct PoiPictures {
    std::optional<uint32_t> picture;
    std::vector<uint32_t> photos;
};

class PoiDetailTable {
public:
    static constexpr std::string_view kIndexName = "POI details";
    // Keeps an index record well inside the 16 KiB a text record is read from.
    static constexpr uint32_t kIndexPairs = 1500;

    // Opens the map's text record section; a map without one has no details.
    explicit PoiDetailTable(const MapFile& map);
    ~PoiDetailTable();
    PoiDetailTable(const PoiDetailTable&) = delete;
    PoiDetailTable& operator=(const PoiDetailTable&) = delete;

    // The details of the POI whose record lies at `poiOffset`; none when the
    // POI has none or the section is damaged.
    std::optional<PoiContact> find(uint32_t poiOffset);
    // The picture and photos of the POI; none as find() answers none.
    std::optional<PoiPictures> findPictures(uint32_t poiOffset);

private:
    // The detail record's content offset from the index chain, or none.
    std::optional<uint32_t> detailOffset(uint32_t poiOffset);
    // Reads the POI's detail record; false when it has none.
    bool readDetails(uint32_t poiOffset);

    std::unique_ptr<TextRecordSection> texts_;
};

}  // namespace korvel

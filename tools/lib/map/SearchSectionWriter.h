// Encoders of a map's search data: the word dictionary with its word index
// (0x5000), the element references of the streets (0x5001), the area tree
// with its POI blocks (0x5003), the town word index of maps of several
// countries (0x500B), the two-letter place index (0x500C), the postal-code
// trie (0x5006) and the state list (0x5010). Names are referred to by the file offsets of their main
// name records, so the element section is laid out first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvel::mapwriter {

constexpr uint32_t kSearchDictionarySectionId = 0x5000;
constexpr uint32_t kElementReferenceSectionId = 0x5001;
constexpr uint32_t kAreaTableSectionId = 0x5003;
constexpr uint32_t kPostalTrieSectionId = 0x5006;
constexpr uint32_t kTownWordIndexSectionId = 0x500B;
constexpr uint32_t kTwoLetterIndexSectionId = 0x500C;
constexpr uint32_t kStateListSectionId = 0x5010;

// An area of the tree: a country, a district, a municipality or a village.
// `parent` indexes the list of areas given to the writer (-1: a root); it orders the
// areas depth first.
struct SearchAreaSpec {
    uint32_t nameRef = 0;
    int parent = -1;
    uint8_t country = 0;
    // Areas that own POI data (polygons) get a data block even when empty;
    // the others share their ancestor's.
    bool ownsData = true;
    std::map<uint16_t, std::vector<uint32_t>> pois;  // category -> POI record offsets
};

// A named place: found by each of its words, and by the first letters of
// each word in the two-letter index.
struct SearchPlaceSpec {
    std::string text;
    uint32_t nameRef = 0;
    int area = 0;
};

// A street of an area: its words lead to the area and to its elements.
struct SearchStreetSpec {
    std::string text;
    int area = 0;
    std::vector<uint32_t> elements;
};

// A state covering the subtree of one area.
struct SearchStateSpec {
    uint32_t id = 0;
    int area = 0;
    std::string name;
    std::string secondName;
};

// A postal code with the streets (one element each) whose addresses carry it.
struct SearchPostcodeSpec {
    std::string code;  // digits, letters, '/', '-', '.', '_'
    uint8_t country = 0;
    std::vector<uint32_t> streets;
};

struct SearchIndexSpec {
    std::vector<SearchAreaSpec> areas;
    std::vector<SearchPlaceSpec> places;
    std::vector<SearchStreetSpec> streets;
    std::vector<SearchStateSpec> states;
    std::vector<SearchPostcodeSpec> postcodes;
    // Adds the town word index and writes the two-letter index with a
    // country per record.
    bool multiCountry = false;
    std::string delimiters = " -()'[]\t";
    std::string ignorable;
};

struct SearchSections {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sections;
    // The file's area index (from 1) of every area given, in the given order.
    std::vector<uint32_t> areaIndex;
};

// `tokenWords` is the word table of the name tokens (empty for tokens
// without a word). False with a message for an area tree with a cycle or a
// reference outside it.
bool buildSearchSections(const std::vector<std::string>& tokenWords, uint32_t longestName, const SearchIndexSpec& spec,
                         SearchSections& out, std::string& error);

}  // namespace korvel::mapwriter

/*
 * Builds the search sections of a map from lists of areas, places, streets, states and postal
 * codes. The areas are numbered first, depth first from 1, and the sections refer to areas by
 * these numbers. The words of places and streets are then gathered in one index and sorted, and
 * the dictionary and the town word index are written from that order. The dictionary has to come
 * before the reference section, because writing it fills the list of street elements which that
 * section stores. A failure while building the postal codes leaves the earlier sections in the
 * output, so the result counts only when the answer is true.
 */
#include "map/SearchSectionWriter.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>

#include "core/text/TextFold.h"
#include "map/ByteBuffer.h"
#include "map/NameTrieWriter.h"

namespace korvel::mapwriter {
namespace {

// Set on name references in the dictionary to tell postings from street entries, so a name
// reference has to stay below this bit.
constexpr uint32_t kPostingFlag = 0x80000000u;
constexpr uint32_t kRootParent = 0xFFFFFFFFu;
// This code and the next one stand in the same streams as real values, which therefore have to be
// 3 or more wherever a code may appear.
constexpr uint32_t kListEnd = 1;
constexpr uint32_t kCountrySwitch = 2;
// Bytes of a word's first letters that key the two-letter index.
constexpr size_t kKeyBytes = 2;

struct Posting {
    uint32_t nameRef;
    uint32_t area;  // file index
    uint8_t country;
    // Country comes first so that the postings of one country lie together; buildTwoLetterIndex()
    // then names each country once per key. A set drops a posting only when all three fields
    // agree.
    bool operator<(const Posting& o) const {
        return std::tie(country, nameRef, area) < std::tie(o.country, o.nameRef, o.area);
    }
};

// A word may have postings, street elements or both. Both containers are ordered, which makes the
// written records independent of the order of the input.
struct WordEntry {
    std::set<Posting> postings;
    std::map<uint32_t, std::set<uint32_t>> streetElements;  // file area index -> element offsets
};

// The order the readers' binary searches expect: by folded text without
// ignorable characters, then by the bytes themselves.
std::string sortKey(std::string_view word, std::string_view ignorable) {
    // With '-' ignorable, "a-b" and "ab" get the same key, and the caller then orders them by
    // their own bytes. The filter looks at single bytes.
    std::string kept;
    for (char c : word)
        if (ignorable.find(c) == std::string_view::npos) kept.push_back(c);
    return foldText(kept);
}

// Spec indexes count from 0 and file indexes from 1, so each lookup by file index subtracts 1.
struct AreaTree {
    std::vector<uint32_t> fileIndex;       // spec index -> file index (from 1)
    std::vector<int> order;                // file index - 1 -> spec index
    std::vector<uint32_t> lastDescendant;  // by file index - 1
};

// Numbers the areas so that each one and its descendants form an unbroken range, from its own
// index to its last descendant. Parents {-1, 0, 0, 1} give the file indexes 1, 2, 4, 3: area 3
// comes right after its parent, area 1, whose range is 2 to 3. `tree.order` is only appended to,
// so the tree has to come in empty.
bool orderAreas(const std::vector<SearchAreaSpec>& areas, AreaTree& tree, std::string& error) {
    const size_t n = areas.size();
    std::vector<std::vector<int>> children(n);
    std::vector<int> roots;
    for (size_t i = 0; i < n; ++i) {
        const int p = areas[i].parent;
        if (p >= static_cast<int>(n) || p == static_cast<int>(i) || p < -1) {
            error = "area " + std::to_string(i) + " has a parent outside the tree";
            return false;
        }
        (p < 0 ? roots : children[static_cast<size_t>(p)]).push_back(static_cast<int>(i));
    }
    tree.fileIndex.assign(n, 0);
    tree.lastDescendant.assign(n, 0);
    // Depth first with an explicit stack: (area, next child to visit).
    for (int root : roots) {
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        tree.order.push_back(root);
        tree.fileIndex[static_cast<size_t>(root)] = static_cast<uint32_t>(tree.order.size());
        while (!stack.empty()) {
            auto& [area, next] = stack.back();
            const auto& kids = children[static_cast<size_t>(area)];
            if (next == kids.size()) {
                // All children are done, so the count of areas numbered so far is the highest
                // index in this subtree.
                tree.lastDescendant[tree.fileIndex[static_cast<size_t>(area)] - 1] =
                    static_cast<uint32_t>(tree.order.size());
                stack.pop_back();
                continue;
            }
            // `next` moves on before emplace_back(), which may reallocate the stack and invalidate
            // both references.
            const int child = kids[next++];
            tree.order.push_back(child);
            tree.fileIndex[static_cast<size_t>(child)] = static_cast<uint32_t>(tree.order.size());
            stack.emplace_back(child, 0);
        }
    }
    // Areas in a cycle can't be reached from a root, so they are missing from the order.
    if (tree.order.size() != n) {
        error = "the area tree has a cycle";
        return false;
    }
    return true;
}

// Has to pass before an area number from the spec is used as an index; negative numbers fail too.
bool areaOk(int area, const AreaTree& tree, std::string& error) {
    if (area >= 0 && static_cast<size_t>(area) < tree.fileIndex.size()) return true;
    error = "a name refers to area " + std::to_string(area) + " outside the tree";
    return false;
}

// One record of 16 bytes per area in file order (last descendant, parent, name, data offset),
// followed by the data blocks of variable length. The records are reserved first, so that each
// offset can be patched in once its block's place is known.
std::vector<uint8_t> buildAreaTable(const SearchIndexSpec& spec, const AreaTree& tree) {
    ByteBuffer out;
    out.u32(static_cast<uint32_t>(tree.order.size()));
    out.mbUint32(0);  // no triples
    out.alignTo(4);
    const uint32_t recordsAt = out.size();
    out.zeros(16 * static_cast<uint32_t>(tree.order.size()));
    for (size_t k = 0; k < tree.order.size(); ++k) {
        const SearchAreaSpec& area = spec.areas[static_cast<size_t>(tree.order[k])];
        const uint32_t at = recordsAt + 16 * static_cast<uint32_t>(k);
        out.patchU32(at, tree.lastDescendant[k]);
        out.patchU32(at + 4, area.parent < 0 ? kRootParent : tree.fileIndex[static_cast<size_t>(area.parent)]);
        out.patchU32(at + 8, area.nameRef);
        // The data offset stays 0 for an area without data. No block can lie at 0, where the area
        // count is.
        if (!area.ownsData) continue;
        out.patchU32(at + 12, out.size());
        for (const auto& [category, offsets] : area.pois) {
            std::vector<uint32_t> sorted = offsets;
            std::sort(sorted.begin(), sorted.end());
            // Built apart because its length in bytes goes before it. Offsets are stored as steps
            // in rising order: 100, 130, 110 become 100, 10, 20.
            ByteBuffer block;
            uint32_t previous = 0;
            for (uint32_t offset : sorted) {
                block.mbUint32(offset - previous);
                previous = offset;
            }
            out.mbUint32(category);
            out.mbUint32(block.size());
            out.append(block.bytes());
        }
    }
    return out.take();
}

// The records of a word table: text, then whatever `writeBody` adds. The
// record offsets are patched into the table at `tableAt`.
template <typename Body>
void writeWordRecords(ByteBuffer& out, uint32_t tableAt, const std::vector<const std::string*>& words,
                      std::map<std::string, uint32_t>& textAt, Body writeBody) {
    // Record i runs from table entry i to entry i + 1, so the caller has to reserve one entry more
    // than there are words.
    for (size_t i = 0; i < words.size(); ++i) {
        out.patchU32(tableAt + 4 * static_cast<uint32_t>(i), out.size());
        textAt.emplace(*words[i], out.size());
        out.terminatedText(*words[i]);
        writeBody(*words[i]);
    }
    out.patchU32(tableAt + 4 * static_cast<uint32_t>(words.size()), out.size());
}

// Writes the counts, a token table, a record table and the word records. The token table has room
// for the larger of the two counts: 3 words and 5 tokens store 3 and 2, while 5 words and 3 tokens
// store 5 and 0 and leave two token entries at 0.
std::vector<uint8_t> buildDictionary(const std::vector<std::string>& tokenWords, uint32_t longestName,
                                     const std::map<std::string, WordEntry>& index,
                                     const std::vector<const std::string*>& sorted, std::vector<uint32_t>& references) {
    const uint32_t w = static_cast<uint32_t>(sorted.size());
    const uint32_t tokens = std::max(w, static_cast<uint32_t>(tokenWords.size()));
    ByteBuffer out;
    out.u32(w);
    out.u32(tokens - w);
    out.u32(longestName);
    const uint32_t tokenTableAt = out.size();
    out.zeros(4 * tokens);
    const uint32_t recordTableAt = out.size();
    out.zeros(4 * (w + 1));
    std::map<std::string, uint32_t> textAt;
    writeWordRecords(out, recordTableAt, sorted, textAt, [&](const std::string& word) {
        const WordEntry& entry = index.at(word);
        // Each pair holds an area and where its elements start in `references`; they end where the
        // next pair's start. With 2 and 3 elements from position 10, the starts are 10 and 12, and
        // the closing pair is 0, 15. Area 0 can close the list because file indexes start at 1.
        for (const auto& [area, elements] : entry.streetElements) {
            out.u32(area);
            out.u32(static_cast<uint32_t>(references.size()));
            references.insert(references.end(), elements.begin(), elements.end());
        }
        out.u32(0);
        out.u32(static_cast<uint32_t>(references.size()));
        for (const Posting& p : entry.postings) {
            out.u32(p.nameRef | kPostingFlag);
            out.u32(p.area);
        }
    });
    for (size_t t = 0; t < tokenWords.size(); ++t) {
        if (tokenWords[t].empty()) continue;
        // A token that is also an indexed word, or that came before, shares the text already
        // written. Other texts are added after the last record's end mark, so they belong to no
        // record.
        auto [it, added] = textAt.emplace(tokenWords[t], out.size());
        if (added) out.terminatedText(tokenWords[t]);
        out.patchU32(tokenTableAt + 4 * static_cast<uint32_t>(t), it->second);
    }
    return out.take();
}

std::vector<uint8_t> buildTownWordIndex(const std::map<std::string, WordEntry>& index,
                                        const std::vector<const std::string*>& sorted) {
    std::vector<const std::string*> words;
    // Words found only in streets are left out; the others keep the sorted order that the
    // dictionary uses.
    for (const std::string* word : sorted)
        if (!index.at(*word).postings.empty()) words.push_back(word);
    ByteBuffer out;
    out.u32(static_cast<uint32_t>(words.size()) - 1);  // the last index; all ones when empty
    const uint32_t tableAt = out.size();
    out.zeros(4 * (static_cast<uint32_t>(words.size()) + 1));
    std::map<std::string, uint32_t> textAt;
    writeWordRecords(out, tableAt, words, textAt, [&](const std::string& word) {
        for (const Posting& p : index.at(word).postings) {
            out.u32(p.nameRef);
            // Three bytes of area and one of country make each posting eight bytes with its name
            // reference, which goes without the flag here.
            out.u24(p.area);
            out.u8(p.country);
        }
    });
    return out.take();
}

// The first letters of a folded word, never cutting a character.
std::string indexKey(std::string_view word) {
    // A folded "oslo" gives "os". A one-byte letter before a two-byte one stays alone, as 1 + 2
    // exceeds the limit. The first character is taken whole even when it is longer than the limit,
    // so a word that isn't empty after folding has a key.
    const std::string folded = foldText(word);
    size_t n = 0;
    while (n < folded.size()) {
        const uint8_t lead = static_cast<uint8_t>(folded[n]);
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : 3;
        if (n > 0 && n + length > kKeyBytes) break;
        n += length;
    }
    return folded.substr(0, std::min(n, folded.size()));
}

// Country codes go into the lists themselves for maps of several countries. Otherwise a table in
// front gives the range of area indexes for each country, and the lists hold only names and areas.
std::vector<uint8_t> buildTwoLetterIndex(const SearchIndexSpec& spec, const AreaTree& tree,
                                         const std::map<std::string, std::set<Posting>>& entries) {
    ByteBuffer out;
    out.u32(static_cast<uint32_t>(entries.size()));
    out.u8(spec.multiCountry ? 1 : 0);
    if (!spec.multiCountry) {
        std::map<uint8_t, std::pair<uint32_t, uint32_t>> ranges;
        for (size_t k = 0; k < tree.order.size(); ++k) {
            const uint8_t country = spec.areas[static_cast<size_t>(tree.order[k])].country;
            const uint32_t index = static_cast<uint32_t>(k + 1);
            auto [it, added] = ranges.try_emplace(country, index, index);
            it->second.first = std::min(it->second.first, index);
            it->second.second = std::max(it->second.second, index);
        }
        out.u8(static_cast<uint8_t>(ranges.size()));
        for (const auto& [country, range] : ranges) {
            out.u8(country);
            out.mbUint32(range.first);
            out.mbUint32(range.second);
        }
    }
    out.alignTo(4);
    const uint32_t tableAt = out.size();
    out.zeros(4 * static_cast<uint32_t>(entries.size()));
    uint32_t i = 0;
    for (const auto& [key, postings] : entries) {
        out.patchU32(tableAt + 4 * i++, out.size());
        out.terminatedText(key);
        // No country code equals -1, so the first posting writes its country without a switch
        // before it. Countries 7, 7, 9 give: 7, two postings, the switch code, 9, one posting, the
        // end code.
        int country = -1;
        for (const Posting& p : postings) {
            if (spec.multiCountry && p.country != country) {
                if (country >= 0) out.mbUint32(kCountrySwitch);
                out.u8(p.country);
                country = p.country;
            }
            out.mbUint32(p.nameRef);
            out.mbUint32(p.area);
        }
        out.mbUint32(kListEnd);
    }
    return out.take();
}

// Relies on buildSearchSections() having checked the area of each state. The two indexes span the
// state's whole subtree.
std::vector<uint8_t> buildStateList(const SearchIndexSpec& spec, const AreaTree& tree) {
    ByteBuffer out;
    out.mbUint32(static_cast<uint32_t>(spec.states.size()));
    for (const SearchStateSpec& state : spec.states) {
        const uint32_t first = tree.fileIndex[static_cast<size_t>(state.area)];
        out.mbUint32(state.id);
        out.mbUint32(spec.areas[static_cast<size_t>(state.area)].country);
        out.mbUint32(first);
        out.mbUint32(tree.lastDescendant[first - 1]);
        out.terminatedText(state.name);
        out.terminatedText(state.secondName);
    }
    return out.take();
}

// The trie's index header, then its nodes. A code's data: its country
// (maps of several countries), its first street element, then the steps down
// to the next ones (the first signed, the rest unsigned) and the value 1.
bool buildPostalTrie(const SearchIndexSpec& spec, std::vector<uint8_t>& out, std::string& error) {
    NameTrieWriter trie;
    for (const SearchPostcodeSpec& postcode : spec.postcodes) {
        std::vector<uint32_t> streets = postcode.streets;
        // Falling order keeps the steps positive, and unique() needs equal values side by side.
        // Streets 40, 100, 70 are stored as 100, 30, 30 and the closing 1.
        std::sort(streets.rbegin(), streets.rend());
        streets.erase(std::unique(streets.begin(), streets.end()), streets.end());
        // A code without streets is left out and is not an error.
        if (streets.empty()) continue;
        ByteBuffer data;
        if (spec.multiCountry) data.mbUint16(postcode.country);
        data.mbUint32(streets[0]);
        for (size_t i = 1; i < streets.size(); ++i) {
            const uint32_t step = streets[i - 1] - streets[i];
            // A step of 1 or 2 would read as one of the list codes, so neighbouring elements have
            // to lie at least 3 apart.
            if (step <= kCountrySwitch) {
                error = "postal code " + postcode.code + ": street elements too close to code";
                return false;
            }
            if (i == 1)
                data.mbInt32(static_cast<int32_t>(step));
            else
                data.mbUint32(step);
        }
        // The value after the first element is signed even when it is the end mark, so a single
        // street needs the signed form here.
        if (streets.size() == 1)
            data.mbInt32(static_cast<int32_t>(kListEnd));
        else
            data.mbUint32(kListEnd);
        if (!trie.add(postcode.code, data.take(), error)) return false;
    }
    ByteBuffer section;
    section.u32(0);  // root offset, patched below
    section.mbUint32(trie.longestName());
    section.mbUint32(0);  // no flags
    // The root is written last, so its position is known only when write() returns. The nodes go
    // into the section's own buffer, so the position counts from the section's start.
    section.patchU32(0, trie.write(section));
    out = section.take();
    return true;
}

// The starts stored in the dictionary are indexes into this array, so element i lies at byte 4 *
// i.
std::vector<uint8_t> buildReferences(const std::vector<uint32_t>& references) {
    ByteBuffer out;
    for (uint32_t r : references) out.u32(r);
    return out.take();
}

}  // namespace

bool buildSearchSections(const std::vector<std::string>& tokenWords, uint32_t longestName, const SearchIndexSpec& spec,
                         SearchSections& out, std::string& error) {
    out = SearchSections{};
    AreaTree tree;
    if (!orderAreas(spec.areas, tree, error)) return false;
    std::map<std::string, WordEntry> index;
    std::map<std::string, std::set<Posting>> keys;
    for (const SearchPlaceSpec& place : spec.places) {
        if (!areaOk(place.area, tree, error)) return false;
        // What remains is 3 up to 0x7FFFFFFF: 1 and 2 are list codes, and the top bit marks
        // postings in the dictionary.
        if (place.nameRef == 0 || (place.nameRef & kPostingFlag) != 0 || place.nameRef <= kCountrySwitch) {
            error = "place \"" + place.text + "\" has no usable name record";
            return false;
        }
        const Posting posting{place.nameRef, tree.fileIndex[static_cast<size_t>(place.area)],
                              spec.areas[static_cast<size_t>(place.area)].country};
        for (std::string_view word : splitWords(place.text, spec.delimiters)) {
            index[std::string(word)].postings.insert(posting);
            // A place is filed under the key of each of its words; two words with the same key
            // leave one posting.
            keys[indexKey(word)].insert(posting);
        }
    }
    for (const SearchStreetSpec& street : spec.streets) {
        if (!areaOk(street.area, tree, error)) return false;
        const uint32_t area = tree.fileIndex[static_cast<size_t>(street.area)];
        for (std::string_view word : splitWords(street.text, spec.delimiters))
            index[std::string(word)].streetElements[area].insert(street.elements.begin(), street.elements.end());
    }
    // Checked before any section is built, since buildStateList() uses the areas as indexes
    // without a test.
    for (const SearchStateSpec& state : spec.states)
        if (!areaOk(state.area, tree, error)) return false;

    std::vector<std::pair<std::string, const std::string*>> order;
    // The pointers refer to the keys of `index`. Map nodes don't move, and nothing is added to it
    // after this point.
    for (const auto& [word, entry] : index) order.emplace_back(sortKey(word, spec.ignorable), &word);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return std::tie(a.first, *a.second) < std::tie(b.first, *b.second); });
    std::vector<const std::string*> sorted;
    for (const auto& o : order) sorted.push_back(o.second);

    std::vector<uint32_t> references;
    out.sections.emplace_back(kSearchDictionarySectionId,
                              buildDictionary(tokenWords, longestName, index, sorted, references));
    out.sections.emplace_back(kElementReferenceSectionId, buildReferences(references));
    out.sections.emplace_back(kAreaTableSectionId, buildAreaTable(spec, tree));
    if (spec.multiCountry) out.sections.emplace_back(kTownWordIndexSectionId, buildTownWordIndex(index, sorted));
    out.sections.emplace_back(kTwoLetterIndexSectionId, buildTwoLetterIndex(spec, tree, keys));
    if (!spec.states.empty()) out.sections.emplace_back(kStateListSectionId, buildStateList(spec, tree));
    if (!spec.postcodes.empty()) {
        std::vector<uint8_t> trie;
        if (!buildPostalTrie(spec, trie, error)) return false;
        out.sections.emplace_back(kPostalTrieSectionId, std::move(trie));
    }
    // Lets the caller translate its own area numbers into those of the file.
    out.areaIndex = tree.fileIndex;
    return true;
}

}  // namespace korvel::mapwriter

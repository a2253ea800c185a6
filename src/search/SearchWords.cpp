/*
 * Splits typed text into slots and tests names against them. setText fills the slots from the
 * front and sets the count that rejects relies on; rejects uses the matched marks as scratch
 * space, so even a test changes the object.
 */
#include "search/SearchWords.h"

namespace korvel {

void SearchWords::setText(std::string_view text) {
    const auto words = splitWords(text, delimiters_, kSlots);
    for (size_t k = 0; k < kSlots; ++k) {
        Slot& slot = slots_[k];
        if (k >= words.size()) {
            slot = Slot{};
            continue;
        }
        // An unchanged word keeps its dictionary range, which need not be looked up again.
        if (slot.used && slot.text == words[k]) {
            slot.changed = false;
            continue;
        }
        slot = Slot{std::string(words[k]), true, 0, 0, 0, true, false};
    }
    count_ = static_cast<uint32_t>(words.size());
}

void SearchWords::clear() {
    slots_ = {};
    count_ = 0;
}

int SearchWords::rejects(std::string_view candidate, std::string_view ignorable) {
    if (count_ == 0) return 0;
    for (Slot& slot : slots_) slot.matched = false;
    uint32_t matched = 0;
    for (std::string_view word : splitWords(candidate, delimiters_)) {
        if (word.size() >= kLongestCandidateWord) continue;
        // The first free slot in typed order takes the word: "new new" rejects "New York", as
        // "New" serves one slot and "York" none.
        for (uint32_t k = 0; k < count_; ++k) {
            Slot& slot = slots_[k];
            if (slot.matched || comparePrefix(slot.text, word, ignorable) != 0) continue;
            slot.matched = true;
            ++matched;
            break;
        }
        if (matched == count_) break;
    }
    return matched < count_ ? 1 : 0;
}

}  // namespace korvel

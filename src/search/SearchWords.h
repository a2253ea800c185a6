// The words a user typed, kept in six slots, and the test whether a name
// holds all of them: every typed word must begin a word of its own in the
// name, compared without case and accents. The content lists filter their
// rows with it; the map search engine keeps its query words in one and adds
// the dictionary range of each word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/TextFold.h"

namespace korvel {

class SearchWords {
public:
    static constexpr size_t kSlots = 6;
    // Candidate words this long or longer are not compared.
    static constexpr size_t kLongestCandidateWord = 999;

    struct Slot {
        std::string text;
        bool used = false;
        // Cleared whenever the slot's word changes; the map search keeps the
        // word's dictionary range here.
        uint32_t count = 0, first = 0, last = 0;
        bool changed = false;
        bool matched = false;
    };

    explicit SearchWords(std::string_view delimiters = kDefaultWordDelimiters) : delimiters_(delimiters) {}
    virtual ~SearchWords() = default;

    void setDelimiters(std::string_view delimiters) { delimiters_ = delimiters; }
    const std::string& delimiters() const { return delimiters_; }
    bool isDelimiter(unsigned char c) const { return isWordDelimiter(c, delimiters_); }

    // Takes a new typed text; a slot keeps its word (changed 0) when the word
    // at its place is the same. A seventh word and what follows are ignored.
    void setText(std::string_view text);
    // Forgets every word.
    void clear();

    // 0 when the query word is a folded prefix of the candidate word, else
    // the difference of the first differing folded characters.
    static int comparePrefix(std::string_view queryWord, std::string_view candidateWord,
                             std::string_view ignorable = {}) {
        return foldedPrefixCompare(queryWord, candidateWord, ignorable);
    }
    // 1 when the candidate lacks a word for some typed word (each candidate
    // word serves one typed word); 0 when it passes or nothing is typed.
    int rejects(std::string_view candidate, std::string_view ignorable = {});

    uint32_t count() const { return count_; }
    Slot& slot(size_t i) { return slots_[i]; }
    const Slot& slot(size_t i) const { return slots_[i]; }

private:
    std::array<Slot, kSlots> slots_;
    uint32_t count_ = 0;
    std::string delimiters_;
};

}  // namespace korvel

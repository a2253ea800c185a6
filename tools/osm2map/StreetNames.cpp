#include "StreetNames.h"

#include "core/text/TextFold.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

namespace korvel::osm2map {
namespace {

// Words that say what kind of street a name is, lower case.
constexpr std::array<std::string_view, 7> kStreetWords{"strasse", "straße", "gasse", "gass", "weg", "platz", "allee"};

// Abbreviations written out in the key (the word without its dot).
struct Abbreviation {
    std::string_view shortForm;
    std::string_view full;
};
constexpr std::array kAbbreviations{Abbreviation{"str", "strasse"}, Abbreviation{"st", "sankt"},
                                    Abbreviation{"pl", "platz"}};

// German umlauts written as two letters.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kUmlauts{
    {{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}}};

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWithFolded(std::string_view word, std::string_view suffix) {
    return word.size() >= suffix.size() && asciiLower(std::string(word.substr(word.size() - suffix.size()))) == suffix;
}

// The words of a name with the separators before them (blank or hyphen).
struct Word {
    char separator = 0;  // 0 before the first word
    std::string text;
};

std::vector<Word> wordsOf(std::string_view name) {
    std::vector<Word> words;
    char separator = 0;
    for (size_t at = 0; at < name.size();) {
        const size_t end = std::min(name.find_first_of(" -", at), name.size());
        if (end > at) words.push_back({words.empty() ? char(0) : separator, std::string(name.substr(at, end - at))});
        if (end < name.size()) separator = name[end];
        at = end + 1;
    }
    return words;
}

std::string joinWords(const std::vector<Word>& words) {
    std::string text;
    for (const Word& w : words) {
        if (w.separator != 0) text.push_back(w.separator);
        text += w.text;
    }
    return text;
}

// A key word: abbreviations written out, "gasse" as "gass".
std::string keyWord(std::string word) {
    const bool dotted = !word.empty() && word.back() == '.';
    while (!word.empty() && word.back() == '.') word.pop_back();
    for (const Abbreviation& a : kAbbreviations) {
        if (word == a.shortForm || (dotted && word.ends_with(a.shortForm) && a.shortForm == "str")) {
            word = word.substr(0, word.size() - a.shortForm.size()) + std::string(a.full);
            break;
        }
    }
    if (word.ends_with("gasse")) word.pop_back();
    return word;
}

// "Oehri-Str." as "Oehri-Strasse": a word ending in "str." written out.
std::string writtenOut(std::string_view name) {
    std::vector<Word> words = wordsOf(name);
    for (Word& w : words) {
        if (w.text.size() >= 4 && endsWithFolded(w.text, "str.")) w.text = w.text.substr(0, w.text.size() - 1) + "asse";
    }
    return joinWords(words);
}

bool isStreetWord(std::string_view word) {
    const std::string lower = asciiLower(std::string(word));
    return std::find(kStreetWords.begin(), kStreetWords.end(), lower) != kStreetWords.end();
}

// "Benderer Strasse" as "Bendererstrasse"; empty when the last word is no
// street word.
std::string joined(std::string_view name) {
    std::vector<Word> words = wordsOf(name);
    if (words.size() < 2 || !isStreetWord(words.back().text)) return {};
    words[words.size() - 2].text += asciiLower(words.back().text);
    words.pop_back();
    return joinWords(words);
}

// "Bendererstrasse" as "Benderer Strasse"; empty when the last word does
// not end in a street word after a stem of three letters or more.
std::string split(std::string_view name) {
    std::vector<Word> words = wordsOf(name);
    if (words.empty()) return {};
    Word& last = words.back();
    for (std::string_view suffix : kStreetWords) {
        if (last.text.size() < suffix.size() + 3 || !endsWithFolded(last.text, suffix)) continue;
        std::string word = last.text.substr(last.text.size() - suffix.size());
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        last.text.resize(last.text.size() - suffix.size());
        words.push_back({' ', word});
        return joinWords(words);
    }
    return {};
}

// "strasse" at a word's end shortened to "str.", as addresses write it.
std::string shortened(std::string_view name) {
    std::vector<Word> words = wordsOf(name);
    bool changed = false;
    for (Word& w : words) {
        if (w.text.size() > 7 && endsWithFolded(w.text, "strasse")) {
            w.text = w.text.substr(0, w.text.size() - 4) + ".";
            changed = true;
        }
    }
    return changed ? joinWords(words) : std::string();
}

// "Hintergass" with its final e.
std::string withFinalE(std::string_view name) {
    std::vector<Word> words = wordsOf(name);
    if (words.empty() || !endsWithFolded(words.back().text, "gass")) return {};
    words.back().text += "e";
    return joinWords(words);
}

}  // namespace

std::string streetNameKey(std::string_view name) {
    // German umlauts are also written as two letters ("ae" for "ä").
    std::string text(name);
    text = replaceAll(std::move(text), "ß", "ss");
    for (const auto& [from, to] : kUmlauts) text = replaceAll(std::move(text), from, to);
    text = asciiLower(foldText(text));
    std::string key;
    for (const Word& w : wordsOf(text)) {
        for (char c : keyWord(w.text))
            if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) key.push_back(c);
    }
    return key;
}

std::vector<std::string> streetNameSpellings(std::string_view name) {
    std::set<std::string> spellings;
    const std::string full = writtenOut(name);
    for (const std::string& base : {std::string(name), full}) {
        for (std::string spelling : {base, joined(base), split(base)}) {
            if (spelling.empty()) continue;
            spellings.insert(withFinalE(spelling));
            spellings.insert(shortened(spelling));
            spellings.insert(std::move(spelling));
        }
    }
    // Umlauts as typed on keyboards without them ("Staedtle" for "Städtle").
    std::string spelt(name);
    for (const auto& [from, to] : kUmlauts) spelt = replaceAll(std::move(spelt), from, to);
    spellings.insert(spelt);
    spellings.erase(std::string());
    spellings.erase(std::string(name));
    return {spellings.begin(), spellings.end()};
}

}  // namespace korvel::osm2map

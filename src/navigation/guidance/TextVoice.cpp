/*
 * Collects the queued parts of one instruction and turns them into an English sentence. The queue
 * calls append to parts_ in the order guidance makes them, and that order becomes the word order.
 * speakPending has sentence() join the parts, with phrase() translating the instruction names,
 * then empties the queue and passes the text to the sink. A queue without a command gives no
 * sentence.
 */
#include "navigation/guidance/TextVoice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {

// Null outside 1 to 10, which tells ordinalText to fall back to digits.
const char* ordinal(int n) {
    static const char* const words[] = {"first", "second",  "third",  "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth",  "tenth"};
    return n >= 1 && n <= 10 ? words[n - 1] : nullptr;
}

// Spells 2 as "second" and writes 11 as "11th".
std::string ordinalText(int n) {
    if (const char* word = ordinal(n)) return word;
    return std::to_string(n) + "th";
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// "turn_2_left" split into its number and side; false for other shapes.
bool numbered(const std::string& name, const char* prefix, int& n, std::string& rest) {
    // For "turn_2_left" and prefix "turn_", strtol stops at the second underscore: n is 2 and rest
    // "left". "turn_next_left" has no digits, so end stays at digits and the result is false. n
    // may be overwritten even then, so it counts only on true.
    if (!startsWith(name, prefix)) return false;
    const char* digits = name.c_str() + std::char_traits<char>::length(prefix);
    char* end = nullptr;
    n = static_cast<int>(std::strtol(digits, &end, 10));
    if (end == digits || *end != '_') return false;
    rest = end + 1;
    return true;
}

}  // namespace

// Tries the most specific shapes first: whole names, then numbered ones, then prefixes with a
// side. A later step would also match some earlier names, so the order matters.
std::string TextVoice::phrase(const std::string& name) {
    static const std::pair<const char*, const char*> fixed[] = {
        {"go_straight_ahead", "go straight ahead"},
        {"go_straight_ahead_for", "continue for"},
        {"cross_roundabout", "enter the roundabout"},
        {"take_ferryboat", "take the ferry"},
        {"take_next_exit", "take the next exit"},
        {"turn_around", "turn around"},
        {"uturn_ahead", "make a U-turn"},
        {"reach_destination", "arrive at your destination"},
        {"reach_waypoint", "arrive at your waypoint"},
        {"route_calculation", "calculating the route"},
    };
    for (const auto& [key, words] : fixed)
        if (name == key) return words;
    int n = 0;
    std::string rest;
    if (numbered(name, "take_", n, rest) && rest == "exit") return "take the " + ordinalText(n) + " exit";
    // Has to come before the plain "turn_" prefix below, which would make "turn 2_left" of
    // "turn_2_left".
    if (numbered(name, "turn_", n, rest)) return "take the " + ordinalText(n) + " turn " + rest;
    // The first matching prefix wins, so "turn_next_" stands before "turn_".
    static const std::pair<const char*, const char*> sided[] = {
        {"turn_next_", "take the next turn "},
        {"turn_", "turn "},
        {"sharp_", "turn sharp "},
        {"keep_", "keep "},
        {"bear_", "bear "},
    };
    for (const auto& [prefix, words] : sided)
        if (startsWith(name, prefix)) return words + name.substr(std::char_traits<char>::length(prefix));
    return name;
}

void TextVoice::queueDistanceInstruction(int value, const std::string& unit) {
    if (value < 1) return;
    parts_.push_back({Part::Distance, std::to_string(value) + " " + unit + (value < 2 ? "" : "s")});
}

void TextVoice::distanceWords(float value, bool kilometres) {
    const int whole = static_cast<int>(value);
    const int tenths = static_cast<int>((value - static_cast<float>(whole)) * 10);
    if (whole <= 0 && tenths < 1) return;
    std::string number = std::to_string(whole);
    if (tenths >= 1) number += "." + std::to_string(tenths);
    // Exactly 1 and 0.1 take the singular unit.
    const bool singular = (whole == 1 && tenths == 0) || (whole == 0 && tenths == 1);
    const std::string unit = kilometres ? "kilometer" : "mile";
    parts_.push_back({Part::Distance, number + " " + unit + (singular ? "" : "s")});
}

std::string TextVoice::sentence() const {
    std::string out;
    // The last command's name, not its words: it tells whether a distance leads or follows and
    // which preposition a road takes.
    std::string command;
    for (const Part& part : parts_) {
        if (part.text.empty()) continue;
        switch (part.kind) {
            case Part::Command:
                out += (command.empty() ? "" : ", then ") + phrase(part.text);
                command = part.text;
                break;
            case Part::Distance:
                // Before the first command a distance opens the sentence ("In 300 meters, ");
                // after one it completes it ("continue for 2 kilometers").
                out += command.empty() ? "In " + part.text + ", " : " " + part.text;
                break;
            case Part::Road:
                // An arrival names no road.
                if (command == "reach_destination" || command == "reach_waypoint") break;
                out += (command == "go_straight_ahead_for" ? " on " : " onto ") + part.text;
                break;
            case Part::Towards:
                out += " towards " + part.text;
                break;
        }
    }
    if (command.empty()) return {};
    // toupper is defined only for unsigned char values and EOF, hence the inner cast.
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out + ".";
}

bool TextVoice::speakPending() {
    const std::string text = sentence();
    // The queue is emptied before the sink runs and also when there is no sentence, so leftover
    // parts can't slip into the next instruction.
    parts_.clear();
    if (text.empty()) return false;
    if (sink_) sink_(text);
    return true;
}

}  // namespace korvel

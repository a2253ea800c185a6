/*
 * Turns raw key codes into action codes, with configured bindings of one or several keys tried
 * before a fixed table of defaults. Bindings are parsed from text by add; mapKey then matches one
 * key per call, keeping the bindings still possible in candidates_ and the index of the last
 * matched key in position_, which is -1 outside a sequence. While a sequence is open mapKey
 * answers 0, and kFlushKey ends the wait for its remaining keys.
 */
#include "platform/KeyBindings.h"

#include <cctype>
#include <utility>

namespace korvel::platform {

namespace {

struct Action {
    const char* name;
    int32_t code;
};

constexpr Action kActions[] = {
    {"Enter", 1},      {"Up", 2},       {"Down", 3},          {"Left", 4},
    {"Right", 5},      {"VolumeUp", 6}, {"VolumeDown", 7},    {"Map", -29},
    {"Soft1", 10},     {"Soft2", 11},   {"RollUp", 12},       {"RollDown", 13},
    {"Backspace", 14}, {"Delete", 15},  {"zoomIn", 8},        {"zoomOut", 9},
    {"Ok", 16},        {"Yes", 17},     {"No", 18},           {"Cancel", 19},
    {"Close", 20},     {"Tab", 21},     {"RotateScreen", 24}, {"DayNightMap", -38},
    {"PickCall", 22},  {"EndCall", 23}, {"None", 0},          {"Discard", 27},
    {"SysMenu", 25},   {"Menu", -25},   {"Back", -27},        {"ToggleCursor", -20},
};

// Pairs of virtual key and action code: key 38 gives 2, the code of Up in kActions.
constexpr std::pair<int32_t, int32_t> kDefaultCommands[] = {
    {8, 14},  {9, 21},  {13, 1},   {27, 19},  {37, 4},   {38, 2},   {39, 5},  {40, 3},
    {91, 25}, {92, 16}, {112, 10}, {113, 11}, {114, 22}, {115, 23}, {117, 8}, {118, 9},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// One hexadecimal code ("0x25" or "25"); false for anything else.
bool parseCode(std::string_view text, int32_t& code) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    code = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        code = code * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return true;
}

}  // namespace

int32_t KeyBindings::actionCode(std::string_view name) {
    for (const Action& action : kActions) {
        if (equalsIgnoringCase(action.name, name)) {
            return action.code;
        }
    }
    return 0;
}

int32_t KeyBindings::defaultCommand(int32_t virtualKey) {
    for (const auto& [key, command] : kDefaultCommands) {
        if (key == virtualKey) {
            return command;
        }
    }
    return 0;
}

// Parses hexadecimal codes separated by commas: "0x25,26" gives 37 and 38. A malformed code adds
// no binding and answers false, while an unknown action name is stored with code 0. Text after the
// first kMaxCodes codes is ignored.
bool KeyBindings::add(std::string_view actionName, std::string_view value) {
    KeyBinding binding;
    binding.name = std::string(actionName);
    binding.action = actionCode(actionName);
    std::string code;
    for (size_t i = 0; i <= value.size() && binding.codes.size() < kMaxCodes; ++i) {
        const bool end = i == value.size();
        if (!end && value[i] == ' ') {
            continue;
        }
        if (!end && value[i] != ',') {
            code += value[i];
            continue;
        }
        int32_t parsed = 0;
        // A code before a comma needs at least three characters, so "25,26" is refused; only the
        // last may be shorter. The limit of four keeps the value within 0xFFFF.
        const bool sized = code.size() <= 4 && (end || code.size() >= 3);
        if (!sized || !parseCode(code, parsed)) {
            return false;
        }
        binding.codes.push_back(parsed);
        code.clear();
    }
    bindings_.push_back(std::move(binding));
    return true;
}

void KeyBindings::clear() {
    bindings_.clear();
    dropSequence();
    pending_ = false;
}

void KeyBindings::dropSequence() {
    candidates_.clear();
    position_ = -1;
}

int32_t KeyBindings::mapKey(int32_t rawKey) {
    if (rawKey == kFlushKey) {
        // The open sequence was not finished, so its latest key falls back to its default: 37
        // followed by a flush gives 4.
        const int32_t command = pending_ ? defaultCommand(lastRawKey_) : 0;
        pending_ = false;
        dropSequence();
        return command;
    }
    lastRawKey_ = rawKey;
    if (position_ < 0) {
        for (size_t i = 0; i < bindings_.size(); ++i) {
            if (!bindings_[i].codes.empty() && bindings_[i].codes[0] == rawKey) {
                // A binding of one key wins at once, even over longer ones added earlier that
                // start with the same key. Those may already be in candidates_, hence the drop.
                if (bindings_[i].codes.size() < 2) {
                    dropSequence();
                    return bindings_[i].action;
                }
                candidates_.push_back(i);
            }
        }
        position_ = candidates_.empty() ? -1 : 0;
    } else {
        ++position_;
        std::vector<size_t> kept;
        for (size_t i : candidates_) {
            const KeyBinding& binding = bindings_[i];
            // For the codes 37, 38 the second key is compared at position_ 1, and a match
            // completes the sequence because its size is 1 + 1.
            if (size_t(position_) < binding.codes.size() && binding.codes[size_t(position_)] == rawKey) {
                if (binding.codes.size() == size_t(position_) + 1) {
                    pending_ = false;
                    dropSequence();
                    return binding.action;
                }
                kept.push_back(i);
            }
        }
        candidates_ = std::move(kept);
        if (candidates_.empty()) {
            dropSequence();
        }
    }
    // A key that breaks a sequence arrives here with position_ at -1 and gets its own default; the
    // keys before it yield no command.
    pending_ = position_ >= 0;
    return pending_ ? 0 : defaultCommand(rawKey);
}

}  // namespace korvel::platform

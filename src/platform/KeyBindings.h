// The device's key bindings: "Key.<action>" entries of the device profile,
// each one to four virtual key codes that, pressed in sequence, give the
// action's key command. Keys without a binding get the default commands of
// the arrow, enter, escape, tab, back and function keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::platform {

struct KeyBinding {
    int32_t action = 0;
    std::vector<int32_t> codes;
    std::string name;
};

class KeyBindings {
public:
    static constexpr size_t kMaxCodes = 4;
    // The raw key that ends a pending sequence.
    static constexpr int32_t kFlushKey = -1;

    // Adds a binding from an entry's action name and value ("0x25" or
    // "0xC1,0xC2": hexadecimal codes, each but the last 3 or 4 characters,
    // none longer, spaces ignored, at most four read). A name outside the
    // action table gives action 0. False, adding nothing, for a malformed value.
    bool add(std::string_view actionName, std::string_view value);
    void clear();
    const std::vector<KeyBinding>& bindings() const { return bindings_; }

    // The key command of a raw key: a binding that completes gives its
    // action; a sequence still open gives 0 and waits; anything else gives
    // the default command. kFlushKey ends an open sequence with the default
    // command of its last key.
    int32_t mapKey(int32_t rawKey);

    // The key command an action name stands for (letter case ignored); 0 for
    // a name outside the table.
    static int32_t actionCode(std::string_view name);
    // The command of a virtual key without a binding; 0 for most keys.
    static int32_t defaultCommand(int32_t virtualKey);

private:
    void dropSequence();

    std::vector<KeyBinding> bindings_;
    // Indices of the bindings that still match the open sequence.
    std::vector<size_t> candidates_;
    int position_ = -1;
    int32_t lastRawKey_ = 0;
    bool pending_ = false;
};

}  // namespace korvel::platform

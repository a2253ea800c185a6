// The voice configuration of a voice archive ("configV3" or "config", root
// "KVVoice"): its recorded prompts, the instruction sets that say how an
// instruction is put together, and which unit words come before the number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/containers/PrimeHashMap.h"
#include "voice/InstructionPart.h"

namespace korvel {

class VoiceConfig {
public:
    // Attribute values of a prompt are cut to this many characters.
    static constexpr size_t kValueLength = 49;

    struct Prompt {
        std::string code;       // archive entries joined by '+'
        int32_t ttsIndex = -1;  // text of language table 6 for speech
        // The text of language table 6 a prompt stands for, whichever the
        // voice's kind (a recorded voice's prompts too, where given): the
        // words written down for what the voice says.
        int32_t textIndex = -1;
    };

    VoiceConfig();

    // Empties the tables, then reads `xml`. A synthesized voice enters only
    // prompts that carry a "tts" text. Anything malformed ends the reading
    // and keeps what was read before it.
    void parse(std::string_view xml, bool synthesized);
    void clear();

    const Prompt* prompt(std::string_view name) const { return prompts_.find(name); }
    InstructionPart* set(std::string_view name);
    // 0 when the unit is said before the number, 1 after; null when unknown.
    const uint32_t* unit(std::string_view name) const { return units_.find(name); }
    // The configuration's texts run from right to left.
    bool rightToLeft() const { return rightToLeft_; }

private:
    class Reader;

    void addSet(const std::string& names, std::unique_ptr<InstructionPart> chain);

    PrimeHashMap<Prompt> prompts_;
    PrimeHashMap<std::unique_ptr<InstructionPart>> templates_;
    PrimeHashMap<uint32_t> units_;
    bool synthesized_ = false;
    bool rightToLeft_ = false;
};

}  // namespace korvel

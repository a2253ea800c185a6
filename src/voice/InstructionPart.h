// One part of an instruction set: what the voice says for a command, a
// distance, a road name or a direction, with the prompts said around it and
// the pauses of synthesized speech. A set is a chain of parts owned by its
// first part.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korvel {

struct InstructionPart {
    enum Kind : uint8_t {
        Command = 1,
        Distance = 2,
        Unit = 3,
        RoadName = 4,
        Direction = 5,
        DirectionName = 6,
    };

    uint8_t kind = Command;
    std::string text;
    std::optional<std::string> prefix;
    std::optional<std::string> suffix;
    std::string unit;
    uint8_t unitFirst = 0;
    std::unique_ptr<InstructionPart> next;
    uint8_t pending = 0;
    int32_t pauseAfter = 0;
    int32_t prefixPause = 0;
    int32_t suffixPause = 0;
    int32_t distancePause = 0;

    InstructionPart() = default;
    explicit InstructionPart(uint8_t partKind) : kind(partKind) {}
    // Frees the chain behind this part without recursion.
    ~InstructionPart();
    InstructionPart(const InstructionPart&) = delete;
    InstructionPart& operator=(const InstructionPart&) = delete;

    // A copy of the chain starting here; the copy shares nothing.
    std::unique_ptr<InstructionPart> copyChain() const;
};

}  // namespace korvel

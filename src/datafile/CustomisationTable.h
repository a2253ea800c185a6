// The edition's customisation table (the ".chc" file beside the program):
// numbered values fixed before anything else runs, such as the application
// name (entry 3). Loaded once at start-up, read-only afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class CustomisationTable {
public:
    enum EntryType : uint32_t { TypeNone = 0, TypeNumber = 2, TypeText = 3 };
    static constexpr std::size_t kTextCapacity = 64;  // 63 characters and the terminator
    static constexpr const char* kMissingText = "????";

    struct Slot {
        uint32_t type = TypeNone;
        uint32_t present = 0;
        uint32_t number = 0;
        std::string text;  // at most kTextCapacity - 1 bytes
    };

    CustomisationTable();

    // Keeps the base name; the file is the base name followed by ".chc".
    const std::string& setCustomBaseName(std::string_view baseName);
    // True when the file was read and its format mark is not 1. A malformed
    // file (an entry running past the end) is refused; lastError() says why.
    bool loadCustomisation();
    // The slot of an id and the bounds of its range (first id, one past the
    // last); null for an id outside the ranges.
    const Slot* getCustomEntry(uint32_t id, uint32_t* first = nullptr, uint32_t* end = nullptr) const;
    // The text of a present, non-empty text entry, else "????".
    std::string getCustomText(uint32_t id) const;
    bool getCustomString(uint32_t id, std::string& destination) const;
    bool getCustomNumber(uint32_t id, uint32_t& number) const;
    void clearCustomisation();

    const std::string& lastError() const { return error_; }

private:
    Slot* slotFor(uint32_t id, uint32_t* first, uint32_t* end);
    bool parse(const std::vector<uint8_t>& bytes);
    bool fail(const std::string& message);

    std::string baseName_;
    std::vector<Slot> slots_;
    std::string error_;
};

}  // namespace korvel

// The texts of the current interface language: seven numbered tables read
// from the binary table format, plus additional texts with explicit numbers
// loaded from Base64. A text that is not there reads as "?????".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel {

class File;

class LanguageTable {
public:
    static constexpr uint32_t kFormatTag = 206;
    static constexpr int kTableCount = 7;
    static constexpr const char* kMissingText = "?????";
    // Larger tables are refused before anything is read.
    static constexpr uint64_t kMaxTableSize = 16 * 1024 * 1024;

    // One table: the file's version and tag, and text i at offset entries[i]
    // of the table's bytes.
    struct Table {
        uint32_t count = 0;  // n, the number of offsets (n - 1 texts)
        uint32_t version = 0;
        uint32_t tag = 0;
        int32_t base = -1;
        std::vector<uint8_t> data;
        std::vector<uint32_t> entries;
        // Table 7 holds copies of configuration texts instead of entries.
        std::vector<std::string> texts;
    };

    LanguageTable();

    // Text number k of a table is entry k + numberBase(table).
    static int32_t numberBase(int table);

    // The process-wide tables of the interface language.
    static LanguageTable& global();

    // Reads one table file (tables 1 to 6). False for another table number,
    // no bytes, a tag other than 206 or a malformed table, which is left empty.
    bool loadTable(std::string_view bytes, int table);
    // Reads `size` bytes from the stream's current position (a file or an
    // archive entry) and loads them as above.
    bool loadTable(File& stream, uint64_t size, int table);
    bool loadBase64(std::string_view text);
    // Forgets the texts loaded from Base64 (a language the user declined).
    void clearAdditional() { additional_.clear(); }

    // Never null; valid until the next clear or load of that table.
    const char* getString(int number, int table) const;

    void clear();

    const Table& table(int number) const { return tables_[number - 1]; }
    // Why the last load of a table or of additional texts was refused.
    const std::string& lastError() const { return lastError_; }

    int language() const { return language_; }
    void setLanguage(int language) { language_ = language; }

    // Reads one table in the binary table format into `table` (left empty
    // when the bytes are malformed).
    bool readTable(std::string_view bytes, Table& table);

private:
    bool fail(std::string message);

    Table tables_[kTableCount];
    std::unordered_map<uint32_t, std::string> additional_;
    int language_ = 0;
    std::string lastError_;
};

// A text of the global language tables.
const char* getString(int number, int table);

// The same, empty when the tables lack it.
std::string presentString(int number, int table);

}  // namespace korvel

// The device's registry on this machine: typed values under keys, one file
// per key in the registry folder. Key and value names are compared without
// letter case ("\Software\Korvel" and "software\korvel" are one key); a
// value keeps its type and its bytes exactly as written (an 8-bit text stays
// 8-bit, without terminator). A write replaces the key's file whole through
// a temporary file and a rename, under a lock that other processes share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::platform {

class RegistryStore {
public:
    enum Type : uint32_t { kString = 1, kBinary = 3, kNumber = 4 };
    struct Value {
        Type type = kString;
        std::string bytes;
    };
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr size_t kMaxValueBytes = 64 * 1024;

    // The store in the device's registry folder.
    RegistryStore();
    explicit RegistryStore(std::string folder) : folder_(std::move(folder)) {}

    bool keyExists(std::string_view key) const;
    // The value, none when the key or the value is missing or the key's
    // file is damaged (lastError says so).
    std::optional<Value> read(std::string_view key, std::string_view name) const;
    // Creates the key when needed; false with lastError when it cannot be
    // written (a damaged file is left as it is).
    bool write(std::string_view key, std::string_view name, const Value& value);

    // A string value's raw bytes; none for a value of another type.
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;
    // A 32-bit number (4 bytes, little-endian); none otherwise.
    std::optional<uint32_t> readNumber(std::string_view key, std::string_view name) const;
    bool writeNumber(std::string_view key, std::string_view name, uint32_t number);

    // The names of a key's values in the order written; empty for a missing
    // or damaged key.
    std::vector<std::string> valueNames(std::string_view key) const;
    // Deletes one value; false when the key or the value is missing or the
    // key cannot be written.
    bool removeValue(std::string_view key, std::string_view name);
    // Deletes a key with its subkeys; false when neither exists.
    bool removeKey(std::string_view key);

    const std::string& lastError() const { return lastError_; }
    const std::string& folder() const { return folder_; }

private:
    struct Entry {
        std::string name;
        Value value;
    };
    std::string fileOf(std::string_view key) const;
    // Reads the key's entries; false when the file is damaged.
    bool readEntries(const std::string& path, std::vector<Entry>& entries) const;
    bool writeEntries(const std::string& path, const std::vector<Entry>& entries);

    std::string folder_;
    mutable std::string lastError_;
};

}  // namespace korvel::platform

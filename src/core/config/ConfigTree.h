// The OEM configuration "navigation.oe": an XML document of named entries,
// each a dictionary, an array or a string, nested freely, read into a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers/ChainedHashMap.h"

namespace korvel {

class XmlCharSource;
struct ConfigValue;

// Dictionaries start with 53 buckets; a key added twice is found as its newest value.
using ConfigDict = StringMap<ConfigValue>;
using ConfigArray = std::vector<ConfigValue>;

struct ConfigValue {
    enum Type : uint8_t { kDict = 1, kArray = 2, kString = 3 };

    Type type = kString;
    std::unique_ptr<ConfigDict> dict;
    std::unique_ptr<ConfigArray> array;
    std::string text;

    static ConfigValue makeDict();
    static ConfigValue makeArray();
    static ConfigValue makeString(std::string text);

    bool isDict() const { return type == kDict && dict != nullptr; }
    bool isArray() const { return type == kArray && array != nullptr; }
    bool isString() const { return type == kString; }
    // The value under a key of a dictionary; null for a missing key or another type.
    const ConfigValue* get(std::string_view key) const;
    // The text under a key when it is a string, else null.
    const std::string* getString(std::string_view key) const;
};

class ConfigTree {
public:
    static constexpr const char* kFileName = "navigation.oe";
    // Larger files are not configurations and are not read.
    static constexpr uint64_t kMaxFileSize = 4 * 1024 * 1024;

    ConfigTree();
    ~ConfigTree();
    ConfigTree(const ConfigTree&) = delete;
    ConfigTree& operator=(const ConfigTree&) = delete;

    // True when the whole file parsed; what parsed before an error stays.
    bool loadFile(std::string_view path);
    bool parse(XmlCharSource& source);
    // A top-level entry, or null.
    const ConfigValue* find(std::string_view name) const;
    void free();
    const ConfigDict& entries() const { return *entries_; }
    const std::string& lastError() const { return lastError_; }

private:
    std::unique_ptr<ConfigDict> entries_;
    std::string lastError_;
};

}  // namespace korvel

// Local paths and file names built from what a web answer lists: a listed
// path must start with "%r" and stay inside the data folder, and a name that
// goes into a file name pattern is reduced to a safe base name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The listed path with its leading "%r" replaced by the data folder; none
// when it does not start with "%r", when "%r" is followed by anything but
// "/", or when a component is "..". Empty and "." components are dropped; a
// trailing "/" is kept.
std::optional<std::string> resolveListedPath(std::string_view listed, std::string_view dataFolder);

struct UpdateEntry;
enum class UpdateKind : uint32_t;

// The folder of the data folder that downloads of the kind belong in
// ("voices", "maps", "alerts_db"); empty for the program's own files, which
// may be anywhere inside it.
std::string_view kindFolder(UpdateKind kind);

// Sets the entry's local path and name from a listed path; false (entry
// unchanged) when the path does not resolve inside the data folder, or,
// for a kind with a folder of its own, names anything but a plain file
// right in that folder.
bool placeListedEntry(UpdateEntry& entry, std::string_view listed, std::string_view dataFolder);

// The text after the last "/" (all of it without one).
std::string lastPathComponent(std::string_view path);
// The path up to and including its last "/" ("" without one).
std::string parentFolder(std::string_view path);

// Letters, digits, "-", "_" and "." kept, anything else "_", and a leading
// "." made "_": the result never names a folder or leaves one.
std::string safeBaseName(std::string_view text);

}  // namespace korvel

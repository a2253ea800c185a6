/*
 * Turns listed paths into local ones and breaks paths and names into parts, working on text alone
 * without touching the disk. placeListedEntry joins the pieces: it resolves the path, takes the
 * last component as the name, and for kinds with their own folder compares the result with the
 * path expected there.
 */
#include "content/ListedPath.h"

#include "content/UpdateEntry.h"
#include "core/io/PlainFileName.h"

#include <cctype>

namespace korvel {

// With data folder "/card/", "%r/maps//./a.map" gives "/card/maps/a.map", a bare "%r" gives
// "/card" and "%r/" gives "/card/". "%root/a" is refused, since "/" must follow the "%r".
std::optional<std::string> resolveListedPath(std::string_view listed, std::string_view dataFolder) {
    constexpr std::string_view kRoot = "%r";
    if (listed.substr(0, kRoot.size()) != kRoot) {
        return std::nullopt;
    }
    std::string_view rest = listed.substr(kRoot.size());
    if (!rest.empty() && rest.front() != '/') {
        return std::nullopt;
    }
    std::string path(dataFolder);
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        const std::string_view component = rest.substr(start, end - start);
        if (component == "..") {
            return std::nullopt;
        }
        if (!component.empty() && component != ".") {
            path += '/';
            path += component;
        }
        start = end + 1;
    }
    if (!rest.empty() && rest.back() == '/') {
        path += '/';
    }
    return path;
}

std::string_view kindFolder(UpdateKind kind) {
    switch (kind) {
        case UpdateKind::Voice:
            return "voices";
        case UpdateKind::Map:
            return "maps";
        case UpdateKind::AlertList:
            return "alerts_db";
        case UpdateKind::File:
            break;
    }
    return {};
}

bool placeListedEntry(UpdateEntry& entry, std::string_view listed, std::string_view dataFolder) {
    std::optional<std::string> path = resolveListedPath(listed, dataFolder);
    if (!path) {
        return false;
    }
    std::string name = lastPathComponent(*path);
    if (const std::string_view folder = kindFolder(entry.kind); !folder.empty()) {
        // A voice listed as "%r/maps/EVIL.map" would land among the maps.
        const std::optional<std::string> home = resolveListedPath("%r/" + std::string(folder) + "/", dataFolder);
        // Comparing the whole path also refuses subfolders: "%r/voices/x/a.zip" has the name
        // "a.zip" but differs from home plus name.
        if (!home || !isPlainFileName(name) || *path != *home + name) {
            return false;
        }
    }
    // Both fields are set only after the last refusal, which keeps a refused entry unchanged.
    entry.localPath = std::move(*path);
    entry.name = std::move(name);
    return true;
}

std::string lastPathComponent(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parentFolder(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string safeBaseName(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (char c : text) {
        // isalnum is undefined for negative values, which a plain char holds for non-ASCII bytes
        // where it is signed.
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        name += kept ? c : '_';
    }
    // Empty text becomes "_" and ".." becomes "_..", so the result is never empty, "." or "..".
    if (name.empty() || name.front() == '.') {
        name.insert(name.begin(), '_');
    }
    return name;
}

}  // namespace korvel

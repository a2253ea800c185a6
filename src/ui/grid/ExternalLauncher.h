// Starts the external programs and documents that a launcher menu offers.
// A name becomes a path only when it cannot leave its folder, and the
// folder only counts when its real path lies in the folder that holds it
// (the card's data): links out of the card are refused. A program runs only
// when its name is on the allow-list, and everything starts without a
// shell: programs directly, documents through "xdg-open".
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ExternalLauncher {
public:
    // Paths are cut at this many bytes by the menus; longer ones are refused.
    static constexpr size_t kMaxPath = 260;
    enum class Kind { None, Program, Document };

    ExternalLauncher(std::string folder, std::vector<std::string> allowed);

    // A plain file name: not empty, no separator, no control character,
    // not "." or "..".
    static bool safeName(std::string_view name);
    // "<folder>/<name>", or "" for an unsafe name, an empty folder or a
    // path of kMaxPath bytes or more.
    static std::string buildPath(std::string_view folder, std::string_view name);

    // What launching the named file would do: a program for an executable
    // regular file on the allow-list, a document for another regular file,
    // none for anything else (unsafe, missing, outside the folder).
    Kind classify(std::string_view name) const;
    // The checked path of an allow-listed program of the folder, to hand to
    // a runner that waits for it; "" for anything else.
    std::string programPath(std::string_view name) const;
    // Starts the named file; the child's id, or -1 when nothing started.
    // The child is reaped in the background.
    pid_t launch(std::string_view name) const;

    const std::string& folder() const { return folder_; }

private:
    // A name resolved once: what it is and the canonical path inside the
    // folder that launching starts, so that what was checked is what runs.
    struct Target {
        Kind kind = Kind::None;
        std::string path;
    };
    Target resolve(std::string_view name) const;

    std::string folder_;
    std::vector<std::string> allowed_;
};

}  // namespace korvel

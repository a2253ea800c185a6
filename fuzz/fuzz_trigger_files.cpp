// Arbitrary bytes as the names of the files in a card's folder, one a line:
// the trigger watcher keeps the "*.trg" files among them and nothing else.
#include "FuzzScratch.h"
#include "platform/RecursiveLock.h"
#include "platform/TrgWatcher.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fs::path(KORVEL_FUZZ_SCRATCH_DIR) / ("card." + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // At most eight names, each a single name in the folder: every byte that
    // could not be in a file name becomes '_'.
    for (int made = 0; made < 8 && !text.empty(); ++made) {
        const size_t end = text.find('\n');
        std::string name(text.substr(0, std::min<size_t>(end, 64)));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        for (char& c : name) {
            if (c == '/' || c == '\0') c = '_';
        }
        if (name.empty() || name == "." || name == "..") continue;
        std::ofstream(folder / name) << name;
    }
    korvel::platform::RecursiveLock lock;
    korvel::platform::TrgWatcher watcher(lock);
    watcher.addFolder(folder.string());
    watcher.scan();
    watcher.load();
    for (const std::string& trigger : watcher.triggers()) {
        std::string ending = trigger.substr(trigger.size() - std::min<size_t>(trigger.size(), 4));
        for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending != ".trg" || fs::path(trigger).parent_path() != folder) __builtin_trap();
    }
    fs::remove_all(folder, ignored);
    return 0;
}

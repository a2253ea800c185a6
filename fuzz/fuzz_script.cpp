// Arbitrary bytes as a script of screen commands (korvel --script): the lines
// are read and run against an empty headless screen until the script ends,
// fails or waits. Lines that write pictures ("shot") are left out: their
// file name is the script writer's to choose.
#include "FuzzScratch.h"
#include "fakes/FakeHosts.h"
#include "main/ScreenDriver.h"
#include "main/ScriptRunner.h"
#include "ui/MemoryDialogStack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace korvel;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The screens run without the program: the hosts' fakes answer for it.
    static test::FakeHosts hosts;
    static MemoryDialogStack screen(hosts.stack, 320, 240);
    static std::FILE* out = std::fopen("/dev/null", "w");
    std::string script;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::vector<std::string> words;
        if (splitScriptLine(line, words) && !words.empty() && words[0] == "shot") continue;
        script += line + '\n';
    }
    const char* path = fuzz::scratchPath("fuzz_script", ".txt");
    if (out == nullptr || !fuzz::writeScratch(path, reinterpret_cast<const uint8_t*>(script.data()), script.size())) {
        return 0;
    }
    ScriptRunner runner;
    std::string error;
    if (!runner.load(path, error)) return 0;
    ScreenDriver driver(screen, hosts.menu);
    runner.step(driver, out);
    runner.pause();
    return 0;
}

#include "main/ProgramOptions.h"

#include <cstdio>
#include <string_view>

namespace korvel {

namespace {

constexpr int kMaxSide = 4096;

bool parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

bool parseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--headless") {
            options.headless = true;
        } else if (option == "--demo") {
            options.demo = true;
        } else if (hasValue && option == "--card") {
            options.card = argv[++i];
        } else if (hasValue && option == "--script") {
            options.script = argv[++i];
        } else if (hasValue && option == "--gps") {
            options.gpsFile = argv[++i];
        } else if (hasValue && option == "--wav") {
            options.wavFile = argv[++i];
        } else if (hasValue && option == "--prompts") {
            options.promptLog = argv[++i];
        } else if (hasValue && option == "--size") {
            if (!parseSize(argv[++i], options.width, options.height)) {
                error = std::string("bad size ") + argv[i] + " (WIDTHxHEIGHT, 1 to 4096 each)";
                return false;
            }
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    if (options.demo && !options.gpsFile.empty()) {
        error = "--gps and --demo both choose the position source; give one";
        return false;
    }
    if (!options.wavFile.empty() && !options.headless) {
        error = "--wav needs --headless (in a window the voice is heard)";
        return false;
    }
    return true;
}

}  // namespace korvel

#include "main/ProgramOptions.h"

#include <cstdio>
#include <filesystem>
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

const char* const kProgramUsage =
    "usage: korvel [--card DIR] [--size WxH] [--headless] [--script FILE] [--gps FILE | --demo] [--wav FILE] "
    "[--prompts FILE]\n"
    "  --card DIR       the storage card: the installed data is DIR/<application name>\n"
    "                   (default: the demo card of the build)\n"
    "  --size WxH       the screen in pixels, 1 to 4096 each (default 800x480)\n"
    "  --headless       no window and no sound device (SDL's offscreen and dummy drivers)\n"
    "  --script FILE    runs the taps, keys and checks of a script, then ends\n"
    "  --gps FILE       the position source is an NMEA recording or a track log\n"
    "  --demo           the position source is the card's demo drive\n"
    "  --wav FILE       headless: what the voice says is written to this WAVE file\n"
    "  --prompts FILE   every spoken instruction as a line: say METRES m \"SENTENCE\"\n"
    "  --help, -h       prints this text\n"
    "KORVEL_ROOT=DIR places every device folder (cards/, registry/, spool/, run/) below DIR.\n";

bool parseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        } else if (option == "--headless") {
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
    // A folder or a missing file would leave the program running without
    // the position source it was asked for.
    if (!options.gpsFile.empty()) {
        std::error_code ignored;
        const std::filesystem::file_type kind = std::filesystem::status(options.gpsFile, ignored).type();
        if (kind == std::filesystem::file_type::directory || kind == std::filesystem::file_type::not_found) {
            error = "--gps " + options.gpsFile +
                    (kind == std::filesystem::file_type::directory ? ": a folder, not a recording" : ": no such file");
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

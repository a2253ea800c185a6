#include "main/ProgramOptions.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace korvel {

namespace {

constexpr int kMaxSide = 4096;
// How much of a recording is looked at for a sentence.
constexpr size_t kRecordingHead = 64 * 1024;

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

// What the value of an option that takes one is, for the message when it
// is missing; null for the other options.
const char* valueOf(std::string_view option) {
    static constexpr std::pair<std::string_view, const char*> kValues[] = {
        {"--card", "a folder"}, {"--script", "a file"},  {"--gps", "a file"},
        {"--wav", "a file"},    {"--prompts", "a file"}, {"--size", "WIDTHxHEIGHT"}};
    for (const auto& [name, value] : kValues) {
        if (name == option) return value;
    }
    return nullptr;
}

// An NMEA sentence: "$", the talker and sentence letters, a comma.
bool startsSentence(std::string_view line) {
    size_t letters = 1;
    while (letters < line.size() && std::isalnum(static_cast<unsigned char>(line[letters]))) ++letters;
    return line.starts_with('$') && letters >= 4 && letters < line.size() && line[letters] == ',';
}

// Why a path given to --gps is no recording, or empty. A track log (by its
// name) is read by its player; a named pipe is read as it is written; a
// regular file must hold an NMEA sentence near its start.
std::string recordingFault(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::file_type kind = std::filesystem::status(path, ignored).type();
    if (kind == std::filesystem::file_type::not_found) return "no such file";
    if (kind == std::filesystem::file_type::directory) return "a folder, not a recording";
    const std::string name = std::filesystem::path(path).filename().string();
    if (kind != std::filesystem::file_type::regular || name.find(".ntf") != std::string::npos ||
        name.find(".ngl") != std::string::npos) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    std::string head(kRecordingHead, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    std::istringstream lines(head);
    for (std::string line; std::getline(lines, line);) {
        if (startsSentence(line)) return {};
    }
    return "no NMEA sentence in its first " + std::to_string(kRecordingHead / 1024) + " KB, not a recording";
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
        if (const char* value = valueOf(option); value != nullptr && i + 1 >= argc) {
            error = std::string(option) + " needs " + value;
            return false;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--demo") {
            options.demo = true;
        } else if (option == "--card") {
            options.card = argv[++i];
        } else if (option == "--script") {
            options.script = argv[++i];
        } else if (option == "--gps") {
            options.gpsFile = argv[++i];
        } else if (option == "--wav") {
            options.wavFile = argv[++i];
        } else if (option == "--prompts") {
            options.promptLog = argv[++i];
        } else if (option == "--size") {
            if (!parseSize(argv[++i], options.width, options.height)) {
                error = std::string("bad size ") + argv[i] + " (WIDTHxHEIGHT, 1 to 4096 each)";
                return false;
            }
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    // A folder, a missing file or a file of something else would leave the
    // program running without the position source it was asked for.
    if (!options.gpsFile.empty()) {
        if (const std::string fault = recordingFault(options.gpsFile); !fault.empty()) {
            error = "--gps " + options.gpsFile + ": " + fault;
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

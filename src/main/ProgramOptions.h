// The command line of the program.
#pragma once

#include <string>

namespace korvel {

struct ProgramOptions {
    // The storage card holding the installed data in DIR/<application name>.
    std::string card;
    int width = 800;
    int height = 480;
    bool headless = false;
    std::string script;
    // An NMEA recording as the position source, or the demo drive.
    std::string gpsFile;
    bool demo = false;
    // Headless: what the voice says goes into this WAVE file.
    std::string wavFile;
    // Every spoken instruction as a line `say METRES m "SENTENCE"`.
    std::string promptLog;
    // "--help" or "-h": the usage is printed and nothing runs.
    bool help = false;
};

// The program's command line, as "--help" prints it and a wrong one shows.
extern const char* const kProgramUsage;

// False with the reason for a command line it cannot read.
bool parseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string& error);

}  // namespace korvel

// A GPS receiver on a serial port for the program's script runs: a
// pseudo-terminal whose device is offered to the program as a GPS port
// (KORVEL_GPS_PORTS) and which plays an NMEA recording over and over while
// the program runs.
//
// Usage: korvel_scripted_gps PROFILE RECORDING.nmea -- PROGRAM ARGS...
// (PROFILE, the device profile the web services change, is not used.)
#include "support/PseudoTerminal.h"
#include "support/ScriptedService.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

constexpr const char* kUsage = "usage: korvel_scripted_gps PROFILE RECORDING.nmea -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    if (argc < 5 || std::string(argv[3]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    std::string recording = korvel::test::readFile(argv[2]);
    korvel::test::PseudoTerminal terminal;
    if (recording.empty() || !terminal.isOpen()) {
        std::cerr << "no recording in " << argv[2] << " or no pseudo-terminal\n";
        return 2;
    }
    setenv("KORVEL_GPS_PORTS", terminal.path().c_str(), 1);
    korvel::test::ReceiverPlayer player(terminal, std::move(recording));
    return korvel::test::runProgram(std::vector<char*>(argv + 4, argv + argc));
}

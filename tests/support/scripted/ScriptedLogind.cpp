// The system's logind for the program's script runs: a bus of the run's
// own on which a stand-in owns logind's name, offered to the program as its
// system bus while it runs, so that no run reaches the machine's real
// logind. Every suspend asked for is written to stderr as
// "logind: Suspend interactive=0|1". With "absent" the program's system bus
// is a socket nobody listens on, as on a machine without one.
//
// Usage: korvel_scripted_logind PROFILE FOLDER [absent] -- PROGRAM ARGS...
// (PROFILE, the device profile the web services change, is not used;
// FOLDER holds the bus's socket.)
#include "support/ScriptedService.h"
#include "support/logind/FakeLogind.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr const char* kUsage = "usage: korvel_scripted_logind PROFILE FOLDER [absent] -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    const bool absent = argc > 3 && std::string(argv[3]) == "absent";
    const int separator = absent ? 4 : 3;
    if (argc < separator + 2 || std::string(argv[separator]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    const std::vector<char*> program(argv + separator + 1, argv + argc);
    if (absent) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + std::string(argv[2]) + "/no-bus").c_str(), 1);
        return korvel::test::runProgram(program);
    }
    korvel::test::PrivateBus bus(argv[2]);
    korvel::test::FakeLogind logind(bus.address(), [](bool interactive) {
        std::fprintf(stderr, "logind: Suspend interactive=%d\n", interactive ? 1 : 0);
    });
    if (!bus.isUp() || !logind.ready()) {
        std::fprintf(stderr, "no bus in %s or no stand-in for logind on it\n", argv[2]);
        return 2;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    return korvel::test::runProgram(program);
}

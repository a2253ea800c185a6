// What the scripted services of the program's script runs share: the
// service's address put into the device profile as the services' base
// address, and the program run as a child whose exit code is the run's.
#pragma once

#include "support/HttpTestServer.h"

#include <string>
#include <vector>

namespace korvel::test {

// Adds "Services.BaseUrl=ADDRESS" to the profile's "[Settings]"; false when
// the profile has none.
bool addServiceAddress(const std::string& profile, const std::string& address);

// Runs PROGRAM ARGS... and answers its exit code (128 + the signal when it
// was killed, 125 when it could not be started).
int runScriptedProgram(std::vector<char*> arguments);

// Writes "service: PATH BODY" to stderr, the body on one line, so that a
// run can check what was asked.
void logServiceRequest(const HttpTestRequest& request);

}  // namespace korvel::test

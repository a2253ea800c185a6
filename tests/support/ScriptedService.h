// The web services of the program's script runs: a server on 127.0.0.1
// whose address goes into the device profile as the services' base address
// while the program runs. Every request is written to stderr as
// "service: PATH BODY" (the body on one line), so that a run can check what
// was asked; a request the service has no answer for gets 404.
#pragma once

#include "support/HttpTestServer.h"

#include <functional>
#include <string>
#include <vector>

namespace korvel::test {

// The answer to a request; "" for none.
using ScriptedAnswer = std::function<std::string(const HttpTestRequest& request)>;
// The whole response to a request (a body streamed without end, say); a
// status of 0 for none.
using ScriptedResponse = std::function<HttpTestResponse(const HttpTestRequest& request)>;

// Serves the answers while the program (program[0] with its arguments)
// runs with the profile; the program's exit code, or 2 when the service
// did not start.
int runScriptedService(const std::string& profile, const std::vector<char*>& program, const ScriptedAnswer& answer);
int runScriptedService(const std::string& profile, const std::vector<char*>& program, const ScriptedResponse& respond);

std::string readWholeFile(const std::string& path);

// Whether "--help" or "-h" stands before the program's "--": then the
// usage is printed on standard output.
bool answersHelp(int argc, char** argv, const char* usage);
// The usage on standard error; the exit status of a wrong use, 2.
int usageFault(const char* usage);

// Runs the program (program[0] with its arguments, ending in a null
// pointer or not) and answers its exit code: 128 + the signal that ended
// it, 125 when it could not be started.
int runProgram(std::vector<char*> arguments);

}  // namespace korvel::test

/*
 * Runs a program as a child process against a local HTTP server. The server starts first, because
 * its port is needed for the address written into the profile; then the program runs, and the
 * server stops when the call returns. Requests are logged to stderr before the answer is asked
 * for, and status 0 becomes a 404.
 */
#include "support/ScriptedService.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string_view>

namespace korvel::test {
namespace {

// Inserts the address right below the section's heading, ahead of the entries already there.
// Without a "[Settings]" section the file stays untouched and the result is false.
bool addBaseAddress(const std::string& profile, const std::string& address) {
    std::string text = readWholeFile(profile);
    const size_t settings = text.find("[Settings]");
    if (settings == std::string::npos) {
        return false;
    }
    const size_t lineEnd = text.find('\n', settings);
    text.insert(lineEnd == std::string::npos ? text.size() : lineEnd + 1, "Services.BaseUrl=" + address + "\n");
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
    return true;
}

}  // namespace

int runProgram(std::vector<char*> arguments) {
    if (arguments.empty() || arguments.back() != nullptr) {
        // execv finds the end of the arguments by a null pointer; the vector is a copy, so the
        // caller's stays as it was.
        arguments.push_back(nullptr);
    }
    const pid_t child = fork();
    if (child < 0) {
        return 125;
    }
    if (child == 0) {
        execv(arguments[0], arguments.data());
        // _exit leaves without running the parent's exit handlers or flushing its copied buffers;
        // 127 reports that execv failed.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    // A program that exits with 3 gives 3; one ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool answersHelp(int argc, char** argv, const char* usage) {
    // Stops at "--", so "--help" after it is left to the program being run.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << usage << std::flush;
            return true;
        }
    }
    return false;
}

int usageFault(const char* usage) {
    std::cerr << usage;
    return 2;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int runScriptedService(const std::string& profile, const std::vector<char*>& program, const ScriptedAnswer& answer) {
    // The lambda returns a whole response, which selects the other overload. An empty text becomes
    // status 0, its sign for no answer.
    return runScriptedService(profile, program, [&answer](const HttpTestRequest& request) {
        HttpTestResponse response;
        response.body = answer(request);
        response.status = response.body.empty() ? 0 : 200;
        return response;
    });
}

int runScriptedService(const std::string& profile, const std::vector<char*>& program, const ScriptedResponse& respond) {
    // Declared before the server so that it outlives the connection threads that lock it.
    std::mutex logLock;
    HttpTestServer server([&](const HttpTestRequest& request) {
        std::string line = request.body;
        // Line breaks go first, so text of several lines is not taken for binary by the control
        // character check below.
        for (char& c : line) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        // A body that is no text (a track log) is named by its size.
        if (std::any_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < ' ' && c != '\t'; })) {
            line = "(" + std::to_string(request.body.size()) + " bytes)";
        }
        {
            // Held for the log line only, so a slow answer does not hold up other requests.
            std::lock_guard<std::mutex> lock(logLock);
            std::cerr << "service: " << request.path << " " << line << std::endl;
        }
        HttpTestResponse response = respond(request);
        if (response.status == 0) {
            // Starts from a fresh response, dropping any body, headers or stream set along with
            // status 0.
            response = HttpTestResponse{};
            response.status = 404;
        }
        return response;
    });
    if (!server.running() || !addBaseAddress(profile, server.url(""))) {
        std::cerr << "the service did not start\n";
        return 2;
    }
    return runProgram(program);
}

}  // namespace korvel::test

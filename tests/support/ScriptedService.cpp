#include "support/ScriptedService.h"

#include "support/TempDir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <mutex>

namespace korvel::test {

bool addServiceAddress(const std::string& profile, const std::string& address) {
    std::string text = fileBytes(profile);
    const size_t settings = text.find("[Settings]");
    if (settings == std::string::npos) {
        return false;
    }
    const size_t lineEnd = text.find('\n', settings);
    text.insert(lineEnd == std::string::npos ? text.size() : lineEnd + 1, "Services.BaseUrl=" + address + "\n");
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
    return true;
}

int runScriptedProgram(std::vector<char*> arguments) {
    arguments.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return 125;
    }
    if (child == 0) {
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void logServiceRequest(const HttpTestRequest& request) {
    static std::mutex lock;
    std::string line = request.body;
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    std::cerr << "service: " << request.path << " " << line << std::endl;
}

}  // namespace korvel::test

/*
 * Starts a program with its output sent to files in a temporary folder, waits for it, then reads
 * the files back. Both runTool() forms share run(); the limit is a pointer there, null for none.
 */
#include "support/ToolRun.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace korvel::test {

namespace {

// Only calls that are safe between fork and exec.
[[noreturn]] void startChild(const std::string& path, char* const* argv, const std::string& outPath,
                             const std::string& errPath, const FileSizeLimit* limit) {
    if (limit != nullptr) {
        const rlimit size{limit->fileBytes, limit->fileBytes};
        setrlimit(RLIMIT_FSIZE, &size);
        // Past the limit the system sends SIGXFSZ: by default it kills, and when ignored the write
        // fails instead. Both the limit and an ignored signal survive execv. The captured output
        // files fall under the same limit.
        signal(SIGXFSZ, limit->killAtLimit ? SIG_DFL : SIG_IGN);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Any failure here ends with 127, the same status as a program that cannot be executed.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(path.c_str(), argv);
    _exit(127);
}

ToolResult run(const std::string& program, const std::vector<std::string>& arguments, const FileSizeLimit* limit) {
    // Has to live until both files are read, as its destructor deletes them.
    const TempDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/bin/" + program;
    // Built before the fork, because allocating memory in the child is not safe when other threads
    // exist.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ToolResult result;
    const pid_t pid = fork();
    if (pid < 0) {
        result.err = "cannot start " + path;
        return result;
    }
    if (pid == 0) startChild(path, argv.data(), outPath, errPath, limit);
    int raw = 0;
    // Only a wait interrupted by a signal is repeated.
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
    // Exit status 3 gives 3; a program killed by a signal gives -1, as does a failed fork, which
    // also leaves a message in err.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = fileBytes(outPath);
    result.err = fileBytes(errPath);
    return result;
}

}  // namespace

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments) {
    return run(program, arguments, nullptr);
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments, const FileSizeLimit& limit) {
    return run(program, arguments, &limit);
}

}  // namespace korvel::test

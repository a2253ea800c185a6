// Starting other programs without a shell: the arguments go to the program
// as they are, so nothing in them is ever interpreted.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvel::platform {

// Starts `program` (a path, or a name looked up in PATH when `searchPath`)
// with the arguments after its name; the child's id, or -1 when it did not start.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);
// Collects a started child's end on a thread of its own, so no zombie stays.
void reapInBackground(pid_t child);
// Hands a link or a document to the desktop's opener ("xdg-open"); the
// opener's id (reaped in the background), or -1 when it did not start.
pid_t openWithDesktop(const std::string& target);

}  // namespace korvel::platform

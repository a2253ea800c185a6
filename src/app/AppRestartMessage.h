// The notice that the program must restart: the reason in red, the line
// that asks for a restart and where help is found; its OK ends the program.
#pragma once

#include <string>

namespace korvel {

class Application;

// Nothing is shown while the application has no dialog stack.
void showRestartMessage(Application& app, const std::string& reason);

}  // namespace korvel

// Where the device's places are on this machine: storage cards, the program
// folder, the registry files, spools and the run folder. When KORVEL_ROOT
// names a folder, every place lives below it (a fake device for tests and
// the demo); otherwise the usual Linux places are used.
#pragma once

#include <string>
#include <vector>

namespace korvel::platform {

// The folder KORVEL_ROOT names, or empty when it is unset or not a folder.
std::string korvelRoot();

// Folders of the mounted storage cards, in a stable order (by path):
// below KORVEL_ROOT the folders in cards/; otherwise the mount points under
// /media/$USER and /run/media/$USER and the folders listed, separated by ':',
// in KORVEL_STORAGE_CARDS.
std::vector<std::string> storageCards();

// The folder of the program: program/ below KORVEL_ROOT, else the folder of
// the running executable.
std::string programFolder();

// Where the registry hives are kept: registry/ below KORVEL_ROOT, else
// $XDG_CONFIG_HOME/korvel (~/.config/korvel).
std::string registryFolder();

// Parent of the message spools: spool/ below KORVEL_ROOT, else
// $XDG_DATA_HOME/korvel/spool (~/.local/share/korvel/spool).
std::string spoolFolder();

// Sockets and lock files, a folder only the user may enter: run/ below
// KORVEL_ROOT, else $XDG_RUNTIME_DIR/korvel, else /tmp/korvel-<uid>.
std::string runFolder();

}  // namespace korvel::platform

// Where the companions find each other and the device's shell keys on this
// machine: registry key names (the program's own "Software\Korvel" in the
// user's hive, the machine's and the classes' keys under their hive names)
// and the folder of the companion libraries, which stands for the device's
// system folder.
#pragma once

#include <string>
#include <string_view>

namespace korvel::companions {

inline constexpr const char* kProductKey = "Software\\Korvel";
inline constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT\\CLSID\\";
inline constexpr const char* kSmsRulesKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Inbox\\Svc\\SMS\\Rules";
inline constexpr const char* kTodayItemsKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Today\\Items";
inline constexpr const char* kTodayItemKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Today\\Items\\Korvel";

// The file names of the companion libraries.
inline constexpr const char* kSmsLibrary = "libkorvelsms.so";
inline constexpr const char* kTodayLibrary = "libkorveltoday.so";
inline constexpr const char* kSetupLibrary = "libkorvelsetup.so";

// The folder holding the companion libraries: KORVEL_COMPANIONS when set,
// else the folder of the running executable.
std::string companionFolder();
// A companion library's path in that folder.
std::string companionLibrary(std::string_view name);

}  // namespace korvel::companions

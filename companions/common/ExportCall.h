// Calling a companion library's export by name, as the launcher and the
// install hook do: load the library, find the export, call it, free the
// library. A missing library or export gives no answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvel::companions {

// Calls an export taking no arguments and answering a 32-bit code.
using ExportCaller = std::function<std::optional<int32_t>(const std::string& library, const char* name)>;

// The real caller: the library by its file name in the companions' folder.
std::optional<int32_t> callExport(const std::string& library, const char* name);

}  // namespace korvel::companions

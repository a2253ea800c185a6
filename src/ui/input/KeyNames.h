// The names of the key codes as macro files and logs show them.
#pragma once

#include <string>

namespace korvel {

// "ENKey_..." for the named keys, the character itself for printable ASCII,
// else "ENKey_<code>".
std::string keyName(int code);

}  // namespace korvel

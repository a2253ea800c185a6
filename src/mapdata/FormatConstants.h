// Built-in constants that act as keys of the data file formats: files carry
// a digest over their header and one of these, which proves they were made
// for this system. Writers and readers take them from here only.
#pragma once

#include <string_view>

namespace korvel {

// Appended to the signed header bytes of map files before digesting.
inline constexpr std::string_view kMapHeaderSignatureConstant{"KVMAP", 5};

}  // namespace korvel

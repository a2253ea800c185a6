// Built-in constants that act as keys of the data file formats: files carry
// a digest over their header and one of these, which proves they were made
// for this system. Writers and readers take them from here only.
#pragma once

#include <string_view>

namespace korvel {

// Appended to the signed header bytes of map files before digesting.
inline constexpr std::string_view kMapHeaderSignatureConstant{"KVMAP", 5};

// Ends the text whose digest signs the information block of ".zbi" archives.
inline constexpr std::string_view kArchiveSignatureConstant{"KVARCHIVE1", 10};

}  // namespace korvel

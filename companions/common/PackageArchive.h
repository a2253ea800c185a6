// The program's package: a tar file (ustar headers of 512 bytes) of plain
// files and folders to unpack into the program folder. A package is taken
// whole or refused: a member with an absolute name, a ".." step, an empty
// name, or of another kind (links, devices, pipes) refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::companions {

struct PackageMember {
    std::string name;  // relative, '/'-separated, without a trailing '/'
    bool folder = false;
    size_t offset = 0;  // of the file's bytes in the package
    size_t size = 0;
};

// The members of a package; false with the reason for a refused package.
bool readPackage(std::string_view bytes, std::vector<PackageMember>& members, std::string& error);
// Whether a member name stays inside the folder it is unpacked into.
bool memberNameInside(std::string_view name);

}  // namespace korvel::companions

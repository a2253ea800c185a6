// Reads outside bytes as the installer reads a package: every member it
// accepts lies inside the program folder and inside the bytes.
#include "common/PackageArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<korvel::companions::PackageMember> members;
    std::string error;
    if (korvel::companions::readPackage(bytes, members, error)) {
        for (const auto& member : members) {
            if (!korvel::companions::memberNameInside(member.name) || member.offset > size ||
                member.size > size - member.offset) {
                std::abort();
            }
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

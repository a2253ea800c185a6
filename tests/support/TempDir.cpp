/*
 * Creates a uniquely named folder, hands out paths below it and removes the tree on destruction.
 * Paths from file() and write() are therefore good only while the object lives.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing from the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view relative) const {
    // The argument has to be relative: joining an absolute path would discard the folder.
    std::filesystem::path p = path_ / std::filesystem::path(relative);
    std::filesystem::create_directories(p.parent_path());
    return p.string();
}

std::string TempDir::write(std::string_view relative, std::string_view bytes) const {
    std::string p = file(relative);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvel::test

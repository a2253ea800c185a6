// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away. Tests write their fixtures here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a file below the folder (its parent folders are created).
    std::string file(std::string_view relative) const;
    // Writes bytes to a file below the folder and answers its path.
    std::string write(std::string_view relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

}  // namespace korvel::test

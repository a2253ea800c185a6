// How the tools read a source and write a result: a source must be a
// non-empty regular file within a size limit, checked before anything is
// read; a result counts as written only when every byte, the close and the
// rename over the old file succeeded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvel::tools {

// The largest text source a tool reads whole; real sources are a few
// hundred kilobytes at most.
constexpr uint64_t kMaxTextSourceBytes = 16u << 20;

// The size of a regular, non-empty file of at most maxBytes; false with a
// message naming the file otherwise.
bool checkSourceFile(const std::string& path, uint64_t maxBytes, uint64_t& size, std::string& error);

// The whole text of a source that passes checkSourceFile.
bool readSourceFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& error);

// Replaces the file with the bytes, or leaves it as it was: false with a
// message when the file cannot be created, a write falls short or the sync,
// close or rename fails.
bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error);

// The flag pictures "<size>.png" of a folder, by icon size; false with a
// message when the folder holds none or one cannot be read.
bool readFlagPictures(const std::string& folder, std::map<int, std::vector<uint8_t>>& pictures, std::string& error);

// The Korvel folder of a card: every tool takes the card's folder and its
// Korvel folder alike. A path without a Korvel folder is answered as given.
std::string cardFolder(const std::string& source);

}  // namespace korvel::tools

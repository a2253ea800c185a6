// The recorded track files ("*.tck") waiting in a few folders to be sent
// to the track service: each file's whole content is kept in memory, handed
// out one by one, and the file is deleted once the service accepted it.
#pragma once

#include "navigation/gpslog/UploadSource.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class TrackFileList : public UploadSource {
public:
    // Paths longer than this many characters are not taken: the platform
    // could not name them whole, and a cut path could delete another file.
    static constexpr size_t kMaxPathCharacters = 260;
    // Larger track files are skipped rather than read into memory.
    static constexpr uint64_t kMaxTrackFileBytes = 16u * 1024u * 1024u;
    static constexpr const char* kPattern = "*.tck";

    bool scan() override;
    bool hasNext() const override;
    UploadContent current() const override;
    bool removeCurrent() override;
    bool next() override;
    // Adds a folder, stored without one trailing slash or backslash;
    // false for a null path.
    virtual bool addFolder(const char* path);

    const std::vector<std::string>& folders() const { return folders_; }
    const std::vector<std::string>& paths() const { return paths_; }
    size_t cursor() const { return cursor_; }

private:
    void addFile(const std::string& path);

    std::vector<std::string> folders_;
    // Each content ends in a zero byte; a freed one is null.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> contents_;
    std::vector<std::string> paths_;  // parallel to contents_
    size_t cursor_ = 0;
};

}  // namespace korvel

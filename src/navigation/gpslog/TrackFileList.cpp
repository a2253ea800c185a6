/*
 * Loads the matching files of the added folders into memory and hands them out through one cursor.
 * Folders must be added before scan(), which rebuilds the parallel path and content lists. For
 * each item the caller reads current() and then calls next(), which leaves the file on disk, or
 * removeCurrent(), which deletes it first.
 */
#include "navigation/gpslog/TrackFileList.h"

#include "core/io/File.h"
#include "core/io/FolderOperations.h"

namespace korvel {

namespace {
// The path's length in UTF-16 units, the platform's measure.
size_t utf16Length(const std::string& text) {
    // Counts the bytes that start a character: a two-byte "é" is one unit, a four-byte emoji two.
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;  // a character starts here
        if (c >= 0xF0) ++units;           // needs a surrogate pair
    }
    return units;
}
}  // namespace

bool TrackFileList::addFolder(const char* path) {
    if (path == nullptr) return false;
    std::string folder(path);
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    folders_.push_back(std::move(folder));
    return true;
}

bool TrackFileList::scan() {
    if (folders_.empty()) return false;
    contents_.clear();
    paths_.clear();
    cursor_ = 0;
    FileSystemFolders files;
    for (const std::string& folder : folders_) {
        files.listFolder(folder, kPattern);
        std::string name;
        while (files.nextName(name)) {
            // The listing goes into subfolders; only the folder's own files count.
            if (name.find('/') == std::string::npos) addFile(folder + "/" + name);
        }
    }
    cursor_ = 0;
    return true;
}

void TrackFileList::addFile(const std::string& path) {
    if (utf16Length(path) > kMaxPathCharacters) return;
    File file;
    if (!file.open(path)) return;
    const uint64_t size = file.size();
    if (size > kMaxTrackFileBytes) return;
    // The extra zero byte is the one current() subtracts again; an empty file therefore still has
    // non-null data, with length 0.
    auto content = std::make_unique<std::vector<uint8_t>>(size_t(size) + 1, uint8_t(0));
    size_t done = 0;
    while (done < size) {
        const int64_t got = file.read(content->data() + done, size_t(size) - done);
        if (got <= 0) return;  // unreadable or shorter than it said: skipped
        done += size_t(got);
    }
    paths_.push_back(path);
    contents_.push_back(std::move(content));
}

bool TrackFileList::hasNext() const {
    return cursor_ < contents_.size();
}

UploadContent TrackFileList::current() const {
    if (!hasNext() || contents_[cursor_] == nullptr) return {};
    const std::vector<uint8_t>& content = *contents_[cursor_];
    return {content.data(), content.size() - 1};
}

bool TrackFileList::next() {
    // Only the content is freed. The slot stays, so cursor_ keeps indexing both lists alike.
    if (hasNext()) contents_[cursor_].reset();
    ++cursor_;
    return true;
}

bool TrackFileList::removeCurrent() {
    if (!hasNext()) return false;
    // Must come before next(), which moves the cursor off this path.
    FileSystemFolders().deleteFile(paths_[cursor_]);
    return next();
}

}  // namespace korvel

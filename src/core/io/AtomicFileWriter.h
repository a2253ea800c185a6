// Writes a file so that readers see either the old file or the whole new
// one: the bytes go into a temporary file beside it, every write is checked,
// and only commit() moves it over the target. A writer destroyed without a
// successful commit removes its temporary file and leaves the target alone.
// Every file the tools and the program produce goes through this writer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvel {

class AtomicFileWriter {
public:
    // What kept the file from being written, for a message that names it.
    enum class Failure { None, NoSpace, NotWritable, NotRegular, Outside, Other };

    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside the target; false when it cannot,
    // or when the target exists and is no regular file (a device or a
    // folder is never replaced). A symbolic link is replaced by the new
    // file; the file it names is never written.
    bool open(const std::string& path);
    // Opens like open(), but only when the folder that `path` names lies,
    // once every link on its way is followed, in `folder` (resolved the
    // same way): a link anywhere in the path (a linked "favourites" folder
    // of the card) cannot lead the file out of it. The file is then written
    // at the resolved place, so that a link changed meanwhile is not followed.
    bool openWithin(const std::string& path, const std::string& folder);
    bool isOpen() const { return file_ != nullptr; }
    // False once any write failed; later writes are then ignored.
    bool write(std::string_view bytes);
    bool good() const { return file_ != nullptr && good_; }
    // Flushes, syncs and renames; false (target untouched) on any failure.
    bool commit();
    // Drops what was written.
    void discard();
    const std::string& path() const { return path_; }
    // Why the last open, write or commit failed, as the system said it.
    const std::string& error() const { return error_; }
    Failure failure() const { return failure_; }

private:
    bool fail(const std::string& why, Failure failure);
    // The system's reason (errno) and its kind.
    bool failWithSystemError();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;
    std::string error_;
    Failure failure_ = Failure::None;
    bool good_ = false;
};

// The whole text as the file's new content.
bool writeFileAtomically(const std::string& path, std::string_view bytes);
// The same; on failure `error` reads "PATH: cannot write: REASON".
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace korvel

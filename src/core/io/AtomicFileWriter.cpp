#include "core/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace {

std::string systemError() {
    return std::strerror(errno);
}

// Why the target cannot be replaced; empty when it can: it is missing, a
// regular file or a symbolic link. A link is replaced itself and never
// followed: a link on a card could otherwise make a write land on any file
// the user may write, the user database included.
std::string refusalOf(const std::string& path) {
    if (path.empty()) {
        return "no file name";
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return {};  // a new file (a missing folder fails in mkstemp with the system's reason)
    }
    return "not a regular file";
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::fail(const std::string& why) {
    error_ = why;
    good_ = false;
    return false;
}

bool AtomicFileWriter::open(const std::string& path) {
    discard();
    error_.clear();
    if (const std::string why = refusalOf(path); !why.empty()) {
        return fail(why);
    }
    std::string pattern = path + ".XXXXXX";
    const int handle = mkstemp(pattern.data());
    if (handle < 0) {
        return fail(systemError());
    }
    file_ = fdopen(handle, "wb");
    if (file_ == nullptr) {
        const std::string reason = systemError();
        close(handle);
        unlink(pattern.c_str());
        return fail(reason);
    }
    fchmod(handle, 0644);
    path_ = path;
    temporary_ = pattern;
    good_ = true;
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!good()) {
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return fail(systemError());
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (file_ == nullptr) {
        return false;
    }
    // The buffered rest reaches the disk only here: a full disk shows in the
    // flush, the sync or the close.
    bool ok = good_;
    if (ok && (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)) {
        ok = fail(systemError());
    }
    if (std::fclose(file_) != 0 && ok) {
        ok = fail(systemError());
    }
    file_ = nullptr;
    if (ok && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        ok = fail(systemError());
    }
    if (!ok) {
        unlink(temporary_.c_str());
    }
    temporary_.clear();
    good_ = false;
    return ok;
}

void AtomicFileWriter::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        unlink(temporary_.c_str());
    }
    temporary_.clear();
    good_ = false;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string error;
    return writeFileAtomically(path, bytes, error);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    AtomicFileWriter writer;
    if (writer.open(path) && writer.write(bytes) && writer.commit()) {
        return true;
    }
    error = path + ": cannot write: " + writer.error();
    return false;
}

}  // namespace korvel

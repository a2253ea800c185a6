/*
 * Builds a file's new content in a temporary file and renames it over the target once the bytes
 * are on disk. open() or openWithin() starts a file, write() fills it, and commit() or discard()
 * ends it, after which a new open is needed. A failed step keeps its reason in error_ and clears
 * good_, which turns later writes away and makes commit() delete the temporary file instead of
 * renaming it.
 */
#include "core/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace {

// Why the target cannot be replaced; empty when it can: it is missing, a
// regular file or a symbolic link. A link is replaced itself and never
// followed: a link on a card could otherwise make a write land on any file
// the user may write, the user database included.
std::string refusalOf(const std::string& path) {
    if (path.empty()) {
        return "no file name";
    }
    struct stat info {};
    // lstat looks at the link itself; stat would follow it, so S_ISLNK would never hold and a link
    // to a folder would be refused.
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return {};  // a new file (a missing folder fails in mkstemp with the system's reason)
    }
    return "not a regular file";
}

// Both paths must already be resolved. The byte after the prefix must be a slash: with folder
// /card, /card/a passes and /card2/a does not; the root already ends in one.
bool liesIn(const std::string& path, const std::string& folder) {
    return path == folder || (path.starts_with(folder) && (folder == "/" || path[folder.size()] == '/'));
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::fail(const std::string& why, Failure failure) {
    error_ = why;
    failure_ = failure;
    good_ = false;
    return false;
}

bool AtomicFileWriter::failWithSystemError() {
    // Saved first, because later calls may overwrite errno; callers come here straight after the
    // call that failed.
    const int error = errno;
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return fail(std::strerror(error), Failure::NoSpace);
        case EACCES:
        case EPERM:
        case EROFS:
            return fail(std::strerror(error), Failure::NotWritable);
        case EISDIR:
            return fail(std::strerror(error), Failure::NotRegular);
        default:
            return fail(std::strerror(error), Failure::Other);
    }
}

bool AtomicFileWriter::open(const std::string& path) {
    discard();
    error_.clear();
    failure_ = Failure::None;
    if (const std::string why = refusalOf(path); !why.empty()) {
        return fail(why, path.empty() ? Failure::Other : Failure::NotRegular);
    }
    // The same folder keeps both names on one file system, which rename needs; mkstemp writes the
    // actual name over the six X.
    std::string pattern = path + ".XXXXXX";
    const int handle = mkstemp(pattern.data());
    if (handle < 0) {
        return failWithSystemError();
    }
    file_ = fdopen(handle, "wb");
    if (file_ == nullptr) {
        // Comes before close and unlink, which could change errno.
        failWithSystemError();
        close(handle);
        unlink(pattern.c_str());
        return false;
    }
    // mkstemp creates the file for its owner alone (0600), and the rename would carry that mode to
    // the target.
    fchmod(handle, 0644);
    path_ = path;
    temporary_ = pattern;
    good_ = true;
    return true;
}

bool AtomicFileWriter::openWithin(const std::string& path, const std::string& folder) {
    discard();
    error_.clear();
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    failure_ = Failure::None;
    // Only the parent is resolved below, so a last part of ".." would step out of the checked
    // folder.
    if (name.empty() || name == "." || name == "..") {
        return fail("no file name", Failure::Other);
    }
    char* resolvedParent = ::realpath(parent.c_str(), nullptr);
    // Skipped when the parent failed, so that errno still tells of that first failure.
    char* resolvedFolder = resolvedParent != nullptr ? ::realpath(folder.c_str(), nullptr) : nullptr;
    const std::string inside = resolvedFolder != nullptr ? resolvedParent : "";
    const std::string outer = resolvedFolder != nullptr ? resolvedFolder : "";
    if (resolvedFolder == nullptr) {
        failWithSystemError();
    }
    std::free(resolvedParent);
    std::free(resolvedFolder);
    if (outer.empty()) {
        return false;
    }
    if (!liesIn(inside, outer)) {
        return fail(parent + " leads to " + inside + ", outside " + folder, Failure::Outside);
    }
    return open(inside + (inside == "/" ? "" : "/") + name);
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!good()) {
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return failWithSystemError();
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
    // Synced before the rename, or a crash could leave the target's name on incomplete content.
    if (ok && (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)) {
        ok = failWithSystemError();
    }
    // Closed even after a failure; the test of ok keeps the first reason.
    if (std::fclose(file_) != 0 && ok) {
        ok = failWithSystemError();
    }
    file_ = nullptr;
    if (ok && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        ok = failWithSystemError();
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
    // A step that fails skips the rest, and the writer's destructor removes what open() left.
    if (writer.open(path) && writer.write(bytes) && writer.commit()) {
        return true;
    }
    error = path + ": cannot write: " + writer.error();
    return false;
}

}  // namespace korvel

#include "core/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace korvel {

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::open(const std::string& path) {
    discard();
    std::string pattern = path + ".XXXXXX";
    const int handle = mkstemp(pattern.data());
    if (handle < 0) {
        return false;
    }
    file_ = fdopen(handle, "wb");
    if (file_ == nullptr) {
        close(handle);
        unlink(pattern.c_str());
        return false;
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
        good_ = false;
    }
    return good_;
}

bool AtomicFileWriter::commit() {
    if (file_ == nullptr) {
        return false;
    }
    bool ok = good_ && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && std::rename(temporary_.c_str(), path_.c_str()) == 0;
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
    AtomicFileWriter writer;
    return writer.open(path) && writer.write(bytes) && writer.commit();
}

}  // namespace korvel

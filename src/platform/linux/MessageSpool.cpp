/*
 * Exchanges messages through files in a spool folder: received ones are read from the inbox and
 * deleted once accepted, outgoing ones are put in the outbox. A file consists of "Key: value"
 * lines, an empty line and the text. For each inbox file importMessages runs readSpoolFile,
 * parseSpoolMessage and the caller's accept in turn, and a failure in one of them keeps the file
 * for a later call.
 */
#include "platform/MessageSpool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace korvel::platform {

namespace {

bool equalFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The cast keeps bytes from 0x80 up, as in UTF-8 text, from being negative and so passing for
// control characters.
bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A name no other writer of this process or another one picks.
std::string newOutboxName() {
    // The counter separates messages of the same second: 1000-42-0.msg, then 1000-42-1.msg. Names
    // must differ because rename replaces an existing file.
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "%lld-%d-%u.msg", static_cast<long long>(std::time(nullptr)), int(getpid()),
                  counter.fetch_add(1));
    return name;
}

}  // namespace

bool readSpoolFile(const std::string& path, std::string& bytes, std::string& error) {
    // Not blocking: a pipe put in the spool is refused, not waited on.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    struct stat info {};
    // Checked on the open descriptor, so the file examined is the one read even if the path
    // changes meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = "not a file";
        return false;
    }
    if (size_t(info.st_size) > kMaxSpoolFileBytes) {
        close(fd);
        error = "the file is too large";
        return false;
    }
    // A file that grows while it is read stops one block past the limit.
    char block[4096];
    ssize_t got = 0;
    while (bytes.size() <= kMaxSpoolFileBytes && (got = read(fd, block, sizeof block)) > 0) {
        bytes.append(block, size_t(got));
    }
    close(fd);
    if (got < 0) {
        error = "cannot be read";
        return false;
    }
    if (bytes.size() > kMaxSpoolFileBytes) {
        error = "the file is too large";
        return false;
    }
    return true;
}

// The first of several equal headers wins. The pointer leads into headers and lasts only while
// they stay unchanged.
const std::string* SpoolFile::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalFolded(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<SpoolFile> parseSpoolFile(std::string_view bytes, std::string& error) {
    if (bytes.size() > kMaxSpoolFileBytes) {
        error = "the file is too large";
        return std::nullopt;
    }
    SpoolFile file;
    for (;;) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            error = "no empty line after the headers";
            return std::nullopt;
        }
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        // Splits at the first ": ", so "From: a: b" has the value "a: b". An empty name, a missing
        // blank after the colon or a control character, tabs included, refuses the whole file.
        const size_t colon = line.find(": ");
        if (colon == 0 || colon == std::string_view::npos || hasControl(line)) {
            error = "a malformed header line";
            return std::nullopt;
        }
        file.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    file.text.assign(bytes);
    return file;
}

// Keys and values are written as they are and must hold no line breaks; the text may, since
// everything after the empty line belongs to it.
std::string formatSpoolFile(const SpoolFile& file) {
    std::string bytes;
    for (const auto& [key, value] : file.headers) {
        bytes += key + ": " + value + "\n";
    }
    return bytes + "\n" + file.text;
}

std::optional<SpoolMessage> parseSpoolMessage(std::string_view bytes, std::string& error) {
    std::optional<SpoolFile> file = parseSpoolFile(bytes, error);
    if (!file) {
        return std::nullopt;
    }
    const std::string* from = file->header("From");
    if (from == nullptr) {
        error = "no sender";
        return std::nullopt;
    }
    // Only the text is moved out; the headers stay in file for the Time lookup below. Without that
    // header the time is 0.
    SpoolMessage message{*from, 0, std::move(file->text)};
    if (const std::string* time = file->header("Time"); time != nullptr) {
        const char* end = time->data() + time->size();
        auto [ptr, failed] = std::from_chars(time->data(), end, message.time);
        // The whole value has to be a number: for "17x" the parse stops before end, and the
        // message is refused.
        if (failed != std::errc() || ptr != end) {
            error = "a malformed time";
            return std::nullopt;
        }
    }
    return message;
}

MessageSpool::MessageSpool(std::string spoolFolder) : folder_(std::move(spoolFolder)) {}

std::string MessageSpool::inboxFolder() const {
    return folder_ + "/SMS/Inbox/Korvel";
}

std::string MessageSpool::outboxFolder() const {
    return folder_ + "/outbox";
}

std::vector<std::string> MessageSpool::inboxNames() const {
    std::vector<std::string> names;
    DIR* dir = opendir(inboxFolder().c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat info {};
        const std::string name = entry->d_name;
        // A leading dot leaves out "." and ".." as well as hidden files, and lstat leaves out
        // symbolic links, which readSpoolFile would refuse to open.
        if (name[0] != '.' && lstat((inboxFolder() + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The names are collected before a file is deleted, and the messages go to accept in the byte
// order of their names. False means that at least one was unreadable or not accepted.
bool MessageSpool::importMessages(const std::function<bool(const SpoolMessage&)>& accept) const {
    bool allHandled = true;
    for (const std::string& name : inboxNames()) {
        const std::string path = inboxFolder() + "/" + name;
        std::string bytes;
        std::string error;
        std::optional<SpoolMessage> message;
        if (readSpoolFile(path, bytes, error)) {
            message = parseSpoolMessage(bytes, error);
        }
        if (!message) {
            std::fprintf(stderr, "spool: message %s kept: %s\n", name.c_str(), error.c_str());
            allHandled = false;
        } else if (!accept(*message)) {
            allHandled = false;
        } else if (unlink(path.c_str()) != 0) {
            // The message has been accepted by now, so the result is not changed; the file that
            // remains is offered again by the next call.
            std::fprintf(stderr, "spool: message %s cannot be deleted: %s\n", name.c_str(), std::strerror(errno));
        }
    }
    return allHandled;
}

bool MessageSpool::outboxWritable() const {
    struct stat info {};
    return stat(outboxFolder().c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(outboxFolder().c_str(), W_OK) == 0;
}

bool MessageSpool::writeOutbox(const SpoolFile& file, std::string& error) const {
    const std::string folder = outboxFolder();
    // mkstemp fills in the X's in place, so temporary then holds the real name. Because the file
    // already lies in the outbox, rename gives it its final name in one step, and a reader never
    // meets a half-written .msg file.
    std::string temporary = folder + "/.new-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "the outbox cannot be written: " + std::string(std::strerror(errno));
        return false;
    }
    const std::string bytes = formatSpoolFile(file);
    size_t written = 0;
    // A single write may take fewer bytes than it was given.
    while (written < bytes.size()) {
        const ssize_t step = write(fd, bytes.data() + written, bytes.size() - written);
        if (step <= 0) {
            break;
        }
        written += size_t(step);
    }
    // The fsync comes before the rename, so the final name is not given to contents that have yet
    // to reach the disk.
    const bool whole = written == bytes.size() && fsync(fd) == 0;
    close(fd);
    if (!whole || rename(temporary.c_str(), (folder + "/" + newOutboxName()).c_str()) != 0) {
        error = "the outbox file was not written: " + std::string(std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace korvel::platform

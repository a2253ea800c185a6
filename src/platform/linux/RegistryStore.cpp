/*
 * Turns each key into a file name and treats that file as one list of entries. Reading loads the
 * whole list and searches it; a change loads it, edits it in memory and writes it all back.
 * Operations on entries hold a RegistryLock from before the load until they return, shared for
 * readers and exclusive for changes, so that two writers cannot lose each other's edits. The
 * string and number calls are built on read and write, and failed file reads and writes leave
 * their text in lastError_.
 */
#include "platform/linux/RegistryStore.h"

#include "platform/DeviceLocations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace korvel::platform {

namespace {

constexpr char kMagic[] = "KREG1\n";
// sizeof counts the terminating zero, which is not part of the file.
constexpr size_t kMagicBytes = sizeof kMagic - 1;
constexpr size_t kMaxFileBytes = 1024 * 1024;
constexpr const char* kLockName = "registry.lock";

// Folds only A to Z, whatever the locale, so a key leads to the same file in every process.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c + 32);
        }
    }
    return out;
}

// Lowest byte first: 0x0102 becomes 02 01 00 00.
void appendWord(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += char((value >> shift) & 0xFF);
    }
}

// Reads a little-endian word at `at` (advanced); false past the end.
bool takeWord(const std::string& bytes, size_t& at, uint32_t& value) {
    // The subtraction relies on `at` never passing the end. That holds because it moves only after
    // such a check.
    if (bytes.size() - at < 4) {
        return false;
    }
    value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    }
    at += 4;
    return true;
}

bool takeBytes(const std::string& bytes, size_t& at, size_t count, std::string& out) {
    // Comparing with the bytes left, rather than adding `count` to `at`, cannot overflow.
    if (bytes.size() - at < count) {
        return false;
    }
    out = bytes.substr(at, count);
    at += count;
    return true;
}

// Holds the registry's lock file for the life of the object.
class RegistryLock {
public:
    RegistryLock(const std::string& folder, int operation) {
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and with it
        // the lock.
        fd_ = open((folder + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // Without LOCK_NB this waits until the other holders are done.
            flock(fd_, operation);
        }
    }
    ~RegistryLock() {
        if (fd_ >= 0) {
            // Closing the descriptor also releases the lock.
            close(fd_);
        }
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

RegistryStore::RegistryStore() : folder_(registryFolder()) {}

// Separators become dots, runs of them become one, and those at either end are dropped:
// "\Software\\Korvel\" gives "software.korvel.reg". No slash survives, so every key's file lies
// directly in the folder. "a.b" and "a\b" name the same key.
std::string RegistryStore::fileOf(std::string_view key) const {
    std::string name;
    for (char c : folded(key)) {
        if (c == '\\' || c == '/') {
            if (!name.empty() && name.back() != '.') {
                name += '.';
            }
        } else if (c != '.' || (!name.empty() && name.back() != '.')) {
            name += c;
        }
    }
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return folder_ + "/" + name + ".reg";
}

// A key that holds only subkeys has no file and does not count as existing here.
bool RegistryStore::keyExists(std::string_view key) const {
    return access(fileOf(key).c_str(), F_OK) == 0;
}

bool RegistryStore::readEntries(const std::string& path, std::vector<Entry>& entries) const {
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that cannot be opened reads as an empty key, which lets write create it.
        return true;
    }
    std::string bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxFileBytes || bytes.compare(0, kMagicBytes, kMagic) != 0) {
        lastError_ = path + " is not a registry file";
        return false;
    }
    size_t at = kMagicBytes;
    while (at < bytes.size()) {
        uint32_t type = 0, nameBytes = 0, valueBytes = 0;
        Entry entry;
        // An entry is type, name length, name, value length and value; a number called "Rate"
        // takes 4+4+4+4+4 = 20 bytes. One bad length makes everything after it unreadable, so the
        // entries already read are dropped too.
        if (!takeWord(bytes, at, type) || !takeWord(bytes, at, nameBytes) || nameBytes > kMaxNameBytes ||
            !takeBytes(bytes, at, nameBytes, entry.name) || !takeWord(bytes, at, valueBytes) ||
            valueBytes > kMaxValueBytes || !takeBytes(bytes, at, valueBytes, entry.value.bytes)) {
            lastError_ = path + " is damaged";
            entries.clear();
            return false;
        }
        // A type outside the enum is kept as it is and survives a rewrite of the file.
        entry.value.type = Type(type);
        entries.push_back(std::move(entry));
    }
    return true;
}

// The temporary name is fixed for each key, so the caller must hold the exclusive lock.
bool RegistryStore::writeEntries(const std::string& path, const std::vector<Entry>& entries) {
    std::string bytes(kMagic, kMagicBytes);
    for (const Entry& entry : entries) {
        appendWord(bytes, entry.value.type);
        appendWord(bytes, uint32_t(entry.name.size()));
        bytes += entry.name;
        appendWord(bytes, uint32_t(entry.value.bytes.size()));
        bytes += entry.value.bytes;
    }
    const std::string temporary = path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < bytes.size();) {
        // write may take fewer bytes than offered; the loop continues from where it stopped.
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = count > 0;
        done += written ? size_t(count) : 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the key's name on an
    // incomplete file.
    written = written && fsync(fd) == 0;
    if (fd >= 0) {
        // close stands first so that it runs even after a failed write.
        written = close(fd) == 0 && written;
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        // The text is made before unlink, which may change errno.
        lastError_ = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<RegistryStore::Value> RegistryStore::read(std::string_view key, std::string_view name) const {
    RegistryLock lock(folder_, LOCK_SH);
    std::vector<Entry> entries;
    if (!readEntries(fileOf(key), entries)) {
        return std::nullopt;
    }
    const std::string wanted = folded(name);
    for (const Entry& entry : entries) {
        if (folded(entry.name) == wanted) {
            return entry.value;
        }
    }
    return std::nullopt;
}

bool RegistryStore::write(std::string_view key, std::string_view name, const Value& value) {
    // The same limits as in readEntries: a larger entry would make the whole file read as damaged.
    if (name.size() > kMaxNameBytes || value.bytes.size() > kMaxValueBytes) {
        lastError_ = "registry value too large";
        return false;
    }
    // This comes before the lock, whose file lies in the folder. An existing folder is fine.
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        lastError_ = "cannot create " + folder_;
        return false;
    }
    RegistryLock lock(folder_, LOCK_EX);
    const std::string path = fileOf(key);
    std::vector<Entry> entries;
    if (!readEntries(path, entries)) {
        return false;
    }
    const std::string wanted = folded(name);
    bool replaced = false;
    for (Entry& entry : entries) {
        if (folded(entry.name) == wanted) {
            // The entry keeps its place and the spelling of its name from the first write.
            entry.value = value;
            replaced = true;
        }
    }
    if (!replaced) {
        entries.push_back(Entry{std::string(name), value});
    }
    return writeEntries(path, entries);
}

std::optional<std::string> RegistryStore::readString(std::string_view key, std::string_view name) const {
    std::optional<Value> value = read(key, name);
    if (!value || value->type != kString) {
        return std::nullopt;
    }
    return value->bytes;
}

bool RegistryStore::writeNumber(std::string_view key, std::string_view name, uint32_t number) {
    Value value{kNumber, {}};
    appendWord(value.bytes, number);
    return write(key, name, value);
}

std::optional<uint32_t> RegistryStore::readNumber(std::string_view key, std::string_view name) const {
    std::optional<Value> value = read(key, name);
    if (!value || value->type != kNumber || value->bytes.size() != 4) {
        return std::nullopt;
    }
    size_t at = 0;
    uint32_t number = 0;
    // Cannot fail, as the size was checked to be 4.
    takeWord(value->bytes, at, number);
    return number;
}

std::vector<std::string> RegistryStore::valueNames(std::string_view key) const {
    RegistryLock lock(folder_, LOCK_SH);
    std::vector<Entry> entries;
    std::vector<std::string> names;
    if (readEntries(fileOf(key), entries)) {
        for (Entry& entry : entries) names.push_back(std::move(entry.name));
    }
    return names;
}

bool RegistryStore::removeValue(std::string_view key, std::string_view name) {
    RegistryLock lock(folder_, LOCK_EX);
    const std::string path = fileOf(key);
    std::vector<Entry> entries;
    if (access(path.c_str(), F_OK) != 0 || !readEntries(path, entries)) {
        return false;
    }
    const std::string wanted = folded(name);
    const size_t before = entries.size();
    std::erase_if(entries, [&](const Entry& entry) { return folded(entry.name) == wanted; });
    // The file is rewritten only if an entry went. Removing the last value leaves a file without
    // entries, so the key still exists.
    return entries.size() != before && writeEntries(path, entries);
}

bool RegistryStore::removeKey(std::string_view key) {
    RegistryLock lock(folder_, LOCK_EX);
    const std::string path = fileOf(key);
    bool removed = unlink(path.c_str()) == 0;
    // Subkeys are the files named after the key, a dot and more (a key that
    // holds only subkeys has no file of its own).
    const std::string file = path.substr(folder_.size() + 1);
    // The closing dot keeps neighbours out: "software.korvel." matches "software.korvel.gps.reg"
    // but not "software.korvelx.reg".
    const std::string prefix = file.substr(0, file.size() - 4) + ".";
    if (DIR* dir = opendir(folder_.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // At least one character must stand between prefix and ".reg", which leaves out the
            // key's own file.
            if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - 4, 4, ".reg") == 0) {
                // unlink stands first so that it runs for each subkey, even once something was
                // removed.
                removed = unlink((folder_ + "/" + name).c_str()) == 0 || removed;
            }
        }
        closedir(dir);
    }
    return removed;
}

}  // namespace korvel::platform

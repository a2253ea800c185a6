// zbitool: writes and inspects ".zbi" archives.
//   zbitool pack OUT.zbi DIR [--info KEY=VALUE ...]
//   zbitool ls FILE
//   zbitool cat FILE NAME
//   zbitool verify FILE
// For pack, the keys version (MAJOR.MINOR), infoversion, variant, headerword,
// extraword and text1 to text4 set the information block; any other key is
// stored as a key/value pair.
#include "archive/ZbiWriter.h"
#include "common/WholeNumber.h"
#include "map/MapWriter.h"
#include "usage/ToolUsage.h"

#include "core/io/BufferedFile.h"
#include "datafile/ZbiArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using korvel::tools::parseWholeNumber;
using korvel::tools::ZbiEntrySpec;
using korvel::tools::ZbiInfoSpec;

const char kUsage[] =
    "usage: zbitool pack OUT.zbi DIR [--info KEY=VALUE ...]\n"
    "       zbitool ls FILE\n"
    "       zbitool cat FILE NAME\n"
    "       zbitool verify FILE\n"
    "  pack    writes the files below DIR into an archive, with its information block\n"
    "  ls      lists the entries; cat  writes one entry to standard output\n"
    "  verify  checks every entry\n";

int usage(const std::string& message) {
    return korvel::tools::usageError("zbitool", message, kUsage);
}

// Puts one KEY=VALUE into the information block; false when the value does not fit the key. A
// repeated text key replaces the earlier value.
bool applyInfo(const std::string& key, const std::string& value, ZbiInfoSpec& info) {
    const std::map<std::string, std::string*> texts = {
        {"text1", &info.texts[0]}, {"text2", &info.texts[1]}, {"text3", &info.texts[2]}, {"text4", &info.texts[3]}};
    if (auto it = texts.find(key); it != texts.end()) {
        *it->second = value;
        return true;
    }
    if (key == "version") {
        std::size_t dot = value.find('.');
        // Split at the first dot, so "2.10" is major 2 and minor 10, not a decimal fraction. Both
        // halves must parse before they are compared with the limit, and 16383 is the highest
        // either may be.
        return dot != std::string::npos && parseWholeNumber(value.substr(0, dot), info.versionMajor) &&
               parseWholeNumber(value.substr(dot + 1), info.versionMinor) && info.versionMajor < 16384 &&
               info.versionMinor < 16384;
    }
    if (key == "infoversion") return parseWholeNumber(value, info.infoVersion);
    if (key == "variant") return parseWholeNumber(value, info.variant);
    if (key == "headerword") return parseWholeNumber(value, info.headerWord);
    if (key == "extraword") return parseWholeNumber(value, info.extraWord);
    // Any other key is accepted, so a misspelt "varient" does not fail but ends up as a pair. A
    // repeated key adds another pair.
    info.pairs.emplace_back(key, value);
    return true;
}

// The regular files below dir; false with a message when the folder cannot
// be listed.
bool listFiles(const fs::path& dir, std::vector<fs::path>& files) {
    // With the error code, the iterator reports failures through ec instead of throwing. The loop
    // ends both at the last file and on an error, and the check after it tells the two apart.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        std::cerr << "zbitool: cannot list " << dir.string() << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

// The files below dir as entries named by their relative paths. Their sizes
// are added up first, so that files an archive cannot hold are refused before
// any is read.
bool readEntries(const fs::path& dir, std::vector<ZbiEntrySpec>& entries) {
    std::vector<fs::path> files;
    if (!listFiles(dir, files)) return false;
    uint64_t total = 0;
    for (const fs::path& file : files) {
        std::error_code ec;
        const uint64_t size = fs::file_size(file, ec);
        if (ec) {
            std::cerr << "zbitool: cannot read " << file.string() << ": " << ec.message() << "\n";
            return false;
        }
        total += size;
        // Checked after each file, so the sum stops at the first one that goes over; a total of
        // exactly the limit passes. Only file contents are counted here, not the names.
        if (total > korvel::tools::kZbiMaxArchiveBytes) {
            std::cerr << "zbitool: the files in " << dir.string() << " hold more than an archive can ("
                      << korvel::tools::kZbiMaxArchiveBytes << " bytes)\n";
            return false;
        }
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        ZbiEntrySpec e;
        // generic_string separates folders with '/' on every platform, so a file "a.png" in the
        // subfolder "icons" is named "icons/a.png".
        e.name = fs::relative(file, dir).generic_string();
        e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without the end-of-file bit, and is
        // refused here instead of becoming an empty entry.
        if (!in.good() && !in.eof()) {
            std::cerr << "zbitool: cannot read " << file.string() << "\n";
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// Expects the output in argv[2] and the folder in argv[3], with options only after them. A bad
// --info value returns 2, a failure with the files returns 1. The archive is built in memory and
// written last.
int pack(int argc, char** argv) {
    if (argc < 4) return usage("too few arguments");
    ZbiInfoSpec info;
    for (int i = 4; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg != "--info") return usage((arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg);
        if (i + 1 >= argc) return usage("--info needs KEY=VALUE");
        std::string pair = argv[++i];
        std::size_t eq = pair.find('=');
        // Split at the first '=', so "note=a=b" stores "a=b" under "note". The value may be empty,
        // the key may not.
        if (eq == std::string::npos || eq == 0 || !applyInfo(pair.substr(0, eq), pair.substr(eq + 1), info)) {
            std::cerr << "zbitool: bad --info " << pair << "\n";
            return 2;
        }
    }
    const fs::path dir = argv[3];
    std::error_code ec;
    // Given an error code, this is simply false for a path that does not exist, where the other
    // form could throw.
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "zbitool: " << dir.string() << " is not a folder\n";
        return 1;
    }
    std::vector<ZbiEntrySpec> entries;
    if (!readEntries(dir, entries)) return 1;
    // The order in which a folder is listed is not specified; sorting by name makes it the same
    // for the same files.
    std::sort(entries.begin(), entries.end(),
              [](const ZbiEntrySpec& a, const ZbiEntrySpec& b) { return a.name < b.name; });
    std::vector<uint8_t> bytes;
    std::string error;
    if (!korvel::tools::buildZbi(entries, info, bytes, error)) {
        std::cerr << "zbitool: " << error << "\n";
        return 1;
    }
    if (!korvel::mapwriter::writeFileBytes(argv[2], bytes)) {
        std::cerr << "zbitool: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

bool openArchive(korvel::ZbiArchive& archive, const char* path) {
    if (archive.open(path)) return true;
    std::cerr << "zbitool: " << archive.lastError() << "\n";
    return false;
}

// Prints the names as the index yields them, one to a line.
int list(const char* path) {
    korvel::ZbiArchive archive;
    if (!openArchive(archive, path)) return 1;
    korvel::NameTrie& names = archive.names();
    if (!names.beginPrefix("")) return 0;
    while (names.nextEntry() != 0) std::cout << names.name() << "\n";
    // nextEntry gives 0 at the end and also when the index is damaged, so this check is what
    // separates a full listing from a broken one. Names found before the damage have been printed
    // by then.
    if (names.failed()) {
        std::cerr << "zbitool: " << path << ": malformed name index: " << names.lastError() << "\n";
        return 1;
    }
    return 0;
}

// Copies the entry piece by piece from the stream's buffer, so its size does not matter for
// memory.
int cat(const char* path, const char* name) {
    korvel::ZbiArchive archive;
    if (!openArchive(archive, path)) return 1;
    korvel::BufferedFile stream;
    uint32_t size = 0;
    if (!archive.openEntry(name, stream, size)) {
        std::cerr << "zbitool: " << path << ": no entry " << name
                  << (archive.lastError().empty() ? "" : " (" + archive.lastError() + ")") << "\n";
        return 1;
    }
    uint32_t left = size;
    while (left > 0) {
        // Refilled only once everything buffered is consumed. When nothing more comes while bytes
        // are still owed, the entry is incomplete; what was written up to then stays in the
        // output.
        if (stream.cursor() == stream.end() && stream.refill() == 0) {
            std::cerr << "zbitool: " << path << ": entry " << name << " cut short\n";
            return 1;
        }
        // The buffer may reach beyond the entry: with 10 bytes left and 4096 buffered, only 10 are
        // written.
        const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(stream.end() - stream.cursor()));
        std::cout.write(reinterpret_cast<const char*>(stream.cursor()), static_cast<std::streamsize>(n));
        stream.consume(n);
        left -= static_cast<uint32_t>(n);
    }
    // A failed write leaves its mark on the stream, so a copy that did not get through gives exit
    // code 1.
    return std::cout ? 0 : 1;
}

// Prints "ok" only after three steps: the archive opens, its stored checksum equals the computed
// one, and its information block can be read.
int verify(const char* path) {
    korvel::ZbiArchive archive;
    if (!openArchive(archive, path)) return 1;
    uint32_t stored = 0;
    uint32_t computed = 0;
    // Works from the path and not from the archive opened above.
    if (!korvel::ZbiArchive::verify(path, stored, computed)) {
        std::cerr << "zbitool: " << path << ": cannot compute the checksum\n";
        return 1;
    }
    if (stored != computed) {
        std::cerr << "zbitool: " << path << ": checksum mismatch (stored " << stored << ", computed " << computed
                  << ")\n";
        return 1;
    }
    std::unique_ptr<korvel::ArchiveInfo> info;
    archive.readInfo(info, true);
    // Success is judged by whether an information block was delivered.
    if (!info) {
        std::cerr << "zbitool: " << archive.lastError() << "\n";
        return 1;
    }
    std::cout << "ok\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (argc < 2) return usage("no command given");
    const std::string command = argv[1];
    if (command == "pack") return pack(argc, argv);
    // Counts include the program name and the command: cat takes a file and an entry name, ls and
    // verify just a file. pack has been dealt with above, as its number of arguments varies.
    const int wanted = command == "cat" ? 4 : 3;
    // Tested before the count, so that a mistyped command is named as such and not reported as
    // having too few arguments.
    if (command != "ls" && command != "cat" && command != "verify") return usage("unknown command " + command);
    if (argc != wanted) return usage(argc < wanted ? "too few arguments" : "too many arguments");
    if (command == "ls") return list(argv[2]);
    if (command == "cat") return cat(argv[2], argv[3]);
    return verify(argv[2]);
}

// Opens arbitrary bytes as a ".zbi" archive: header, name trie lookups and
// enumeration, entry streams, the information block and the checksum.
#include "FuzzScratch.h"
#include "core/io/BufferedFile.h"
#include "datafile/ZbiArchive.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("fuzz_zbi_archive", ".zbi");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;

    korvel::ZbiArchive archive;
    if (!archive.open(path)) return 0;
    korvel::NameTrie& names = archive.names();
    // Names are gathered before an entry is opened, so no opening happens in the middle of the
    // enumeration. The limit of 64 ends the walk even if the bytes describe a huge or endless
    // trie.
    std::vector<std::string> found;
    if (names.beginPrefix("")) {
        while (names.nextEntry() != 0 && found.size() < 64) found.push_back(names.name());
    }
    for (const std::string& name : found) {
        korvel::BufferedFile stream;
        uint32_t entrySize = 0;
        archive.openEntry(name, stream, entrySize);
    }
    korvel::BufferedFile stream;
    uint32_t entrySize = 0;
    // This name is asked for whether or not the enumeration gave it, so the lookup of an absent
    // entry is covered as well.
    archive.openEntry("images/icon.png", stream, entrySize);
    std::unique_ptr<korvel::ArchiveInfo> info;
    archive.readInfo(info, true);
    if (info) info->getValue("key");
    uint32_t stored = 0;
    uint32_t computed = 0;
    // The check takes the path rather than the archive object, which is still open at this point.
    korvel::ZbiArchive::verify(path, stored, computed);
    return 0;
}

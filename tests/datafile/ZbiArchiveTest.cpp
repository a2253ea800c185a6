/*
 * Checks how ZbiArchive opens an archive, finds and lists entries through its name trie, reads the
 * information block and verifies the checksum. The tests build archives in memory with buildZbi,
 * write them to a temporary directory and open them from there. Where damage is tested, the
 * ZbiLayout filled in by the builder gives the offsets to patch, so patching comes after building
 * and before writing. Errors show up as a refused call, an absent entry or an enumeration that
 * stops, with lastError or failed() telling more.
 */
#include "datafile/ZbiArchive.h"

#include "archive/ZbiWriter.h"
#include "core/io/BufferedFile.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using tools::ZbiEntrySpec;
using tools::ZbiInfoSpec;
using tools::ZbiLayout;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

class ZbiArchiveTest : public ::testing::Test {
protected:
    std::string write(const std::vector<uint8_t>& bytes, const std::string& name = "a.zbi") {
        return dir_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A failed build is recorded without ending the test, so the caller still goes on with
    // whatever bytes came back. Passing a layout yields the offsets needed for patching.
    std::vector<uint8_t> build(const std::vector<ZbiEntrySpec>& entries, const ZbiInfoSpec& info = {},
                               ZbiLayout* layout = nullptr) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::buildZbi(entries, info, bytes, error, layout)) << error;
        return bytes;
    }
    // Returns a marker for an entry that can't be opened, because an empty string is the valid
    // content of an empty entry.
    std::string readEntry(ZbiArchive& archive, const std::string& name) {
        BufferedFile stream;
        uint32_t size = 0;
        if (!archive.openEntry(name, stream, size)) return "<absent>";
        std::string out;
        // When the cursor meets the end of the buffer, refill fetches more and answers 0 if
        // nothing came. A stream that ends early thus gives a shorter string instead of looping
        // forever.
        while (out.size() < size && (stream.cursor() != stream.end() || stream.refill() != 0)) {
            // The buffer may reach beyond the entry, so a step takes no more than the bytes the
            // entry still lacks.
            std::size_t n = std::min<std::size_t>(size - out.size(), stream.end() - stream.cursor());
            out.append(reinterpret_cast<const char*>(stream.cursor()), n);
            stream.consume(n);
        }
        return out;
    }
    // The marker tells an unknown prefix from a listing that yields nothing. nextEntry answers 0
    // both at the end and on damage, so a caller who must know which it was asks failed()
    // afterwards.
    std::vector<std::string> names(ZbiArchive& archive, const std::string& prefix) {
        std::vector<std::string> found;
        NameTrie& trie = archive.names();
        if (!trie.beginPrefix(prefix)) return {"<no prefix>"};
        while (trie.nextEntry() != 0) found.push_back(trie.name());
        return found;
    }

    test::TempDir dir_;
};

TEST_F(ZbiArchiveTest, EntriesOpenByNameWithoutCase) {
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(write(
        build({{"Images/Icon.PNG", bytesOf("icon bytes")}, {"images/other.png", bytesOf("other")}, {"empty", {}}}))))
        << archive.lastError();
    EXPECT_EQ(readEntry(archive, "images/icon.png"), "icon bytes");
    EXPECT_EQ(readEntry(archive, "IMAGES/ICON.png"), "icon bytes");
    EXPECT_EQ(readEntry(archive, "images/other.png"), "other");
    EXPECT_EQ(readEntry(archive, "empty"), "");
    // Near misses that must not match: a bare directory prefix, a space for the dot, a name cut
    // short, the empty name, a path below an entry and a letter beyond ASCII.
    for (const char* absent : {"images", "images/icon png", "images/icon.pn", "", "images/icon.png/x", "ä"}) {
        EXPECT_EQ(readEntry(archive, absent), "<absent>") << absent;
    }
    archive.close();
    EXPECT_EQ(readEntry(archive, "empty"), "<absent>");
}

TEST_F(ZbiArchiveTest, EnumerationPutsShorterNamesFirstAndFollowsTheAlphabet) {
    std::vector<ZbiEntrySpec> entries;
    for (const char* n : {"b", "a.b", "a-b", "a_b", "a/b", "ab", "a0", "a", "9"}) entries.push_back({n, {}});
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(write(build(entries))));
    // The order is that of the trie's alphabet and not of ASCII: digits, letters, then slash,
    // underscore, hyphen and dot. A name that ends comes before its extensions, so "a" precedes
    // "a0".
    EXPECT_EQ(names(archive, ""), (std::vector<std::string>{"9", "a", "a0", "ab", "a/b", "a_b", "a-b", "a.b", "b"}));
    EXPECT_EQ(names(archive, "a/"), (std::vector<std::string>{"a/b"}));
    EXPECT_EQ(names(archive, "c"), (std::vector<std::string>{"<no prefix>"}));
    EXPECT_EQ(names(archive, "abcd"), (std::vector<std::string>{"<no prefix>"}));  // longer than any name
}

TEST_F(ZbiArchiveTest, OpenRejectsBadHeaders) {
    ZbiLayout layout;
    std::vector<uint8_t> good = build({{"a", bytesOf("data")}}, {}, &layout);
    // Returns a copy of the good archive with one little-endian 32-bit word replaced, so the cases
    // don't affect one another.
    auto patched = [&](uint32_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> noInfo = good;
    // Clearing bits 2 and 3 of the flags makes the archive claim to have no information block,
    // although its bytes are still there.
    noInfo[9] &= static_cast<uint8_t>(~0x0C);  // the flags byte after a one-byte longest-name length
    // The patched words are the data base at offset 0, the root offset at 4 and the stored file
    // size 4 bytes into the information block.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"one byte longer than stored", longer, "differs from the file size"},
        {"stored size one less", patched(layout.infoOffset + 4, static_cast<uint32_t>(good.size() - 1)),
         "differs from the file size"},
        {"no information block", noInfo, "archive without an information block"},
        {"data base beyond the file", patched(0, 0xFFFFFF00u), "index runs past the end of the file"},
        {"root outside the index", patched(4, layout.dataBase + 8), "root node outside the index"},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "archive header cut short"},
    };
    // One object serves all cases, so a refused open also has to leave it closed and ready for the
    // next attempt.
    ZbiArchive archive;
    for (const Case& c : cases) {
        EXPECT_FALSE(archive.open(write(c.bytes))) << c.what;
        EXPECT_FALSE(archive.isOpen()) << c.what;
        EXPECT_THAT(archive.lastError(), ::testing::HasSubstr(c.reason)) << c.what;
    }
    EXPECT_FALSE(archive.open(dir_.file("missing.zbi")));
}

TEST_F(ZbiArchiveTest, DamagedTrieAndEntriesAreRefusedNotFollowed) {
    ZbiLayout layout;
    std::vector<uint8_t> good = build({{"ab", bytesOf("data")}}, {}, &layout);
    // The root node is mask1, mask2, one distance: a zero distance would loop.
    std::vector<uint8_t> zeroDistance = good;
    zeroDistance[layout.rootOffset + 2] = 0;
    ZbiArchive archive;
    // Opening succeeds because the damaged distance is met only when a lookup walks the trie.
    ASSERT_TRUE(archive.open(write(zeroDistance)));
    EXPECT_EQ(readEntry(archive, "ab"), "<absent>");
    EXPECT_NE(archive.lastError().find("distance"), std::string::npos) << archive.lastError();
    // The empty prefix is still found, so the result is an empty list and not the marker for an
    // unknown prefix.
    EXPECT_EQ(names(archive, ""), std::vector<std::string>{});

    // An entry whose size runs past the file.
    std::vector<uint8_t> tooLong = good;
    tooLong[layout.rootOffset - 4] = 0x7F;  // the size of the one entry: its node comes first
    // The checksum is computed again over the altered bytes and stored, so the entry's size is the
    // one thing wrong with this archive.
    const uint32_t checksum = tools::zbiChecksum(tooLong, layout.checksumOffset);
    for (int i = 0; i < 4; ++i) tooLong[layout.checksumOffset + i] = static_cast<uint8_t>(checksum >> (8 * i));
    ASSERT_TRUE(archive.open(write(tooLong)));
    EXPECT_EQ(readEntry(archive, "ab"), "<absent>");

    // A longest-name length below the real names: enumeration stops.
    std::vector<uint8_t> shortMax = good;
    // Byte 8 holds the longest-name length. With 1 stored there, the two-character name "ab"
    // exceeds the limit and the listing fails before returning it.
    shortMax[8] = 1;
    ASSERT_TRUE(archive.open(write(shortMax)));
    EXPECT_EQ(names(archive, ""), std::vector<std::string>{});
    EXPECT_TRUE(archive.names().failed());
}

TEST_F(ZbiArchiveTest, InformationBlockKindsAndVersions) {
    // Covers plain and extended records under information versions 3 and 4, as the version decides
    // which fields are read back.
    struct Case {
        bool extended;
        uint8_t version;
    } cases[] = {{false, 3}, {true, 3}, {false, 4}, {true, 4}};
    for (const Case& c : cases) {
        ZbiInfoSpec spec;
        spec.extended = c.extended;
        spec.infoVersion = c.version;
        spec.versionMajor = 3;
        spec.versionMinor = 206;
        spec.texts = {"one", "two", "three", "four"};
        spec.extraTexts = {"x1", "x2"};
        spec.headerWord = 77;
        spec.pairs = {{"lang", "en"}, {"voice", "Anna"}, {"lang", "de"}};
        ZbiArchive archive;
        ASSERT_TRUE(archive.open(write(build({{"a", {}}}, spec))));
        std::unique_ptr<ArchiveInfo> info;
        archive.readInfo(info, true);
        ASSERT_TRUE(info) << archive.lastError();
        EXPECT_EQ(info->isExtended(), c.extended);
        EXPECT_EQ(info->versionMinor, 206);
        EXPECT_EQ(info->headerWord, 77u);
        EXPECT_EQ(info->texts.at(2), "three");
        // From version 4 on the record has a fourth text, key and value pairs and a signature that
        // must equal the stored one. The version 3 record built from the same spec yields three
        // texts and no signature, and its variant tells plain (0) from extended (1).
        if (c.version >= 4) {
            EXPECT_EQ(info->texts.at(3), "four");
            ASSERT_NE(info->getValue("voice"), nullptr);
            EXPECT_EQ(*info->getValue("voice"), "Anna");
            // Keys of the pairs are matched with case, unlike entry names.
            EXPECT_EQ(info->getValue("Voice"), nullptr);
            EXPECT_EQ(info->signature(), info->storedSignature);
        } else {
            EXPECT_EQ(info->texts.size(), 3u);
            EXPECT_FALSE(info->signature().has_value());
            EXPECT_EQ(info->variant, c.extended ? 1u : 0u);
            if (c.extended) {
                // The cast is valid only for an extended record, hence the check on c.extended
                // around it.
                EXPECT_EQ(static_cast<ExtendedArchiveInfo&>(*info).extraTexts[1], "x2");
            }
        }
        std::unique_ptr<ArchiveInfo> again = std::move(info);
        ArchiveInfo* kept = again.get();
        archive.readInfo(again, true);  // a record already held stays
        EXPECT_EQ(again.get(), kept);
    }
}

TEST_F(ZbiArchiveTest, TamperedSignatureDropsTheRecord) {
    ZbiInfoSpec spec;
    spec.texts[0] = "content";
    spec.texts[3] = "four";
    spec.pairs = {{"key", "value"}};
    ZbiLayout layout;
    std::vector<uint8_t> bytes = build({{"a", {}}}, spec, &layout);
    // The first text starts after the version byte and the two one-byte version numbers.
    bytes[layout.infoVersionOffset + 3] = 'C';
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(write(bytes)));
    std::unique_ptr<ArchiveInfo> info;
    // With false as the second argument the signature isn't enforced, so the altered text is
    // handed out as it stands.
    archive.readInfo(info, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->texts.at(0), "Content");
    // readInfo keeps a record that is already held, so without this reset the next call would
    // leave the unchecked one in place.
    info.reset();
    archive.readInfo(info, true);
    EXPECT_FALSE(info);
    EXPECT_NE(archive.lastError().find("signature"), std::string::npos);
}

TEST_F(ZbiArchiveTest, ChecksumCoversContentButNotTheInfoVersion) {
    ZbiLayout layout;
    std::vector<uint8_t> bytes = build({{"a", bytesOf("payload")}}, {}, &layout);
    // The two start values differ, so equal values after the call can't be left over from here.
    uint32_t stored = 0, computed = 1;
    ASSERT_TRUE(ZbiArchive::verify(write(bytes), stored, computed));
    EXPECT_EQ(stored, computed);

    std::vector<uint8_t> newVersion = bytes;
    // The information version byte lies outside the checksum, so changing it leaves the stored and
    // computed sums equal.
    newVersion[layout.infoVersionOffset] = 9;
    ASSERT_TRUE(ZbiArchive::verify(write(newVersion), stored, computed));
    EXPECT_EQ(stored, computed);

    std::vector<uint8_t> changed = bytes;
    changed[layout.dataBase] ^= 1;
    // verify returns true although the sums differ: the result says that both could be obtained,
    // and comparing them is left to the caller.
    ASSERT_TRUE(ZbiArchive::verify(write(changed), stored, computed));
    EXPECT_NE(stored, computed);

    // The flag is set before the call, so the computation has to give up and return false.
    std::atomic<int> abort{1};
    uint32_t sum = 0;
    EXPECT_FALSE(computeFileChecksum(write(bytes), sum, 0, 0, &abort));
    std::atomic<uint8_t> progress{0};
    EXPECT_TRUE(computeFileChecksum(write(bytes), sum, static_cast<uint32_t>(bytes.size()), 0, nullptr, &progress));
    EXPECT_EQ(progress.load(), 100);
    // The fourth argument lies one byte beyond the file's size, which is refused.
    EXPECT_FALSE(computeFileChecksum(write(bytes), sum, 0, static_cast<uint32_t>(bytes.size() + 1)));
}

}  // namespace
}  // namespace korvel

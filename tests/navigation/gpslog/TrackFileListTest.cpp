// The track file upload list over real folders: scanning, binary contents
// handed out whole, deletion after acceptance, refused paths and the
// service's answers.
#include "navigation/gpslog/TrackFileList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvel {
namespace {

// The temporary stream closes at the end of the statement, so the file is complete on return. A
// failed open goes unreported, and the folder must already exist.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Goes by the length, so zero bytes are kept. The data must not be null, which is why the end of
// the list is checked on the pointer itself.
std::string contentOf(const UploadContent& c) {
    return std::string(reinterpret_cast<const char*>(c.data), c.length);
}

TEST(TrackFileList, AFolderWithATrailingSlashFindsItsTrackFilesWholeEvenBinaryOnes) {
    test::TempDir dir;
    const std::string folder = dir.file("logs");
    // Creates both "logs" and "old" below it.
    std::filesystem::create_directories(folder + "/old");
    const std::string binary("\x01\x00\x02\x00\xff", 5);
    writeBytes(folder + "/a.tck", binary);
    writeBytes(folder + "/b.tck", "");
    writeBytes(folder + "/notes.txt", "not a track");
    writeBytes(folder + "/old/c.tck", "in a subfolder");

    TrackFileList list;
    EXPECT_FALSE(list.scan()) << "no folder yet";
    EXPECT_FALSE(list.addFolder(nullptr));
    // The trailing slash is dropped on adding, so joined paths hold a single one.
    ASSERT_TRUE(list.addFolder((folder + "/").c_str()));
    EXPECT_EQ(list.folders().front(), folder);
    ASSERT_TRUE(list.scan());
    ASSERT_EQ(list.paths(), (std::vector<std::string>{folder + "/a.tck", folder + "/b.tck"}));

    ASSERT_TRUE(list.hasNext());
    EXPECT_EQ(contentOf(list.current()), binary) << "a zero byte does not end the content";
    // Steps past a.tck without deleting it, which is why that file still exists at the end.
    EXPECT_TRUE(list.next());
    const UploadContent empty = list.current();
    // A non-null pointer with length 0 tells an empty track from the end of the list, where the
    // pointer is null.
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.data[0], 0) << "an empty track is one zero byte";
    EXPECT_TRUE(list.removeCurrent());
    EXPECT_FALSE(std::filesystem::exists(folder + "/b.tck"));
    EXPECT_FALSE(list.hasNext());
    EXPECT_EQ(list.current().data, nullptr);
    EXPECT_FALSE(list.removeCurrent()) << "at the end nothing is deleted";
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.tck"));

    // A new scan replaces the old paths and puts the cursor back to the start.
    ASSERT_TRUE(list.scan());
    EXPECT_EQ(list.paths(), std::vector<std::string>{folder + "/a.tck"}) << "a deleted file is not found again";
    EXPECT_EQ(list.cursor(), 0u);
}

// Takes a path of exactly the limit and leaves out one a single character longer. The 1 and 4
// taken off stand for the slash and ".tck": with a limit of 200 and a folder of 40 characters,
// room is 155 and 40 + 1 + 155 + 4 = 200.
TEST(TrackFileList, OverLongPathsAreNotTakenSoNoCutPathIsEverDeleted) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    // Fill the path up to exactly the limit with one name, one past it with another.
    const size_t room = TrackFileList::kMaxPathCharacters - folder.size() - 1 - 4;
    const std::string fits = std::string(room, 'f') + ".tck";
    const std::string tooLong = std::string(room + 1, 'g') + ".tck";
    // Common file systems allow 255 bytes in one name. A longer one would not be created, and its
    // absence from the list would then prove nothing.
    ASSERT_LE(tooLong.size(), 255u) << "the test folder is too deep for this check";
    writeBytes(folder + "/" + fits, "x");
    writeBytes(folder + "/" + tooLong, "y");
    TrackFileList list;
    list.addFolder(folder.c_str());
    ASSERT_TRUE(list.scan());
    EXPECT_EQ(list.paths(), std::vector<std::string>{folder + "/" + fits});
}

// The match is exact in case and needs the full stop within the given length: "Ok." with length 2
// is only "Ok" and means try again. Text behind the full stop is ignored, and whatever matches
// neither "Ok." nor "Refused." means try again, null and empty included.
TEST(TrackFileList, OnlyTheStartOfTheAnswerCountsAndLengthBoundsTheRead) {
    TrackFileList list;
    struct Case {
        const char* text;
        size_t length;
        int answer;
    };
    // Has no closing zero, so the parser has to stop at the length.
    const char unterminated[3] = {'O', 'k', '.'};
    const Case cases[] = {
        {"Ok.", 3, UploadSource::kAccepted},     {"Ok. 12 points stored", 20, UploadSource::kAccepted},
        {"OK.", 3, UploadSource::kTryAgain},     {"Try again.", 10, UploadSource::kTryAgain},
        {"Refused.", 8, UploadSource::kRefused}, {"Refused", 7, UploadSource::kTryAgain},
        {"Ok.", 2, UploadSource::kTryAgain},     {unterminated, 3, UploadSource::kAccepted},
        {"", 0, UploadSource::kTryAgain},        {nullptr, 5, UploadSource::kTryAgain},
    };
    for (const Case& c : cases) EXPECT_EQ(list.parseResponse(c.text, c.length), c.answer) << (c.text ? c.text : "null");
}

}  // namespace
}  // namespace korvel

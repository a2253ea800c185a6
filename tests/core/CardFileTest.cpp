// The reader of card files: a regular file within the bound is read; what
// a card could ship in its place (a folder, a named pipe, a link to an
// endless device, a huge file) is refused at once with the reason.
#include "core/io/CardFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;

TEST(CardFile, ARegularFileWithinTheBoundIsReadAndNothingElse) {
    test::TempDir dir;
    const std::string text = dir.write("Korvel.ini", "[Settings]\nDPI=96\n");
    fs::create_symlink(text, dir.path() / "linked.ini");
    fs::create_directories(dir.path() / "folder.ini");
    ASSERT_EQ(::mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zero.ini");
    dir.write("large.ini", std::string(65, 'x'));
    struct Case {
        const char* name;
        CardFileText::Status status;
        const char* reason;
    };
    const Case cases[] = {
        {"Korvel.ini", CardFileText::Status::Read, ""},
        {"linked.ini", CardFileText::Status::Read, ""},
        {"missing.ini", CardFileText::Status::Missing, ""},
        {"folder.ini", CardFileText::Status::Refused, "it is a folder"},
        {"pipe.ini", CardFileText::Status::Refused, "it is no regular file"},
        {"zero.ini", CardFileText::Status::Refused, "it is no regular file"},
        {"large.ini", CardFileText::Status::Refused, "it is larger than 64 bytes"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        const CardFileText file = readCardFile(path, 64);
        EXPECT_EQ(file.status, c.status) << c.name;
        if (c.status == CardFileText::Status::Read) {
            EXPECT_EQ(file.bytes, "[Settings]\nDPI=96\n");
        } else {
            EXPECT_TRUE(file.bytes.empty()) << c.name;
        }
        if (c.status == CardFileText::Status::Refused) {
            EXPECT_EQ(file.refusal, path + " is not read: " + c.reason);
        } else {
            EXPECT_EQ(file.refusal, "") << c.name;
        }
    }
}

}  // namespace
}  // namespace korvel

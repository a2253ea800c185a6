#include "core/io/BufferedFile.h"
#include "core/io/ErrorLog.h"
#include "core/io/File.h"
#include "core/io/WritableFile.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

namespace korvel {
namespace {

using ::testing::MatchesRegex;

std::string patternBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    }
    return bytes;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class FileTest : public ::testing::Test {
protected:
    void TearDown() override { closeErrorLog(); }
    test::TempDir dir;
};

TEST_F(FileTest, BaseOffsetCountsForAbsolutePositionsOnly) {
    const std::string bytes = patternBytes(100);
    const std::string path = dir.write("data.bin", bytes);
    File file;
    ASSERT_TRUE(file.openEx(path, 40, false));
    EXPECT_EQ(file.seekTo(2), 42);
    char got[4];
    ASSERT_EQ(file.read(got, 4), 4);
    EXPECT_EQ(std::string(got, 4), bytes.substr(42, 4));
    EXPECT_EQ(file.skip(10), 56);  // relative moves ignore the base
    EXPECT_EQ(file.tell(), 56);
    EXPECT_EQ(file.seek(-1, 2), 99);
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.size(), 100u);
    EXPECT_EQ(file.read(got, 4), 1);  // short only at the end
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.seekEnd(), 100);
    EXPECT_EQ(readFromFile(got, 4, &file), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.close(), -1);
    EXPECT_EQ(file.size(), 0u);
    EXPECT_EQ(file.read(got, 1), -1);
}

TEST_F(FileTest, OpensOnlyExistingFilesAndAcceptsBackslashes) {
    dir.write("sub/x.txt", "abc");
    File file;
    EXPECT_FALSE(file.open((dir.path() / "missing").string()));
    EXPECT_FALSE(file.open(dir.path().string()));  // a folder is not a file
    EXPECT_FALSE(file.open(""));
    EXPECT_TRUE(file.open(dir.path().string() + "\\sub\\x.txt"));
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(file.openInFolder((dir.path() / "sub").string(), "x.txt"));
    EXPECT_EQ(file.baseOffset(), 0u);
}

TEST_F(FileTest, FailingReadIsRetriedThreeTimesAndLogged) {
    const std::string log = dir.file("fileReaderErrors.txt");
    ASSERT_TRUE(openErrorLog(log));
    EXPECT_FALSE(openErrorLog(log));
    // Address 0 of the process's own memory is never mapped: every read fails.
    File file;
    ASSERT_TRUE(file.open("/proc/self/mem"));
    char buffer[16];
    EXPECT_EQ(file.read(buffer, sizeof buffer), -1);
    ASSERT_TRUE(closeErrorLog());
    EXPECT_FALSE(closeErrorLog());
    EXPECT_FALSE(logErrorLine("closed\n"));
    const std::string text = readWhole(log);
    EXPECT_THAT(text, MatchesRegex("(\\([0-9]+/[0-9]+/[0-9]+ [0-9]+:[0-9]+:[0-9]+\\) "
                                   "read \\(void\\* aBuffer , 16\\) failed \\(retry [123]\\)!\n){3}"));
    EXPECT_NE(text.find("(retry 3)"), std::string::npos);
}

TEST_F(FileTest, ErrorLogAppendsToAnExistingLog) {
    const std::string log = dir.write("log.txt", "old line\n");
    ASSERT_TRUE(openErrorLog(log));
    EXPECT_TRUE(logErrorLine("new line\n"));
    EXPECT_TRUE(logErrorLine("an entry without its line end"));
    EXPECT_TRUE(logErrorLine(""));
    ASSERT_TRUE(closeErrorLog());
    EXPECT_THAT(readWhole(log), MatchesRegex("old line\n\\(.*\\) new line\n\\(.*\\) an entry without its line end\n"
                                             "\\([^)]*\\) \n"));
}

TEST_F(FileTest, BufferedSeekServesTheFirstHalfFromTheBuffer) {
    const std::string bytes = patternBytes(3000);
    BufferedFile file;
    EXPECT_FALSE(file.seek(uint64_t{0}));  // no buffer yet
    ASSERT_TRUE(file.openRandom(dir.write("data.bin", bytes)));
    ASSERT_TRUE(file.attachBuffer());
    const uint8_t* start = file.cursor();
    const uint8_t* end = file.end();
    ASSERT_EQ(end - start, 1024);

    ASSERT_TRUE(file.seek(uint64_t{512}));  // the last position of the first half
    EXPECT_EQ(file.cursor(), start + 512);
    EXPECT_EQ(file.end(), end);
    EXPECT_EQ(file.position(), 512u);

    ASSERT_TRUE(file.seek(uint64_t{513}));  // second half: refilled from there
    EXPECT_EQ(file.cursor(), start);
    EXPECT_EQ(file.end() - file.cursor(), 1024);
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[513]));

    ASSERT_TRUE(file.seek(uint64_t{100}));  // behind the buffer: refilled
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[100]));
    EXPECT_EQ(file.position(), 100u);

    ASSERT_TRUE(file.seek(uint64_t{2500}));  // near the end: what is left
    EXPECT_EQ(file.end() - file.cursor(), 500);
    file.consume(400);
    EXPECT_EQ(file.refill(), 100u);  // nothing more in the file
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[2900]));
    EXPECT_EQ(file.position(), 2900u);

    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.cursor(), nullptr);
    EXPECT_FALSE(file.seek(uint64_t{0}));
}

TEST_F(FileTest, BufferedPositionsCountFromTheBaseOffset) {
    const std::string bytes = patternBytes(3000);
    BufferedFile file;
    ASSERT_TRUE(file.openEx(dir.write("data.bin", bytes), 1000, false));
    ASSERT_TRUE(file.attachBuffer());
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[1000]));
    ASSERT_TRUE(file.seek(uint64_t{300}));  // inside the buffer
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[1300]));
    file.consume(1000);  // cannot pass the end of the buffer
    EXPECT_EQ(file.cursor(), file.end());
    EXPECT_EQ(file.refill(), 976u);
    EXPECT_EQ(*file.cursor(), static_cast<uint8_t>(bytes[2024]));
    EXPECT_EQ(file.position(), 1024u);
}

TEST_F(FileTest, WritableOpenModes) {
    const std::string missing = dir.file("missing.txt");
    WritableFile file;
    EXPECT_FALSE(file.open(missing, 0, 0));
    EXPECT_FALSE(file.open(missing, 2, 0));  // no such mode
    EXPECT_FALSE(file.isOpen());

    const std::string existing = dir.write("existing.txt", "0123456789");
    ASSERT_TRUE(file.open(existing, 0, 0));  // rewritten from its start, not emptied
    EXPECT_EQ(file.write("ab", 2), 2);
    file.close();
    EXPECT_EQ(readWhole(existing), "ab23456789");

    ASSERT_TRUE(file.open(existing, 1, 0));  // emptied
    EXPECT_EQ(file.seekEnd(), 0);
    EXPECT_TRUE(file.writeString("hi"));
    EXPECT_EQ(file.tell(), 3);
    EXPECT_TRUE(file.flush());
    EXPECT_EQ(file.rewind(), 0);
    file.close();
    EXPECT_EQ(readWhole(existing), std::string("hi\0", 3));

    ASSERT_TRUE(file.open(missing, 7, 1));  // share-read creates whatever the create value
    EXPECT_EQ(file.seekEnd(), 0);
    file.close();
    EXPECT_EQ(file.write("x", 1), -1);
    EXPECT_FALSE(file.open((dir.path() / "no/such/f.txt").string(), 1, 0));

    // A link is refused in every mode; the file it names keeps its bytes.
    std::filesystem::create_symlink(existing, dir.path() / "link.txt");
    for (const int create : {0, 1}) {
        EXPECT_FALSE(file.open(dir.file("link.txt"), create, 0)) << create;
    }
    EXPECT_EQ(readWhole(existing), std::string("hi\0", 3));
}

// What a card may hold where a file belongs, a named pipe or a link to a
// device, is refused at once with the reason by the reader and the writer;
// neither waits for the pipe's other end. An open that waits is freed by
// opening that end after five seconds, so that it fails the test instead of
// hanging it.
TEST_F(FileTest, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
    const std::string pipe = dir.file("pipe.map");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.map");
    const auto refusedAtOnce = [&pipe](const std::function<bool()>& open, int otherEnd) {
        auto opened = std::async(std::launch::async, open);
        if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            const int freeing = ::open(pipe.c_str(), otherEnd | O_NONBLOCK);
            opened.wait();
            ::close(freeing);
            return false;
        }
        return !opened.get();
    };
    for (const char* name : {"pipe.map", "zero.map"}) {
        const std::string path = dir.file(name);
        File file;
        EXPECT_TRUE(refusedAtOnce([&] { return file.open(path); }, O_WRONLY)) << name;
        EXPECT_EQ(file.openError(), "it is no regular file") << name;
        EXPECT_FALSE(file.isOpen()) << name;
        WritableFile written;
        EXPECT_TRUE(refusedAtOnce([&] { return written.open(path, 0, 0); }, O_RDONLY)) << name;
        EXPECT_FALSE(written.isOpen()) << name;
    }
    File file;
    EXPECT_FALSE(file.open(dir.file("missing.map")));
    EXPECT_EQ(file.openError(), "it is missing");
    EXPECT_FALSE(file.open(dir.path().string()));
    EXPECT_EQ(file.openError(), "it is a folder");
}

}  // namespace
}  // namespace korvel

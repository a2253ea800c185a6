/*
 * Tests the framed messages that a running program takes over a Unix socket, and the lock that
 * keeps it to one instance. A frame is a header with type and payload length, followed by the
 * payload; the header is decoded first, since its length tells how much payload to take. The
 * server hands each good frame to a handler and sends the handler's number back as the answer,
 * while a bad frame is dropped without one. A second instance that finds the lock taken hands over
 * to the first through a callback.
 */
#include "platform/linux/ShellSocket.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/Utf16Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace korvel::platform {
namespace {

// Copies by iterators and not through a C string, so zero bytes inside a frame survive.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ShellFrameTest, FramesTravelWhole) {
    // The long text holds a three-byte and a four-byte UTF-8 character. The four-byte one needs
    // two UTF-16 units, so the round trip covers surrogate pairs; the empty strings still travel
    // with their terminators.
    const ShellFrame frames[] = {
        {ShellFrameType::KorvelMsg, 256, {}, {}},
        {ShellFrameType::CopyData, 0, "Anna <+4231234567>",
         "<kv><location lat=\"47 10.000000\"></kv> \xe2\x82\xac \xf0\x9f\x9a\x97"},
        {ShellFrameType::CopyData, 0, "", ""},
        {ShellFrameType::Activate, 0, {}, {}},
        {ShellFrameType::ReleaseScreen, 0, {}, {}},
    };
    for (const ShellFrame& frame : frames) {
        const std::vector<uint8_t> bytes = bytesOf(encodeShellFrame(frame));
        ShellFrameType type{};
        uint32_t length = 0;
        std::string error;
        ASSERT_TRUE(decodeShellHeader(bytes.data(), type, length, error)) << error;
        // The length counts the payload alone, without the header.
        ASSERT_EQ(length, bytes.size() - kShellHeaderBytes);
        ShellFrame read;
        ASSERT_TRUE(decodeShellPayload(type, bytes.data() + kShellHeaderBytes, length, read, error)) << error;
        EXPECT_EQ(read.type, frame.type);
        EXPECT_EQ(read.value, frame.value);
        EXPECT_EQ(read.sender, frame.sender);
        EXPECT_EQ(read.text, frame.text);
    }
}

TEST(ShellFrameTest, BadFramesAreRefused) {
    std::string error;
    ShellFrameType type{};
    uint32_t length = 0;
    const uint8_t unknown[8] = {9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(decodeShellHeader(unknown, type, length, error));
    // The length field has its lowest byte first: 01 40 00 00 is 0x4001, or 16385.
    const uint8_t oversized[8] = {2, 0, 0, 0, 0x01, 0x40, 0, 0};  // 16385 bytes
    EXPECT_FALSE(decodeShellHeader(oversized, type, length, error));
    struct Case {
        ShellFrameType type;
        std::string payload;
    };
    // CopyData carries two UTF-16 strings, sender and text, each ended by a zero unit. In the
    // seven-byte case the first six bytes would be a valid payload ("a" and an empty text), so
    // only the stray last byte makes it bad. Activate has no payload, so a single byte is already
    // too much.
    const Case cases[] = {
        {ShellFrameType::KorvelMsg, std::string(3, '\1')},
        {ShellFrameType::CopyData, std::string("a\0b\0", 4)},        // no terminators
        {ShellFrameType::CopyData, std::string("a\0\0\0b\0", 6)},    // text not terminated
        {ShellFrameType::CopyData, std::string("a\0\0\0\0\0x", 7)},  // odd length
        {ShellFrameType::Activate, std::string("x", 1)},
    };
    for (const Case& c : cases) {
        ShellFrame frame;
        const std::vector<uint8_t> payload = bytesOf(c.payload);
        EXPECT_FALSE(decodeShellPayload(c.type, payload.data(), payload.size(), frame, error)) << c.payload.size();
    }
}

TEST(ShellFrameTest, SenderAddressAndUtf16) {
    // The address is what stands between the angle brackets. Without brackets the whole text is
    // taken, and without the closing one everything after the opening one.
    EXPECT_EQ(senderAddress("Anna <+4231234567>"), "+4231234567");
    EXPECT_EQ(senderAddress("+4231234567"), "+4231234567");
    EXPECT_EQ(senderAddress("Anna <+42312"), "+42312");
    // A lone surrogate and invalid UTF-8 become the replacement character.
    const uint8_t lone[] = {0x00, 0xD8, 0x41, 0x00};
    // The count 2 is in UTF-16 units, not bytes: D800, a high surrogate with no partner, and 0041.
    // The letter after the bad unit must not be swallowed.
    EXPECT_EQ(utf16ToUtf8(lone, 2),
              "\xef\xbf\xbd"
              "A");
    // The literal is split because "\xffb" would be read as one long hexadecimal escape. The
    // converted string is a temporary, but it lives until the end of the whole expression, so its
    // data stays valid during the call.
    EXPECT_EQ(utf16ToUtf8(reinterpret_cast<const uint8_t*>(utf8ToUtf16("\xff"
                                                                       "b")
                                                               .data()),
                          2),
              "\xef\xbf\xbd"
              "b");
}

class ShellSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The handler fills received_ under the mutex, as it does not run in the test's own flow.
        // It answers 1 for CopyData and 7 for the other types, so a test can tell that the answer
        // came from the handler and belongs to its frame.
        ASSERT_TRUE(server_.start(
            run_,
            [this](const ShellFrame& frame) {
                std::lock_guard guard(mutex_);
                received_.push_back(frame);
                return int32_t(frame.type == ShellFrameType::CopyData ? 1 : 7);
            },
            error))
            << error;
    }

    // Sends raw bytes and answers whether an answer came back.
    bool sendRaw(const std::string& bytes) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = run_ + "/" + kShellSocketName;
        // The extra byte copies the terminating zero along with the path.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        bool answered = false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The result is left unused on purpose: the server may refuse a frame early, and what
            // counts is whether an answer arrives.
            [[maybe_unused]] const ssize_t sent = write(fd, bytes.data(), bytes.size());
            // Closing only the sending half shows the server the end of the input, so a frame cut
            // short is recognised at once. The receiving half stays open for the answer.
            shutdown(fd, SHUT_WR);
            char answer[4];
            // An answer is one 32-bit number. A connection closed without one makes read return 0,
            // which counts as unanswered.
            answered = read(fd, answer, sizeof answer) == 4;
        }
        close(fd);
        return answered;
    }

    size_t receivedCount() {
        std::lock_guard guard(mutex_);
        return received_.size();
    }

    test::TempDir dir_;
    std::string run_ = dir_.file("run");
    ShellServer server_;
    std::mutex mutex_;
    std::vector<ShellFrame> received_;
};

TEST_F(ShellSocketTest, FramesReachTheHandlerAndTheAnswerComesBack) {
    int32_t answer = 0;
    ASSERT_TRUE(sendShellFrame(run_, {ShellFrameType::KorvelMsg, 1, {}, {}}, &answer));
    EXPECT_EQ(answer, 7);
    ASSERT_TRUE(sendShellFrame(run_, {ShellFrameType::CopyData, 0, "Anna", "<kv><location/></kv>"}, &answer));
    EXPECT_EQ(answer, 1);
    // The answer is the handler's return value, so both frames are already stored when the sends
    // come back and no waiting is needed.
    ASSERT_EQ(receivedCount(), 2u);
    EXPECT_EQ(received_[0].value, 1u);
    EXPECT_EQ(received_[1].text, "<kv><location/></kv>");
    // The run folder is the user's alone.
    struct stat info {};
    ASSERT_EQ(stat(run_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ShellSocketTest, BadFramesAreDroppedAndTheServerGoesOn) {
    // The length bytes 00 00 01 00 mean 65536, yet only 64 bytes follow: the header alone must be
    // enough for the refusal.
    const std::string oversized = std::string("\2\0\0\0\0\0\1\0", 8) + std::string(64, 'x');
    const std::string bad[] = {
        std::string("\x63\0\0\0\0\0\0\0", 8),     // unknown type
        oversized,                                // above the cap
        std::string("\1\0\0\0\4\0\0\0\1\0", 10),  // payload cut short
        std::string("\3\0", 2),                   // header cut short
    };
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(sendRaw(bytes));
    }
    EXPECT_EQ(server_.droppedFrames(), 4);
    EXPECT_EQ(receivedCount(), 0u);
    // A good frame after four bad ones is still answered, which shows that a dropped frame costs
    // only its own connection.
    EXPECT_TRUE(sendShellFrame(run_, {ShellFrameType::Activate, 0, {}, {}}));
    server_.stop();
    EXPECT_FALSE(sendShellFrame(run_, {ShellFrameType::Activate, 0, {}, {}}));
}

TEST(SingleInstanceTest, ASecondInstanceHandsOverAndADeadOnesLockBlocksNothing) {
    test::TempDir dir;
    const std::string run = dir.file("run");
    std::string error;
    // A process that took the lock and died without letting go.
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance held;
        std::string childError;
        // _exit runs no destructors, so the lock object never releases anything itself and the
        // system has to free the lock when the process ends. The exit code tells the parent
        // whether the lock had really been taken.
        _exit(held.acquire(
                  run, [] { return false; }, childError) == SingleInstance::Outcome::Acquired
                  ? 0
                  : 1);
    }
    int status = 0;
    // Waiting for the child makes sure that it is dead before the lock is tried again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SingleInstance first;
    ASSERT_EQ(first.acquire(
                  run, [] { return false; }, error),
              SingleInstance::Outcome::Acquired)
        << error;
    int asked = 0;
    SingleInstance second;
    // The callback is asked again while it answers false, here twice, and the third answer ends
    // the attempt. An instance that holds the lock but cannot take the handover yet thus gets more
    // than one chance.
    EXPECT_EQ(second.acquire(
                  run, [&asked] { return ++asked == 3; }, error),
              SingleInstance::Outcome::HandedOver);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(second.held());
}

TEST(SingleInstanceTest, AFolderOfAnotherKindFails) {
    test::TempDir dir;
    std::string error;
    SingleInstance instance;
    // A plain file stands where the run folder should be. This is reported as a failure with a
    // text, not as another instance holding the lock.
    EXPECT_EQ(instance.acquire(
                  dir.write("run", "a file"), [] { return false; }, error),
              SingleInstance::Outcome::Failed);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvel::platform

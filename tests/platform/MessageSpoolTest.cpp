/*
 * Checks the message spool, which exchanges text messages as files in an inbox and an outbox
 * folder, and the messaging service on top of it. Incoming files are parsed into sender, time and
 * text and handed to a callback, whose answer decides whether the file is removed. Outgoing
 * messages are written as header lines, an empty line and the unchanged text. Calls and e-mails
 * bypass the spool and go to a link opener as tel: and mailto: links.
 */
#include "platform/MessageSpool.h"
#include "platform/MessagingService.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class MessageSpoolTest : public ::testing::Test {
protected:
    // The spool is built from the temporary folder's path, so dir must stay declared before spool.
    MessageSpoolTest() : spool(dir.path().string()) {}

    // Creates the inbox only when a message is laid down, so a test that does not call this starts
    // without the folder.
    void inbox(const std::string& name, const std::string& bytes) const {
        fs::create_directories(spool.inboxFolder());
        std::ofstream(spool.inboxFolder() + "/" + name, std::ios::binary) << bytes;
    }
    // The order of a directory listing is unspecified, so callers must sort before they compare by
    // index. The outbox must exist, because the iterator throws otherwise.
    std::vector<std::string> outboxFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(spool.outboxFolder())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files.push_back(bytes.str());
        }
        return files;
    }

    test::TempDir dir;
    MessageSpool spool;
};

TEST(SpoolFileTest, ParsesHeadersAndKeepsTheTextAsItStands) {
    std::string error;
    // CRLF and LF endings are mixed on purpose. The first empty line ends the headers, and what
    // follows is kept to the byte, including the final newline.
    const auto message =
        parseSpoolMessage("From: Anna <+41791234567>\r\nTime: 1765700000\n\nline 1\n\"$(x)\"\n", error);
    ASSERT_TRUE(message) << error;
    EXPECT_EQ(message->sender, "Anna <+41791234567>");
    EXPECT_EQ(message->time, 1765700000);
    EXPECT_EQ(message->text, "line 1\n\"$(x)\"\n");

    struct Case {
        const char* bytes;
        const char* error;
    };
    // A header needs a name, a colon and a value without control characters such as a tab. From is
    // required, and a time with anything after its digits is refused.
    for (const Case& c :
         {Case{"From: a\n", "no empty line after the headers"}, Case{"From a\n\nx", "a malformed header line"},
          Case{": a\n\nx", "a malformed header line"}, Case{"From: a\tb\n\nx", "a malformed header line"},
          Case{"Time: 1\n\nx", "no sender"}, Case{"From: a\nTime: 12x\n\nx", "a malformed time"}}) {
        // Emptied so that the text of the previous row cannot satisfy the comparison.
        error.clear();
        EXPECT_FALSE(parseSpoolMessage(c.bytes, error)) << c.bytes;
        EXPECT_EQ(error, c.error) << c.bytes;
    }
    // One byte above the limit is already refused.
    EXPECT_FALSE(parseSpoolMessage(std::string(kMaxSpoolFileBytes + 1, 'x'), error));
}

TEST_F(MessageSpoolTest, AcceptedMessagesGoTheRestStay) {
    inbox("1.msg", "From: A <+1>\n\n<kv>one</kv>");
    inbox("2.msg", "From: B <+2>\n\n<kv>two</kv>");
    inbox("3.msg", "From: C <+3>\n\n<kv>three</kv>");
    std::vector<std::string> seen;
    // Refusing the second message keeps its file and makes the total result false, but the third
    // is still offered and removed.
    const bool all = spool.importMessages([&seen](const SpoolMessage& message) {
        seen.push_back(message.text);
        return message.text != "<kv>two</kv>";
    });
    EXPECT_FALSE(all);
    EXPECT_EQ(seen, (std::vector<std::string>{"<kv>one</kv>", "<kv>two</kv>", "<kv>three</kv>"}));
    EXPECT_FALSE(fs::exists(spool.inboxFolder() + "/1.msg"));
    EXPECT_TRUE(fs::exists(spool.inboxFolder() + "/2.msg"));
    EXPECT_FALSE(fs::exists(spool.inboxFolder() + "/3.msg"));
}

TEST_F(MessageSpoolTest, CorruptFilesStayAndCountAsNotHandled) {
    inbox("1.msg", "no headers at all");
    // The callback would accept anything, so the false result comes from the file that could not
    // be parsed.
    EXPECT_FALSE(spool.importMessages([](const SpoolMessage&) { return true; }));
    EXPECT_TRUE(fs::exists(spool.inboxFolder() + "/1.msg"));
}

TEST_F(MessageSpoolTest, EmptyOrMissingFolderIsAllHandledAndNeverCreated) {
    // The callback refuses everything, yet the result is true because there is no message to
    // offer.
    EXPECT_TRUE(spool.importMessages([](const SpoolMessage&) { return false; }));
    EXPECT_FALSE(fs::exists(spool.inboxFolder()));
    fs::create_directories(spool.inboxFolder());
    EXPECT_TRUE(spool.importMessages([](const SpoolMessage&) { return false; }));
}

TEST(MessagingServiceTest, DialKeepsDigitsAndALeadingPlus) {
    EXPECT_EQ(MessagingService::dialNumber("+41 (79) 123-45-67"), "+41791234567");
    // A plus sign after the first digit is dropped like other punctuation.
    EXPECT_EQ(MessagingService::dialNumber("079+123"), "079123");
    EXPECT_EQ(MessagingService::dialNumber("none"), "");
    std::vector<std::string> opened;
    // Dialling and e-mail work with a spool folder that does not exist. The opener records the
    // links instead of starting anything.
    MessagingService messaging(MessageSpool("/nonexistent"), "", [&opened](const std::string& link) {
        opened.push_back(link);
        return true;
    });
    EXPECT_TRUE(messaging.dial("+41 79"));
    EXPECT_TRUE(messaging.sendEmail("a@b.ch"));
    EXPECT_EQ(opened, (std::vector<std::string>{"tel:+4179", "mailto:a@b.ch"}));
}

TEST_F(MessageSpoolTest, SentAndComposedTextsReachTheOutboxByteForByte) {
    MessagingService messaging(spool, "BODY", nullptr);
    const std::string text = "say \"hi\" $(touch ran) `x`\nsecond line\\";
    std::string error;
    // Text messages count as available only while the outbox folder exists; the service does not
    // create it when sending.
    EXPECT_FALSE(messaging.isSmsAvailable());
    EXPECT_FALSE(messaging.sendSms("+41 79", text, error));
    EXPECT_FALSE(error.empty());

    fs::create_directories(spool.outboxFolder());
    EXPECT_TRUE(messaging.isSmsAvailable());
    ASSERT_TRUE(messaging.sendSms("+41 79", text, error)) << error;
    ASSERT_TRUE(messaging.composeSms(text));
    std::vector<std::string> files = outboxFiles();
    // Sorting by content puts "Compose:" before "To:", which fixes the indices below.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    // The field was given to the service as "BODY" and is written in its own lower-case spelling.
    EXPECT_EQ(files[0], "Compose: SMS\nField: body\n\n" + text);
    EXPECT_EQ(files[1], "To: +4179\nTransport: SMS\n\n" + text);
    EXPECT_FALSE(fs::exists(dir.path() / "ran"));
    // A recipient without a single digit leaves no number to send to, so it is refused even though
    // the outbox exists.
    EXPECT_FALSE(messaging.sendSms("no digits", text, error));
    EXPECT_EQ(MessagingService::fieldOf("subject"), MessagingService::Field::Subject);
}

}  // namespace
}  // namespace korvel::platform

// The message spools that stand for the phone's message store: location
// messages that arrived while the program was not running wait as files in
// the inbox folder "<spool>/SMS/Inbox/Korvel" (one file a message, read in
// name order, the file name its id; the program never creates the folder),
// and what the program sends or hands to the composer goes as files into
// "<spool>/outbox", each written whole before it appears under its name.
//
// A spool file is a few "Name: value" header lines, an empty line and the
// text as it stands (bytes, up to the end of the file):
//   From: Anna <+41791234567>
//   Time: 1765700000
//
//   <kv><location .../></kv>
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::platform {

// Spool files beyond this size are refused (a text message is far smaller).
inline constexpr size_t kMaxSpoolFileBytes = 64 * 1024;

// Reads a spool file whole; false, with the reason, for a file larger than
// kMaxSpoolFileBytes (refused before its bytes are read), a link or
// anything that is not a plain file.
bool readSpoolFile(const std::string& path, std::string& bytes, std::string& error);

struct SpoolFile {
    // Header names and values in file order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string text;

    // The value of a header (names compared without case); none when missing.
    const std::string* header(std::string_view name) const;
};

// Reads a spool file; none, with the reason, for a file that is too large,
// has a malformed header line (no ": ", a control character, an empty name)
// or no empty line after the headers.
std::optional<SpoolFile> parseSpoolFile(std::string_view bytes, std::string& error);
// The bytes of a spool file; header values must hold no line break.
std::string formatSpoolFile(const SpoolFile& file);

// A received message: the sender as the phone shows it, the delivery time
// (seconds since 1970) and the text.
struct SpoolMessage {
    std::string sender;
    int64_t time = 0;
    std::string text;
};

// The message of an inbox file: "From" required, "Time" a whole number when given.
std::optional<SpoolMessage> parseSpoolMessage(std::string_view bytes, std::string& error);

class MessageSpool {
public:
    // `spoolFolder` is the parent of the spools (platform::spoolFolder()).
    explicit MessageSpool(std::string spoolFolder);

    std::string inboxFolder() const;
    std::string outboxFolder() const;

    // Hands every waiting inbox message, in name order, to `accept`, and
    // deletes those it accepts. A file that cannot be read or parsed stays
    // (and is logged). Answers true when every message was accepted, also
    // when the folder is missing or empty.
    bool importMessages(const std::function<bool(const SpoolMessage&)>& accept) const;

    // Whether the outbox folder exists and may be written.
    bool outboxWritable() const;
    // Writes a file into the outbox under a new name (temporary file,
    // flushed, then renamed); false with the reason when it was not written.
    bool writeOutbox(const SpoolFile& file, std::string& error) const;

private:
    // The inbox file names in name order (regular files only, hidden ones skipped).
    std::vector<std::string> inboxNames() const;

    std::string folder_;
};

}  // namespace korvel::platform

// What the uploader sees of a set of files waiting to be sent: a cursor
// over their contents, deletion of a file the service accepted, and the
// meaning of the service's short answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// A file's whole content; data is null when there is none. The bytes are
// followed by a zero byte that the length does not count.
struct UploadContent {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

class UploadSource {
public:
    enum Answer { kAccepted = 0, kTryAgain = 1, kRefused = 2 };

    virtual ~UploadSource() = default;
    // Collects the contents afresh; false when there is nothing to scan.
    virtual bool scan() = 0;
    virtual bool hasNext() const = 0;
    virtual UploadContent current() const = 0;
    // Deletes the file at the cursor from storage and moves on; false at the end.
    virtual bool removeCurrent() = 0;
    // Frees the content at the cursor and moves on.
    virtual bool next() = 0;
    // "Ok." accepts, "Refused." refuses, anything else (also "Try again.",
    // an empty answer or other letter case) means try later. Only the
    // start of the answer counts; length bounds what is read.
    virtual int parseResponse(const char* text, size_t length) const;
};

}  // namespace korvel

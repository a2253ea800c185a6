/*
 * Runs one upload and turns its result into a display text and a callback. post hands the client
 * two static functions and this object: readBody pulls the body from the chunk list, writeAnswer
 * gathers the reply, and the listener methods then judge the outcome. The display state is written
 * and copied under displayLock_, while the owner's callbacks run outside that lock.
 */
#include "navigation/gpslog/GpsLogUploader.h"

#include <string_view>

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextFold.h"
#include "net/HttpClient.h"

namespace korvel {
namespace {

constexpr int kTextTable = 6;
constexpr int kTextUploadDone = 227;
constexpr int kTextUploadFailed = 557;
// More of the answer than this is never kept.
constexpr size_t kAnswerKeepLimit = 4096;
// A status with no code of its own: the service answered, but not "Ok".
constexpr int kUnexpectedAnswer = 0;

std::string languageText(int number) {
    const char* text = getString(number, kTextTable);
    return text != nullptr ? text : "";
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has nothing to keep, and substr would throw if given npos as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    // In " Ok\r\n" the first kept character is at 1 and the last at 2, so the length is 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

GpsLogUploader::GpsLogUploader(HttpClient* client, std::string serviceAddress, GpsLogChunkList& chunks)
    : client_(client), url_(std::move(serviceAddress) + kPath), chunks_(chunks) {}

GpsLogUploader::~GpsLogUploader() {
    release();
}

int GpsLogUploader::post(uint32_t total) {
    if (client_ == nullptr) {
        return 0;
    }
    // An answer left from an earlier request would otherwise be joined to the new one and spoil
    // the comparison.
    answer_.clear();
    return client_->post(url_.c_str(), &GpsLogUploader::readBody, &GpsLogUploader::writeAnswer, this, total, this,
                         "Content-Type: application/octet-stream", false);
}

void GpsLogUploader::release() {
    // The client was given a pointer to this object, so the destructor also comes through here to
    // cancel before the members go away.
    if (client_ != nullptr) {
        client_->cancel(false, false);
    }
    answer_.clear();
}

size_t GpsLogUploader::readBody(void* self, char* out, size_t maximum) {
    return static_cast<GpsLogUploader*>(self)->chunks_.fill(out, maximum);
}

size_t GpsLogUploader::writeAnswer(void* self, const char* data, size_t size) {
    auto* uploader = static_cast<GpsLogUploader*>(self);
    // The inner minimum keeps the subtraction from wrapping below zero. With 4000 bytes stored and
    // 200 arriving, 96 are kept.
    uploader->answer_.append(data,
                             std::min(size, kAnswerKeepLimit - std::min(kAnswerKeepLimit, uploader->answer_.size())));
    // The whole piece counts as taken even when part of it was dropped, so reaching the limit does
    // not look like a short write.
    return size;
}

std::string GpsLogUploader::displayedAnswer(const std::string& answer) {
    std::string shown;
    // The cut comes before the escaping, so the limit counts characters of the answer and no
    // escape sequence is split.
    const std::string_view cut = std::string_view(answer).substr(0, kShownAnswerLimit);
    for (char c : cut) {
        switch (c) {
            case '<':
                shown += "&lt;";
                break;
            case '>':
                shown += "&gt;";
                break;
            case '&':
                shown += "&amp;";
                break;
            case '"':
                shown += "&quot;";
                break;
            case '\'':
                shown += "&#39;";
                break;
            default:
                // Without the cast, bytes from 0x80 up could be negative where char is signed and
                // would turn into spaces like the control characters.
                shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return shown;
}

void GpsLogUploader::show(std::string text, double percent) {
    std::lock_guard guard(displayLock_);
    display_.text = std::move(text);
    // A negative percentage leaves the bar where it was, as the failure texts need.
    if (percent >= 0.0) {
        display_.percent = percent;
    }
    display_.changed = true;
}

UploadProgress GpsLogUploader::progress() {
    std::lock_guard guard(displayLock_);
    UploadProgress copy = display_;
    // Clearing the flag under the same lock as the copy means a text shown just afterwards is
    // still reported as a change.
    display_.changed = false;
    return copy;
}

// The display shows the outcome before its owner hears of it, so that the
// owner can pass the text on.
void GpsLogUploader::onPostCompleted() {
    if (!accentFoldedEquals(trimmed(answer_), kExpectedAnswer)) {
        show(displayedAnswer(answer_), -1.0);
        if (error_) {
            error_(kUnexpectedAnswer);
        }
        return;
    }
    show(languageText(kTextUploadDone), 100.0);
    if (completion_) {
        completion_();
    }
}

void GpsLogUploader::fail(int code) {
    const std::string detail = "<br>( " + std::to_string(code) + " )";
    const std::string format = languageText(kTextUploadFailed);
    // A translation without the placeholder still shows the code, which is then appended: code 404
    // ends the text with "( 404 )".
    show(format.find("%s") == std::string::npos ? format + detail : safeFormat(format, {detail}), -1.0);
    if (error_) {
        error_(code);
    }
}

void GpsLogUploader::onUploadProgress(int /*phase*/, int percent) {
    // The callback runs before the lock is taken, so it may call progress() without blocking
    // itself.
    if (progress_) {
        progress_(percent);
    }
    std::lock_guard guard(displayLock_);
    display_.percent = percent;
}

}  // namespace korvel

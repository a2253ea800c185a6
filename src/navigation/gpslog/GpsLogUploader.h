// Sends the new part of the track logs to the log service in one HTTP POST
// to "/gps/" and shows progress and the outcome on a progress display. The
// upload counts as done only when the service answers with status 2xx and
// the text "Ok"; anything else is reported as a failure, so the time stamp
// of the last upload stays and the records are sent again next time.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "navigation/gpslog/GpsLogChunkList.h"
#include "net/HttpListener.h"

namespace korvel {

class HttpClient;

// What the progress display shows; read by the screen, written on the HTTP
// client's thread.
struct UploadProgress {
    std::string text;
    double percent = 0.0;
    bool changed = false;
};

class GpsLogUploader : public HttpPostListener {
public:
    static constexpr const char* kPath = "/gps/";
    static constexpr const char* kExpectedAnswer = "Ok";
    // The longest part of a server's answer shown to the user.
    static constexpr size_t kShownAnswerLimit = 200;

    // `serviceAddress`: scheme, host and port of the log service; an https
    // address is used with certificate checks.
    GpsLogUploader(HttpClient* client, std::string serviceAddress, GpsLogChunkList& chunks);
    ~GpsLogUploader() override;

    // 1 when the request was handed to the client, 0 without a client or
    // while it is busy.
    int post(uint32_t total);
    // Cancels the request and forgets the answer.
    void release();

    void setCompletion(std::function<void()> callback) { completion_ = std::move(callback); }
    void setError(std::function<void(int)> callback) { error_ = std::move(callback); }
    void setProgress(std::function<void(int)> callback) { progress_ = std::move(callback); }
    UploadProgress progress();

    void onPostCompleted() override;
    void onRequestFailed(int code) override { fail(code); }
    void onTransferFailed(int code) override { fail(code); }
    void onUploadProgress(int phase, int percent) override;

    // The answer as the user may see it: cut to the limit, markup escaped.
    static std::string displayedAnswer(const std::string& answer);

private:
    static size_t readBody(void* self, char* out, size_t maximum);
    static size_t writeAnswer(void* self, const char* data, size_t size);
    void fail(int code);
    void show(std::string text, double percent);

    HttpClient* client_;
    std::string url_;
    GpsLogChunkList& chunks_;
    std::function<void()> completion_;
    std::function<void(int)> error_;
    std::function<void(int)> progress_;
    std::mutex displayLock_;
    UploadProgress display_;
    std::string answer_;
};

}  // namespace korvel

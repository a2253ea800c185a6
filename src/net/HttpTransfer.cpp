/*
 * Performs one HTTP request at a time on a libcurl handle, either taken from the queue (runQueued)
 * or set up beforehand and run by performSingle. A set-up chooses the callbacks, curl_easy_perform
 * drives them without the lock held, and the report is chosen from the result and the state
 * reached. state_ steers it all: the first data moves it from prepared to receiving or uploading,
 * and a callback that finds an unexpected state ends the transfer. Listeners are called under
 * lock_, which nested calls take again, so it must be re-entrant.
 */
#include "net/HttpTransfer.h"

#include "net/DataConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "core/io/FolderOperations.h"
#include "platform/Clock.h"

namespace korvel {

namespace {

// Limits on a whole transfer, however well it runs: twelve hours for a queued one, ten minutes for
// a single one. setUpPost lifts the second for uploads.
constexpr long kQueuedTimeoutSeconds = 43200;
constexpr long kSingleTimeoutSeconds = 600;
// A redirect chain longer than this is a loop or a trap.
constexpr long kMaxRedirects = 5;

// Compares the textual address libcurl hands over: the IPv4 loopback range, the IPv6 loopback, and
// IPv4 loopback mapped into IPv6. A null address counts as another machine.
bool isLoopback(const char* ip) {
    return ip != nullptr && (std::strncmp(ip, "127.", 4) == 0 || std::strcmp(ip, "::1") == 0 ||
                             std::strncmp(ip, "::ffff:127.", 11) == 0);
}

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Reads the value of a "Content-Length:" header line; false for any other
// line, and -1 for a value that is not a number.
bool contentLength(const char* line, size_t length, int64_t& value) {
    static constexpr size_t kNameLength = 15;
    if (length < kNameLength + 1 || strncasecmp(line, "content-length:", kNameLength) != 0) {
        return false;
    }
    // libcurl's header data has no terminating zero, so strtoll needs a copy. It skips the blank
    // after the colon and stops at the line end: "Content-Length: 1234" gives 1234, while a value
    // without digits leaves end at the start and gives -1.
    std::string text(line + kNameLength, length - kNameLength);
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    value = (end == text.c_str() || parsed < 0) ? -1 : parsed;
    return true;
}

// Rounds to the nearest whole number, so 2 of 3 gives 67. A whole of zero, which libcurl reports
// for an unknown length, gives 0 instead of a division by zero. The result is not capped at 100.
int percentOf(double part, double whole) {
    return whole > 0 ? static_cast<int>(std::lround(part * 100.0 / whole)) : 0;
}

}  // namespace

HttpTransfer::HttpTransfer(AppEventPoster& events) : events_(events) {
    initLibrary();
}

HttpTransfer::~HttpTransfer() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
    // Freed after the handle, because libcurl keeps a pointer to the header list and does not copy
    // it. A null list is accepted.
    curl_slist_free_all(headers_);
    file_.close();
}

void HttpTransfer::initLibrary() {
    // Global initialisation has to come before the first handle and must not run twice at once, so
    // transfers constructed on different threads share this flag.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int HttpTransfer::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

void HttpTransfer::setState(int state) {
    std::lock_guard guard(lock_);
    state_ = state;
}

// The values reach libcurl in setCommonOptions, so they apply from the next prepared transfer on,
// not to one already running.
void HttpTransfer::setTimeouts(long connectSeconds, long lowSpeedSeconds) {
    connectTimeout_ = connectSeconds;
    lowSpeedTime_ = lowSpeedSeconds;
}

void HttpTransfer::forgetRequester() {
    std::lock_guard guard(lock_);
    requester_ = HttpRequester();
}

// --- queued requests --------------------------------------------------------

bool HttpTransfer::runQueued(const HttpRequest& request) {
    // The return value tells the queue's loop whether to go on. A request that failed and was
    // reported still returns true; false means stopped or shutting down, and the loop then drops
    // the requests that wait.
    file_.close();
    // Without the network the requester hears the failure at once (the
    // connection client has told the user).
    if (!ensureDataConnection(request.url, events_)) {
        std::lock_guard guard(lock_);
        if (state_ != kShuttingDown && request.requester.outcome != nullptr) {
            request.requester.outcome->onTransferFailed(kHttpConnectFailed);
        }
        return state_ != kShuttingDown;
    }
    bool prepared = false;
    {
        std::lock_guard guard(lock_);
        prepared = prepare(true);
    }
    // openDownloadFile needs the handle and must come after prepare, which would otherwise reset
    // both resumeOffset_ and the resume option set there. When prepare failed, the short circuit
    // keeps the file from being touched.
    const bool fileOpen = !prepared || request.kind != HttpRequest::kDownload || openDownloadFile(request);
    if (!prepared || !fileOpen) {
        std::lock_guard guard(lock_);
        if (state_ != kShuttingDown && request.requester.outcome != nullptr) {
            request.requester.outcome->onTransferFailed(!prepared ? kHttpPrepareFailed : kHttpFileFailed);
        }
        release();
        return true;
    }
    {
        // A shutdown may have begun while the file was opened. It is looked for under the same
        // lock that sets kPrepared, since overwriting kShuttingDown would lose it.
        std::lock_guard guard(lock_);
        if (state_ == kShuttingDown) {
            release();
            return false;
        }
        state_ = kPrepared;
    }
    setUpQueued(request);
    // Starts as aborted, so that a shutdown arriving before the perform is settled as a stop and
    // not as a success.
    int result = CURLE_ABORTED_BY_CALLBACK;
    if (state() != kShuttingDown) {
        result = curl_easy_perform(handle_);
    }
    // headersOnlyBody ends the transfer by refusing the body, which libcurl calls a write error.
    // The headers were all that was wanted, so this counts as success.
    if (result == CURLE_WRITE_ERROR && headersOnlyEnded_) {
        result = CURLE_OK;
    }
    result = checkedResult(result);
    file_.close();
    {
        std::lock_guard guard(lock_);
        // A stopped request has its file settled but its requester is not told. The progress
        // callback returns 1 on an abort, which arrives here as CURLE_ABORTED_BY_CALLBACK.
        const bool stopped = state_ == kShuttingDown || abort_ || result == CURLE_ABORTED_BY_CALLBACK;
        if (request.kind == HttpRequest::kDownload) {
            settleDownloadFile(request, !stopped && result == CURLE_OK);
        }
        if (stopped) {
            release();
            return false;
        }
        // reportQueued needs the state the transfer ended in. kReporting replaces it meanwhile, so
        // a listener that queues another request finds the client not idle, and the request is
        // left to the loop already running.
        const int reached = state_;
        state_ = kReporting;
        reportQueued(request, result, reached);
        release();
    }
    return state() != kShuttingDown;
}

// A whole download replaces the file at its path in one step; a partial one
// stays under its partial name only for a resume, and never when the
// requester refused its bytes.
void HttpTransfer::settleDownloadFile(const HttpRequest& request, bool whole) {
    const std::string partial = request.path + kPartialFileSuffix;
    if (whole) {
        // Runs before reportQueued, so a failed rename turns the success of the transfer into
        // kHttpFileFailed for the requester.
        if (std::rename(partial.c_str(), request.path.c_str()) != 0) {
            fileFailure_ = kHttpFileFailed;
        }
        return;
    }
    // Keeping refused or oversized bytes would make the next resume continue a file that cannot
    // pass. After a time-out, by contrast, a resumable download keeps what it has and the next
    // attempt starts from there.
    if (!request.options.resume || fileFailure_ == kHttpFileRefused || fileFailure_ == kHttpFileTooLarge) {
        FileSystemFolders().deleteFile(partial);
    }
}

// Creates the partial file, or continues one where the server lets it.
bool HttpTransfer::openDownloadFile(const HttpRequest& request) {
    FileSystemFolders files;
    const std::string partial = request.path + kPartialFileSuffix;
    // With a partial file of 5000 bytes, resumeOffset_ becomes 5000 and libcurl asks the server
    // for the rest. received_ still counts from 0, so a position in the file is the sum of the
    // two. If the partial file does not open or libcurl refuses the option, the offset is 0 and
    // the download starts afresh.
    if (request.options.resume && file_.open(partial, 0, 0)) {
        resumeOffset_ = static_cast<int64_t>(files.fileSize(partial));
        file_.seekEnd();
        if (curl_easy_setopt(handle_, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset_)) == CURLE_OK) {
            return true;
        }
        resumeOffset_ = 0;
    } else if (request.options.resume) {
        files.deleteFile(partial);
    }
    return file_.open(partial, 1, 0);
}

void HttpTransfer::setUpQueued(const HttpRequest& request) {
    lastPercent_ = -1;
    url_ = request.url;
    // Replaces the progress callback installed by prepare, so this set-up has to follow it.
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::queueProgress);
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    switch (request.kind) {
        case HttpRequest::kHeadersOnly:
            curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpTransfer::headersOnlyReader);
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::headersOnlyBody);
            // The request itself asks for no body; headersOnlyBody is there for a server that
            // sends one anyway.
            curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
            break;
        case HttpRequest::kStream:
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::streamWriter);
            break;
        case HttpRequest::kDownload:
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::fileWriter);
            fileLimit_ = downloadLimit(request.options.kind);
            // The check reads the partial file, since the final name does not exist for this
            // download until settleDownloadFile renames it.
            checkpointPath_ = request.options.checkpoints ? request.path + kPartialFileSuffix : std::string();
            checkpointOn_ = request.options.checkpoints;
            break;
    }
    if (request.options.followRedirects) {
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    }
    std::lock_guard guard(lock_);
    // Stored before the perform because the callbacks find their listener through requester_. The
    // start is announced with the escaped URL, not the text the caller passed to the queue.
    requester_ = request.requester;
    if (requester_.outcome != nullptr) {
        requester_.outcome->onTransferStarted(url_);
    }
}

// Every queued request that ran hears its outcome: success, or a failure code.
void HttpTransfer::reportQueued(const HttpRequest& request, int result, int reached) {
    if (requester_.outcome == nullptr) {
        return;
    }
    HttpOutcomeListener& outcome = *requester_.outcome;
    // Looked at before the result, which would hide the cause: a refused or oversized file shows
    // as a mere write error, and a failed rename as CURLE_OK.
    if (fileFailure_ != 0) {
        outcome.onTransferFailed(fileFailure_);
        return;
    }
    // The requester must have been built from the interface that matches the request's kind: the
    // other pointers are null, and the cases below use theirs unchecked.
    switch (result) {
        case CURLE_OK:
            break;
        case CURLE_COULDNT_CONNECT:
            if (request.kind == HttpRequest::kStream) {
                requester_.stream->onStreamConnectFailed(kHttpConnectFailed);
            } else {
                outcome.onTransferFailed(kHttpConnectFailed);
            }
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
            outcome.onNetworkError(kHttpHostNotFound);
            return;
        case CURLE_OPERATION_TIMEDOUT:
            outcome.onNetworkError(kHttpTimedOut);
            return;
        default:
            // Carries the libcurl code in a range apart from the HttpFailure values: an HTTP error
            // status, code 22, is reported as -22000.
            outcome.onTransferFailed(-1000 * result);
            return;
    }
    switch (request.kind) {
        case HttpRequest::kHeadersOnly:
            if (reached == kHeadersWithLength) {
                requester_.download->onContentLength(url_, total_);
            } else {
                outcome.onTransferFailed(kHttpNoContentLength);
            }
            break;
        case HttpRequest::kStream:
            requester_.stream->onStreamCompleted();
            break;
        case HttpRequest::kDownload:
            if (request.options.reportPath) {
                requester_.download->onFileSaved(request.path, request.options.checkpoints ? checksum_ : 0);
            } else {
                requester_.download->onFileCompleted();
            }
            break;
    }
}

// --- single transfers -------------------------------------------------------

bool HttpTransfer::setUpFileFetch(const char* url, const char* path, HttpDownloadListener* listener,
                                  bool followRedirects, DownloadKind kind) {
    file_.close();
    // Needs a handle made by prepare. Creating the file here lets a bad path fail at once, before
    // the state or requester changes; takePrepared opens it again on the thread that performs the
    // transfer.
    WritableFile created;
    if (!created.open(path, 1, 0)) {
        return false;
    }
    created.close();
    state_ = kPrepared;
    // takePrepared empties openPath_ when it opens the file, while singlePath_ stays so that a
    // failed download can be deleted. A single download writes straight to its path, without the
    // partial suffix.
    openPath_ = path;
    singlePath_ = path;
    fileLimit_ = downloadLimit(kind);
    requester_ = HttpRequester(listener);
    url_ = url;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::fileWriter);
    if (followRedirects) {
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    }
    return true;
}

// Fetches into memory the caller owns, which must stay valid until the transfer ends. The capacity
// must be at least 1: one byte is kept for the terminating zero, so a buffer of 1024 takes an
// answer of 1023 bytes.
void HttpTransfer::setUpBufferFetch(const char* url, char* buffer, size_t capacity, HttpBufferListener* listener) {
    state_ = kBufferPrepared;
    requester_ = HttpRequester(listener);
    url_ = url;
    bufferOut_ = nullptr;
    callerBuffer_ = buffer;
    callerBuffer_[0] = '\0';
    total_ = static_cast<int64_t>(capacity) - 1;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::memoryWriter);
}

// Sizes its buffer from the Content-Length header, which contentLengthReader turns into the state
// kReceivingMemory. An answer without that header does not get there, and memoryWriter then ends
// the transfer at the first body data. The string behind out must live until the report.
void HttpTransfer::setUpMemoryFetch(const char* url, std::string* out, HttpBufferListener* listener) {
    state_ = kPrepared;
    requester_ = HttpRequester(listener);
    url_ = url;
    bufferOut_ = out;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::memoryWriter);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpTransfer::contentLengthReader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
}

bool HttpTransfer::setUpPost(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                             HttpPostListener* listener, const char* extraHeader) {
    // Makes a fresh handle instead of relying on prepare, so it can be called from the report of
    // the transfer before. It must not run inside a libcurl callback, because it destroys the
    // handle in use.
    url_ = url;
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    handle_ = curl_easy_init();
    if (handle_ == nullptr) {
        if (listener != nullptr) {
            listener->onRequestFailed(-1);
        }
        return false;
    }
    uploadPhase_ = 0;
    // A POST started from the report of a GET into memory must not be reported as one.
    bufferOut_ = nullptr;
    callerBuffer_ = nullptr;
    // Checked before state_ is set to kPrepared, which would wipe out the shutdown. The listener
    // hears nothing in this case; the return value tells the caller.
    if (state_ == kShuttingDown) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
        return false;
    }
    state_ = kPrepared;
    lastPercent_ = -1;
    postContext_ = context;
    bodyReader_ = reader;
    answerWriter_ = writer;
    requester_ = HttpRequester(listener);
    received_ = 0;
    statusFailed_ = false;
    setCommonOptions(false);
    // An upload may take long on a slow link: only a stall ends it.
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    // Without post fields libcurl fetches the body through the read function, and the size below
    // tells it how many bytes to expect from there.
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &HttpTransfer::uploadReader);
    curl_easy_setopt(handle_, CURLOPT_READDATA, this);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::answerWriter);
    // A header name without a value removes the header libcurl would add itself. Otherwise a
    // larger POST would first wait for the server's 100 Continue.
    headers_ = curl_slist_append(nullptr, "Expect:");
    if (extraHeader != nullptr && headers_ != nullptr) {
        // The append returns null when memory runs out and leaves the old list intact. Keeping
        // that list avoids a leak, and the POST goes out without the extra header.
        curl_slist* grown = curl_slist_append(headers_, extraHeader);
        headers_ = grown != nullptr ? grown : headers_;
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::transferProgress);
    return true;
}

void HttpTransfer::runSingle() {
    // An abort meant for an earlier transfer must not stop this one. At the end a shutdown also
    // settles in kIdle, the state abortAndWait waits for, while a transfer prepared meanwhile
    // keeps its state.
    abort_ = false;
    performSingle();
    std::lock_guard guard(lock_);
    if (!nextPrepared()) {
        state_ = kIdle;
    }
}

// The prepared transfer becomes this thread's under the lock its caller
// prepared it under: the caller's thread (synchronous) and the worker (woken
// by a start, by a start left over from a transfer an earlier pass of the
// loop ran, or by a resume) never both take it. False when nothing is
// prepared, or when the download's file cannot be opened (its requester is
// told).
bool HttpTransfer::takePrepared() {
    std::lock_guard guard(lock_);
    if (state_ == kIdle || state_ == kShuttingDown) {
        return false;
    }
    // The path is taken out before the open, so the same file is not opened and emptied a second
    // time. Transfers without a file have an empty path and pass straight through.
    if (openPath_.empty() || file_.open(std::exchange(openPath_, {}), 1, 0)) {
        return true;
    }
    state_ = kIdle;
    if (requester_.outcome != nullptr) {
        requester_.outcome->onRequestFailed(-1);
    } else {
        events_.notify(kEventFileFailed, -1);
    }
    return false;
}

// Performs the prepared transfer, and the next one when a listener starts
// another from its completion callback.
void HttpTransfer::performSingle() {
    while (takePrepared()) {
        // Each transfer of the loop asks for the network (a listener may
        // start the next one). Without it the transfer fails as one that
        // cannot connect; the connection client has told the user already.
        const bool connected = ensureDataConnection(url_, events_);
        // The members tell the kind: an open file means a download, a buffer a GET into memory,
        // neither a POST. They are read before the perform, since the report may clear them or a
        // listener may set up another transfer.
        const bool toFile = file_.isOpen();
        const bool toMemory = bufferOut_ != nullptr || callerBuffer_ != nullptr;
        const int result = connected ? checkedResult(curl_easy_perform(handle_)) : CURLE_COULDNT_CONNECT;
        // A transfer stopped by its cancel has not failed: telling the
        // screens a connection failed would end their own waits.
        if (result != CURLE_OK && reportFailure_ && connected && state() != kShuttingDown) {
            events_.notify(kEventConnectionError, 0);
        }
        // Clearing reportFailure_ therefore silences the connection event of one transfer only.
        reportFailure_ = true;
        std::lock_guard guard(lock_);
        const int reached = state_;
        // Idle before the report, so that a listener may prepare the next transfer from its
        // callback. If it did, the state is no longer idle afterwards, and release is skipped
        // because it would destroy the new handle, URL and requester.
        state_ = kIdle;
        if (reached == kShuttingDown) {
            // Nobody takes the file of a download the shutdown ended.
            if (toFile) {
                file_.close();
                FileSystemFolders().deleteFile(singlePath_);
            }
            break;
        }
        reportSingle(result, reached, toFile, toMemory);
        if (state_ == kIdle) {
            release();
        }
    }
    std::lock_guard guard(lock_);
    if (!nextPrepared()) {
        release();
    }
}

// A caller may prepare its next transfer as soon as the last report has
// set the state idle, before this worker has left the transfer: what it
// prepared is kept for the worker's next run, which its start has woken.
bool HttpTransfer::nextPrepared() const {
    return state_ != kIdle && state_ != kShuttingDown;
}

// Without a requester the application events tell the outcome.
void HttpTransfer::reportSingle(int result, int reached, bool toFile, bool toMemory) {
    HttpOutcomeListener* outcome = requester_.outcome;
    if (toFile) {
        file_.close();
        // What a failed or cancelled download wrote is no file of its kind.
        if (result != CURLE_OK) FileSystemFolders().deleteFile(singlePath_);
        if (result == CURLE_OK) {
            outcome != nullptr ? requester_.download->onFileCompleted() : (void)events_.notify(kEventFileDone, 0);
        } else if (reached == kReceivingFile) {
            // -2 tells of a download that broke off after data had begun to arrive. One that
            // failed earlier gives -4 to a listener, or -1 with the event.
            outcome != nullptr ? outcome->onTransferFailed(-2) : (void)events_.notify(kEventFileFailed, -2);
        } else {
            outcome != nullptr ? outcome->onRequestFailed(-4) : (void)events_.notify(kEventFileFailed, -1);
        }
    } else if (toMemory) {
        if (result == CURLE_OK) {
            if (bufferOut_ != nullptr) {
                // ownBuffer_ has one byte more than the announced length for the terminating zero.
                // A length of 10 makes 11 bytes, cut here to the 10 received. The string is handed
                // over before the callback, so the listener can read it there.
                ownBuffer_.resize(static_cast<size_t>(received_));
                *bufferOut_ = std::move(ownBuffer_);
                ownBuffer_.clear();
            }
            outcome != nullptr ? requester_.buffer->onBufferCompleted() : (void)events_.notify(kEventMemoryDone, 0);
        } else {
            if (outcome != nullptr) {
                outcome->onRequestFailed(reached == kReceivingMemory ? -3 : -4);
            }
            // Unlike the events of a file, this one is posted even when a listener has already
            // been told.
            events_.notify(kEventMemoryFailed, reached == kReceivingMemory ? -3 : -1);
        }
    } else if (outcome != nullptr) {
        // What is neither file nor memory is a POST; without a listener its end is not reported.
        result == CURLE_OK ? requester_.post->onPostCompleted() : outcome->onRequestFailed(-4);
    }
}

// --- handle and options -----------------------------------------------------

bool HttpTransfer::prepare(bool queued) {
    // Clears what the last transfer left, but not lastPercent_, which the set-ups reset. Resetting
    // a handle puts its options back to their defaults, so the common ones have to be set again
    // each time. On false there is no handle, and no set-up may follow.
    received_ = 0;
    resumeOffset_ = 0;
    total_ = 0;
    startSecond_ = 0;
    checkpointPath_.clear();
    checkpointOn_ = false;
    checksum_ = 0;
    checkedUpTo_ = 0;
    statusFailed_ = false;
    fileFailure_ = 0;
    headersOnlyEnded_ = false;
    speed_.reset();
    if (handle_ != nullptr) {
        curl_easy_reset(handle_);
    } else {
        handle_ = curl_easy_init();
    }
    if (handle_ == nullptr) {
        return false;
    }
    setCommonOptions(queued);
    return true;
}

// Options every transfer carries: time-outs, verified TLS peers, any HTTP
// status outside 2xx treated as a failure, and redirects (where followed)
// limited in number and kept on https or this machine.
void HttpTransfer::setCommonOptions(bool queued) {
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, queued ? kQueuedTimeoutSeconds : kSingleTimeoutSeconds);
    // Less than 1 byte per second for lowSpeedTime_ seconds counts as a stall and ends the
    // transfer as timed out.
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, lowSpeedTime_);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::transferProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    // The progress callback is off by default. It is needed even when nobody wants percentages,
    // because an abort is noticed there while no data arrives.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    // Covers statuses from 400 on. statusRefused adds the rest outside 2xx, such as a 302 whose
    // redirect is not followed.
    curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Plain http stays allowed here for the sake of this machine; redirectCheck narrows it once
    // the address is known.
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, &HttpTransfer::redirectCheck);
    curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
}

// Its callers hold the lock and have left curl_easy_perform. Afterwards there is no handle, so a
// new transfer needs prepare or setUpPost. The caller's buffers are merely forgotten, while
// ownBuffer_ gives its memory back.
void HttpTransfer::release() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    url_.clear();
    ownBuffer_.clear();
    ownBuffer_.shrink_to_fit();
    bufferOut_ = nullptr;
    callerBuffer_ = nullptr;
    openPath_.clear();
    headersOnlyEnded_ = false;
    requester_ = HttpRequester();
}

// A redirect's own body never reaches the writers, so any status outside 2xx
// seen there is the final answer: it is refused and the transfer fails.
bool HttpTransfer::statusRefused() {
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    // A code of 0 means that no status has arrived yet. The 206 of a resumed download passes. Once
    // set, statusFailed_ stays until the next prepare or POST set-up, so later pieces are refused
    // as well.
    if (code != 0 && (code < 200 || code > 299)) {
        statusFailed_ = true;
    }
    return statusFailed_;
}

int HttpTransfer::checkedResult(int result) {
    // An answer without a body, such as a 304, never reaches a writer, so its status is first
    // examined here.
    if (result == CURLE_OK) {
        statusRefused();
    }
    // A refused redirect fails like one to a protocol curl does not follow,
    // not like a cancel, so that its requester hears of it.
    if (redirectRefused_) {
        redirectRefused_ = false;
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    // A writer that refused the status made libcurl report a write error; this puts the HTTP error
    // back in its place.
    return statusFailed_ ? CURLE_HTTP_RETURNED_ERROR : result;
}

// Called once connected, before each request is sent, redirected ones
// included: a redirect may lead to https, or to plain http only on this
// machine, so that no redirect takes a transfer off TLS to another host.
int HttpTransfer::redirectCheck(void* self, char* primaryIp, char*, int, int) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    long redirects = 0;
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer->handle_, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_easy_getinfo(transfer->handle_, CURLINFO_SCHEME, &scheme);
    // Compared without regard to case, since libcurl may spell the scheme in capitals; an unknown
    // scheme counts as plain. The first request has a redirect count of 0 and passes whatever its
    // scheme.
    const bool plain = scheme == nullptr || strcasecmp(scheme, "https") != 0;
    transfer->redirectRefused_ = redirects > 0 && plain && !isLoopback(primaryIp);
    return transfer->redirectRefused_ ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// First header or data: events 68 and 67, then the next state (unless the
// transfer is shutting down meanwhile).
HttpTransfer::FirstData HttpTransfer::moveOnFirstData(int from, int to) {
    std::lock_guard guard(lock_);
    // Callbacks call this for every piece, and the state itself remembers whether data has come.
    // The first fileWriter call turns kPrepared into kReceivingFile and gets Moved; later calls
    // get NotFirst.
    if (state_ != from) {
        return FirstData::NotFirst;
    }
    events_.notify(kEventFirstDataBegin, 0);
    if (to == kUploading) {
        pause(25);
    }
    events_.notify(kEventFirstData, 0);
    if (state_ == kShuttingDown) {
        return FirstData::Stop;
    }
    state_ = to;
    return FirstData::Moved;
}

void HttpTransfer::addSpeedSample() {
    const uint32_t now = platform::Clock::now() / 1000;
    // Zero means not started, so a clock reading of 0 is stored as 1. Later samples are the
    // average of this attempt: 300000 bytes after 3 seconds give 100000. Within the first second
    // the sample is 0, which avoids a division by zero.
    if (startSecond_ == 0) {
        startSecond_ = now == 0 ? 1 : now;
        speed_.add(0);
        return;
    }
    const uint32_t elapsed = now - startSecond_;
    speed_.add(elapsed == 0 ? 0 : static_cast<uint32_t>(received_ / elapsed));
}

// --- libcurl callbacks ------------------------------------------------------

size_t HttpTransfer::fileWriter(char* data, size_t size, size_t count, void* self) {
    // As in the other writers, returning fewer bytes than were given makes libcurl end the
    // transfer with a write error.
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    if (transfer->statusRefused()) {
        return 0;
    }
    {
        std::lock_guard guard(transfer->lock_);
        const FirstData first = transfer->moveOnFirstData(kPrepared, kReceivingFile);
        if (first == FirstData::Stop || transfer->state_ != kReceivingFile) {
            return 0;
        }
        if (first == FirstData::Moved) {
            // The length is known from the headers before the progress reports it.
            curl_off_t length = -1;
            curl_easy_getinfo(transfer->handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // For a resumed download this is the length of the rest, so the whole file is
            // resumeOffset_ plus total_. An unknown length becomes 0, and checkpoint then checks
            // nothing.
            transfer->total_ = std::max<int64_t>(0, length);
            if (transfer->requester_.download != nullptr) {
                transfer->requester_.download->onFileStarted(0);
            }
        }
    }
    // Counts the bytes of earlier attempts too and runs before the write, so the file does not
    // pass its limit. An image may have 4194304 bytes: with 4194000 there, a piece of 500 is
    // refused whole.
    if (transfer->resumeOffset_ + transfer->received_ + static_cast<int64_t>(bytes) > transfer->fileLimit_) {
        transfer->fileFailure_ = kHttpFileTooLarge;
        return 0;
    }
    transfer->received_ += static_cast<int64_t>(bytes);
    if (transfer->file_.write(data, bytes) != static_cast<int64_t>(bytes)) {
        return 0;
    }
    if (transfer->checkpointOn_ && !transfer->checkpointPath_.empty() && !transfer->checkpoint()) {
        return 0;
    }
    transfer->addSpeedSample();
    return bytes;
}

// Hands whole 4096-byte blocks (and the last piece) to the listener's check;
// false when the listener refuses them. Its refusal ends this download only:
// the queue goes on with the next request.
bool HttpTransfer::checkpoint() {
    // checkedUpTo_ starts at 0 even for a resumed file, so its old bytes are checked again. With
    // 10000 bytes there and none checked, 8192 are offered and 1808 wait; once all of total_ has
    // arrived, the remainder is offered whatever its size.
    uint32_t pending = static_cast<uint32_t>(resumeOffset_ + received_ - checkedUpTo_);
    if (received_ != total_) {
        pending &= ~uint32_t(4095);
    }
    if (total_ == 0 || pending == 0) {
        return true;
    }
    // The listener reads the file through its path, so the bytes just written must have left the
    // buffer first.
    file_.flush();
    std::lock_guard guard(lock_);
    HttpDownloadListener* listener = requester_.download;
    std::atomic<bool> refused{false};
    if (listener != nullptr) {
        listener->onFileCheckpoint(checkpointPath_, resumeOffset_ + total_, checkedUpTo_, &pending, &checksum_,
                                   &refused);
    }
    if (refused) {
        fileFailure_ = kHttpFileRefused;
        return false;
    }
    if (checkedUpTo_ < resumeOffset_ && listener != nullptr) {
        listener->onFileProgress(static_cast<uint8_t>(percentOf(pending, static_cast<double>(resumeOffset_))),
                                 resumeOffset_ + total_, resumeOffset_ + received_, speed_.average());
    }
    // The listener may have lowered pending; what it left out is offered again at the next
    // checkpoint.
    checkedUpTo_ += pending;
    return true;
}

size_t HttpTransfer::memoryWriter(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    if (transfer->statusRefused()) {
        return 0;
    }
    std::lock_guard guard(transfer->lock_);
    const FirstData first = transfer->moveOnFirstData(kBufferPrepared, kReceivingMemory);
    if (first == FirstData::Stop || transfer->state_ != kReceivingMemory) {
        return 0;
    }
    if (first == FirstData::Moved && transfer->requester_.buffer != nullptr) {
        transfer->requester_.buffer->onBufferStarted(0);
    }
    char* buffer = transfer->callerBuffer_ != nullptr ? transfer->callerBuffer_ : transfer->ownBuffer_.data();
    // total_ is the room for text here: the capacity less one for a caller's buffer, or the
    // announced length for ownBuffer_. Both buffers have one byte more, so the zero written below
    // fits even when the answer fills them.
    if (transfer->received_ + static_cast<int64_t>(bytes) > transfer->total_) {
        return bytes;  // a piece that does not fit is dropped whole
    }
    std::memcpy(buffer + transfer->received_, data, bytes);
    transfer->received_ += static_cast<int64_t>(bytes);
    buffer[transfer->received_] = '\0';
    return bytes;
}

size_t HttpTransfer::streamWriter(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    if (transfer->statusRefused()) {
        return 0;
    }
    {
        std::lock_guard guard(transfer->lock_);
        const FirstData first = transfer->moveOnFirstData(kPrepared, kReceivingStream);
        if (first == FirstData::Stop) {
            return 0;
        }
        if (first == FirstData::Moved && transfer->requester_.stream != nullptr) {
            transfer->requester_.stream->onStreamStarted(transfer->url_);
        }
        // Looked at after onStreamStarted, because the listener may call back into the client
        // under the re-entrant lock and change the state.
        if (transfer->state_ != kReceivingStream) {
            return 0;
        }
        transfer->received_ += static_cast<int64_t>(bytes);
        if (transfer->requester_.stream != nullptr) {
            transfer->requester_.stream->onStreamData(data, size, count);
        }
    }
    transfer->addSpeedSample();
    return bytes;
}

size_t HttpTransfer::headersOnlyBody(char*, size_t, size_t, void* self) {
    static_cast<HttpTransfer*>(self)->headersOnlyEnded_ = true;
    return 0;
}

size_t HttpTransfer::contentLengthReader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    // libcurl calls this for every header line, including the status line and the headers of
    // redirects it follows. The first line moves the state, and a Content-Length moves it on to
    // kReceivingMemory.
    if (transfer->moveOnFirstData(kPrepared, kReadingHeaders) == FirstData::Stop) {
        return 0;
    }
    std::lock_guard guard(transfer->lock_);
    const int state = transfer->state_;
    if (state != kReadingHeaders && state != kReceivingFile && state != kReceivingMemory) {
        return 0;
    }
    int64_t length = 0;
    // A later length (after a redirect) replaces one whose body never came.
    const bool lengthExpected = state == kReadingHeaders || (state == kReceivingMemory && transfer->received_ == 0);
    if (!lengthExpected || !contentLength(data, bytes, length)) {
        return bytes;
    }
    if (length < 0 || length > kMaxMemoryAnswer) {
        return 0;  // refused before anything is allocated
    }
    transfer->total_ = length;
    // The extra byte is for the zero memoryWriter puts after the data. Allocating it all now means
    // the buffer does not move while pieces are copied in.
    transfer->ownBuffer_.assign(static_cast<size_t>(length) + 1, '\0');
    transfer->received_ = 0;
    transfer->resumeOffset_ = 0;
    transfer->state_ = kReceivingMemory;
    return bytes;
}

size_t HttpTransfer::headersOnlyReader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    if (transfer->moveOnFirstData(kPrepared, kHeadersNoLength) == FirstData::Stop) {
        return 0;
    }
    std::lock_guard guard(transfer->lock_);
    if (transfer->state_ != kHeadersNoLength && transfer->state_ != kHeadersWithLength) {
        return 0;
    }
    int64_t length = 0;
    if (contentLength(data, bytes, length)) {
        if (length < 0) {
            return 0;
        }
        // A later length, after a redirect, replaces this one. reportQueued takes total_ as the
        // answer if the state got to kHeadersWithLength.
        transfer->total_ = length;
        transfer->state_ = kHeadersWithLength;
    }
    return bytes;
}

size_t HttpTransfer::uploadReader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    transfer->uploadPhase_ = 1;
    {
        std::lock_guard guard(transfer->lock_);
        const FirstData first = transfer->moveOnFirstData(kPrepared, kUploading);
        if (first == FirstData::Stop) {
            // Returning 0 would mean the end of the body, so stopping an upload needs this special
            // value.
            return CURL_READFUNC_ABORT;
        }
        if (first == FirstData::Moved && transfer->requester_.post != nullptr) {
            transfer->requester_.post->onUploadStarted();
        }
    }
    if (transfer->state() != kUploading) {
        return CURL_READFUNC_ABORT;
    }
    // Called without the lock, so a slow source of the body does not block other threads. Its
    // return value is the number of bytes it put into data.
    return transfer->bodyReader_(transfer->postContext_, data, size * count);
}

size_t HttpTransfer::answerWriter(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    // The state stays kUploading while the answer arrives; uploadPhase_ is what tells sending from
    // receiving in the progress reports.
    if (transfer->statusRefused() || transfer->state() != kUploading) {
        return 0;
    }
    transfer->uploadPhase_ = 2;
    if (transfer->answerWriter_ == nullptr) {
        return size * count;  // nobody wants the answer
    }
    return transfer->answerWriter_(transfer->postContext_, data, size * count);
}

int HttpTransfer::queueProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t, int64_t) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    std::lock_guard guard(transfer->lock_);
    const int state = transfer->state_;
    // Any value but 0 makes libcurl abort the transfer. It calls this also while no data flows, so
    // a cancel does not have to wait for the server.
    if (transfer->abort_ || state == kShuttingDown) {
        return 1;
    }
    if (state == kPrepared || state == kReadingHeaders || state == kHeadersNoLength) {
        return 0;
    }
    if (state != kReceivingFile && state != kReceivingMemory && state != kHeadersWithLength &&
        state != kReceivingStream) {
        return 1;
    }
    // Leaves total_ alone in the other states: for a headers-only request it holds the length
    // still to be reported.
    if (state != kReceivingFile && state != kReceivingStream) {
        return 0;
    }
    transfer->total_ = downloadTotal;
    const int64_t offset = transfer->resumeOffset_;
    // Reckoned over the whole file: 3000 bytes from before and 500 of the 1000 still to come make
    // 3500 of 4000, shown as 88. An unknown length shows 0.
    const int percent = downloadTotal > 0 ? percentOf(static_cast<double>(offset + downloaded),
                                                      static_cast<double>(offset + downloadTotal))
                                          : 0;
    const HttpRequester& requester = transfer->requester_;
    if (state == kReceivingFile && requester.download != nullptr) {
        requester.download->onFileProgress(static_cast<uint8_t>(percent), offset + transfer->total_,
                                           offset + transfer->received_, transfer->speed_.average());
    } else if (state == kReceivingStream && requester.stream != nullptr) {
        requester.stream->onStreamProgress(static_cast<uint8_t>(percent), transfer->total_, transfer->received_,
                                           transfer->speed_.average());
    }
    transfer->lastPercent_ = percent;
    return 0;
}

int HttpTransfer::transferProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                   int64_t uploaded) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    std::unique_lock guard(transfer->lock_);
    const int state = transfer->state_;
    if (transfer->abort_ || state == kShuttingDown) {
        return 1;
    }
    // Before the first data nothing is reported; a GET into the caller's
    // buffer waits for its data like the others.
    if (state == kPrepared || state == kBufferPrepared || state == kReadingHeaders || state == kHeadersNoLength ||
        state == kHeadersWithLength) {
        return 0;
    }
    if (state != kReceivingFile && state != kReceivingMemory && state != kUploading) {
        return 1;
    }
    int percent = 0;
    if (state == kUploading && transfer->uploadPhase_ == 1) {
        percent = std::min(100, percentOf(static_cast<double>(uploaded), static_cast<double>(uploadTotal)));
    } else {
        // Only a file's total_ may be overwritten. For a GET into memory it is the bound
        // memoryWriter checks before it copies.
        if (state == kReceivingFile) {
            transfer->total_ = downloadTotal;
        }
        percent = percentOf(static_cast<double>(downloaded), static_cast<double>(downloadTotal));
    }
    // Only a change is reported. The set-ups start lastPercent_ at -1, so that a first value of 0
    // counts as one.
    if (percent == transfer->lastPercent_) {
        return 0;
    }
    transfer->lastPercent_ = percent;
    const HttpRequester& requester = transfer->requester_;
    bool reported = false;
    switch (state) {
        case kUploading:
            // An answer of unknown length stays at 0 percent, and phase 2 does not report that;
            // phase 1 does report its 0.
            if (requester.post != nullptr && (percent > 0 || transfer->uploadPhase_ == 1)) {
                requester.post->onUploadProgress(transfer->uploadPhase_, percent);
                reported = true;
            }
            break;
        case kReceivingFile:
            if (requester.download != nullptr) {
                requester.download->onFileBytes(downloaded);
                requester.download->onFileProgress(static_cast<uint8_t>(percent), transfer->total_, transfer->received_,
                                                   transfer->speed_.average());
            }
            transfer->events_.notify(kEventFileProgress, percent);
            reported = true;
            break;
        default:
            transfer->events_.notify(kEventMemoryProgress, percent);
            break;
    }
    // Released before the pause, so that other threads can cancel or read the state meanwhile. A
    // download that passes through every value from 0 to 100 pauses about two seconds in all.
    guard.unlock();
    if (reported) {
        pause(20);  // progress never floods the user interface
    }
    return 0;
}

}  // namespace korvel

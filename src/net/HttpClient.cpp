#include "net/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/io/FolderOperations.h"
#include "core/text/TextUtil.h"
#include "platform/Clock.h"

namespace korvel {

namespace {

// Transfer states; read and written under the client's lock.
enum State : int {
    kIdle = 0,
    kPrepared = 1,
    kBufferPrepared = 2,
    kReadingHeaders = 3,
    kReceivingFile = 4,
    kReceivingMemory = 5,
    kShuttingDown = 6,
    kUploading = 7,
    kReporting = 8,
    kHeadersNoLength = 9,
    kHeadersWithLength = 10,
    kQueueEmpty = 11,
    kReceivingStream = 12,
};

constexpr long kQueuedTimeoutSeconds = 43200;
constexpr long kSingleTimeoutSeconds = 600;

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// libcurl is initialised once for the whole program.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reads the value of a "Content-Length:" header line; false for any other
// line, and -1 for a value that is not a number.
bool contentLength(const char* line, size_t length, int64_t& value) {
    static constexpr size_t kNameLength = 15;
    if (length < kNameLength + 1 || strncasecmp(line, "content-length:", kNameLength) != 0) {
        return false;
    }
    std::string text(line + kNameLength, length - kNameLength);
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    value = (end == text.c_str() || parsed < 0) ? -1 : parsed;
    return true;
}

int percentOf(double part, double whole) {
    return whole > 0 ? static_cast<int>(std::lround(part * 100.0 / whole)) : 0;
}

size_t discardAnswer(char*, size_t size, size_t count, void*) {
    return size * count;
}

}  // namespace

void SpeedAverage::add(uint32_t sample) {
    sum_ += sample;
    if (held_ == samples_.size()) {
        sum_ -= samples_[next_];
    } else {
        ++held_;
    }
    samples_[next_] = sample;
    next_ = static_cast<uint16_t>((next_ + 1) % samples_.size());
    average_ = static_cast<uint32_t>(sum_ / held_);
}

void SpeedAverage::reset() {
    std::fill(samples_.begin(), samples_.end(), 0);
    sum_ = 0;
    average_ = 0;
    next_ = 0;
    held_ = 0;
}

HttpClient::HttpClient(platform::MessageSink* mainWindow) : AppEventPoster(mainWindow) {
    initCurl();
    worker_ = std::make_unique<Worker>(*this);
}

HttpClient::~HttpClient() {
    cancel(true, true);
    {
        std::lock_guard guard(lock_);
        if (state_ != kIdle) {
            state_ = kShuttingDown;
        }
    }
    worker_.reset();
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
    curl_slist_free_all(headers_);
    file_.close();
}

int HttpClient::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

void HttpClient::setState(int state) {
    std::lock_guard guard(lock_);
    state_ = state;
}

HttpListener* HttpClient::currentListener() {
    std::lock_guard guard(lock_);
    return listener_;
}

void HttpClient::setQueueDrainedListener(HttpListener* listener) {
    std::lock_guard guard(lock_);
    queueDrained_ = listener;
}

void HttpClient::setTimeouts(long connectSeconds, long lowSpeedSeconds) {
    connectTimeout_ = connectSeconds;
    lowSpeedTime_ = lowSpeedSeconds;
}

std::string HttpClient::escape(std::string_view value) {
    initCurl();
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

int HttpClient::setQueueMode(uint32_t mode) {
    std::lock_guard guard(lock_);
    if (state_ != kIdle) {
        return 0;
    }
    mode_ = mode;
    return 1;
}

// --- queue mode -------------------------------------------------------------

int HttpClient::queueRequest(Request request) {
    int state = kIdle;
    {
        std::lock_guard guard(lock_);
        if (state_ == kShuttingDown) {
            return request.kind == kStream ? -1 : -2;
        }
        request.url = urlEscape(request.url);
        queue_.push_back(std::move(request));
        state = state_;
    }
    if (state == kIdle) {
        setQueueMode(kQueueMode);
        startWorker();
    } else {
        queueEvent_.signal();
    }
    return 0;
}

int HttpClient::requestUrl(const char* url, HttpListener* listener, bool followRedirects) {
    if (url == nullptr) {
        return -1;
    }
    return queueRequest(Request{kStream, url, {}, listener, followRedirects, false, false, false});
}

int HttpClient::downloadFile(const char* url, const char* path, HttpListener* listener, bool followRedirects,
                             bool headersOnly, bool resume, bool reportPath, bool checkpoints) {
    if (url == nullptr || (!headersOnly && path == nullptr)) {
        return -1;
    }
    return queueRequest(Request{headersOnly ? kHeadersOnly : kDownload, url, path != nullptr ? path : "", listener,
                                followRedirects, resume, reportPath, checkpoints});
}

void HttpClient::startWorker() {
    worker_->start();
}

void HttpClient::run() {
    abort_ = false;
    if (!openPath_.empty()) {
        const bool opened = file_.open(openPath_, 1, 0);
        openPath_.clear();
        if (!opened) {
            std::lock_guard guard(lock_);
            state_ = kIdle;
            if (listener_ != nullptr) {
                listener_->onRequestFailed(-1);
            } else {
                notify(kEventFileFailed, -1);
            }
            return;
        }
    }
    if (mode_ == kQueueMode) {
        queueLoop();
    } else {
        singleTransfer();
    }
    setState(kIdle);
}

void HttpClient::queueLoop() {
    {
        std::lock_guard guard(lock_);
        listener_ = nullptr;
    }
    while (!abort_ && state() != kShuttingDown) {
        Request request;
        bool taken = false;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty()) {
                state_ = kQueueEmpty;
            } else {
                request = std::move(queue_.front());
                queue_.pop_front();
                queueEvent_.reset();
                taken = true;
            }
        }
        if (!taken) {
            {
                std::lock_guard guard(lock_);
                if (queueDrained_ != nullptr) {
                    bool unregister = false;
                    queueDrained_->onQueueDrained(&unregister);
                    if (unregister) {
                        queueDrained_ = nullptr;
                    }
                }
            }
            queueEvent_.wait();
            if (state() == kShuttingDown || abort_) {
                break;
            }
            continue;
        }
        file_.close();
        notify(kEventNoConnectionManager, 0);
        if (!runQueued(request)) {
            break;
        }
    }
    std::lock_guard guard(lock_);
    queue_.clear();
    state_ = kIdle;
    queueDrained_ = nullptr;
}

// Runs one queued request; false when the loop is to end.
bool HttpClient::runQueued(Request& request) {
    bool prepared = false;
    {
        std::lock_guard guard(lock_);
        prepared = prepareHandle(true);
    }
    bool fileOpen = true;
    if (prepared && request.kind == kDownload) {
        FileSystemFolders files;
        if (request.resume && file_.open(request.path, 0, 0)) {
            resumeOffset_ = static_cast<int64_t>(files.fileSize(request.path));
            file_.seekEnd();
            if (curl_easy_setopt(handle_, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset_)) !=
                CURLE_OK) {
                resumeOffset_ = 0;
                fileOpen = file_.open(request.path, 1, 0);
            }
        } else {
            if (request.resume) {
                files.deleteFile(request.path);
            }
            fileOpen = file_.open(request.path, 1, 0);
        }
    }
    if (!prepared || !fileOpen) {
        std::lock_guard guard(lock_);
        if (state_ != kShuttingDown && request.listener != nullptr) {
            request.listener->onTransferFailed(!prepared ? kHttpPrepareFailed : kHttpFileFailed);
        }
        releaseTransfer();
        return true;
    }
    {
        std::lock_guard guard(lock_);
        if (state_ == kShuttingDown) {
            releaseTransfer();
            return false;
        }
        state_ = kPrepared;
    }
    lastPercent_ = -1;
    url_ = request.url;
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpClient::queueProgress);
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    switch (request.kind) {
        case kHeadersOnly:
            curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpClient::headersOnlyReader);
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::headersOnlyBody);
            curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
            break;
        case kStream:
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::streamWriter);
            break;
        case kDownload:
            curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::fileWriter);
            checkpointPath_ = request.checkpoints ? request.path : std::string();
            checkpointOn_ = request.checkpoints;
            break;
    }
    if (request.followRedirects) {
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    }
    {
        std::lock_guard guard(lock_);
        listener_ = request.listener;
        if (listener_ != nullptr) {
            listener_->onTransferStarted(url_);
        }
    }
    int result = CURLE_ABORTED_BY_CALLBACK;
    if (state() != kShuttingDown) {
        result = curl_easy_perform(handle_);
    }
    if (result == CURLE_WRITE_ERROR && headersOnlyEnded_) {
        result = CURLE_OK;
    }
    result = checkedResult(result);
    file_.close();
    int reached = kIdle;
    {
        std::lock_guard guard(lock_);
        if (state_ == kShuttingDown || abort_ || result == CURLE_ABORTED_BY_CALLBACK) {
            // A cancelled picture is useless in part; other partial files stay for a resume.
            if (request.path.find(".png") != std::string::npos || request.path.find(".jpg") != std::string::npos) {
                FileSystemFolders().deleteFile(request.path);
            }
            releaseTransfer();
            return false;
        }
        reached = state_;
        state_ = kReporting;
        reportQueued(request, result, reached);
        releaseTransfer();
    }
    return state() != kShuttingDown;
}

// Every queued request that ran hears its outcome: success, or a failure code.
void HttpClient::reportQueued(const Request& request, int result, int reached) {
    HttpListener* listener = listener_;
    if (listener == nullptr) {
        return;
    }
    switch (result) {
        case CURLE_OK:
            break;
        case CURLE_COULDNT_CONNECT:
            if (request.kind == kStream) {
                listener->onStreamConnectFailed(kHttpConnectFailed);
            } else {
                listener->onTransferFailed(kHttpConnectFailed);
            }
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
            listener->onNetworkError(kHttpHostNotFound);
            return;
        case CURLE_OPERATION_TIMEDOUT:
            listener->onNetworkError(kHttpTimedOut);
            return;
        default:
            listener->onTransferFailed(-1000 * result);
            return;
    }
    switch (request.kind) {
        case kHeadersOnly:
            if (reached == kHeadersWithLength) {
                listener->onContentLength(url_, total_);
            } else {
                listener->onTransferFailed(kHttpNoContentLength);
            }
            break;
        case kStream:
            listener->onStreamCompleted();
            break;
        case kDownload:
            if (request.reportPath) {
                listener->onFileSaved(request.path, request.checkpoints ? checksum_ : 0);
            } else {
                listener->onFileCompleted();
            }
            break;
    }
}

// --- single mode ------------------------------------------------------------

// A single transfer that cannot start: the requester hears it, and the event follows.
int HttpClient::failSingleStart(HttpListener* listener, int event) {
    if (listener != nullptr) {
        listener->onRequestFailed(-1);
    }
    notify(event, -1);
    return -1;
}

int HttpClient::fetchToFile(const char* url, const char* path, HttpListener* listener, bool followRedirects) {
    std::lock_guard guard(lock_);
    if (url == nullptr || path == nullptr || state_ != kIdle || mode_ == kQueueMode || !prepareHandle(false)) {
        return failSingleStart(listener, kEventFileFailed);
    }
    file_.close();
    WritableFile created;
    if (!created.open(path, 1, 0)) {
        return -1;
    }
    created.close();
    state_ = kPrepared;
    openPath_ = path;
    filePath_ = path;
    listener_ = listener;
    url_ = url;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::fileWriter);
    if (followRedirects) {
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    }
    if (synchronous_) {
        run();
    } else {
        startWorker();
    }
    return 0;
}

int HttpClient::fetchToBuffer(const char* url, char* buffer, size_t capacity, HttpListener* listener) {
    std::lock_guard guard(lock_);
    if (url == nullptr || buffer == nullptr || capacity == 0 || state_ != kIdle || mode_ == kQueueMode ||
        !prepareHandle(false)) {
        return failSingleStart(listener, kEventMemoryFailed);
    }
    state_ = kBufferPrepared;
    listener_ = listener;
    url_ = url;
    bufferOut_ = nullptr;
    callerBuffer_ = buffer;
    callerBuffer_[0] = '\0';
    total_ = static_cast<int64_t>(capacity) - 1;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::memoryWriter);
    if (synchronous_) {
        run();
    } else {
        startWorker();
    }
    return 0;
}

int HttpClient::fetchToMemory(const char* url, std::string* out, HttpListener* listener) {
    std::lock_guard guard(lock_);
    if (url == nullptr || out == nullptr || state_ != kIdle || mode_ == kQueueMode || !prepareHandle(false)) {
        return failSingleStart(listener, kEventMemoryFailed);
    }
    state_ = kPrepared;
    listener_ = listener;
    url_ = url;
    bufferOut_ = out;
    lastPercent_ = -1;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::memoryWriter);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpClient::contentLengthReader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    if (synchronous_) {
        run();
    } else {
        startWorker();
    }
    return 0;
}

int HttpClient::post(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                     HttpListener* listener, const char* extraHeader, bool fromCallback) {
    std::unique_lock guard(lock_, std::defer_lock);
    if (!fromCallback) {
        guard.lock();
        if ((state_ != kIdle && state_ != kShuttingDown) || mode_ == kQueueMode) {
            if (listener != nullptr) {
                listener->onRequestFailed(-1);
            }
            return 0;
        }
    }
    if (url == nullptr || reader == nullptr || context == nullptr) {
        if (listener != nullptr) {
            listener->onRequestFailed(-2);
        }
        return 0;
    }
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
        return 0;
    }
    uploadPhase_ = 0;
    if (state_ == kShuttingDown) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
        return 0;
    }
    state_ = kPrepared;
    lastPercent_ = -1;
    postContext_ = context;
    bodyReader_ = reader;
    answerWriter_ = writer;
    listener_ = listener;
    uploaded_ = 0;
    bodyLength_ = bodyLength;
    received_ = 0;
    statusFailed_ = false;
    setCommonOptions(false);
    // An upload may take long on a slow link: only a stall ends it.
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle_, CURLOPT_POST, 1L);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &HttpClient::uploadReader);
    curl_easy_setopt(handle_, CURLOPT_READDATA, this);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpClient::answerWriter);
    headers_ = curl_slist_append(nullptr, "Expect:");
    if (extraHeader != nullptr && headers_ != nullptr) {
        curl_slist* grown = curl_slist_append(headers_, extraHeader);
        headers_ = grown != nullptr ? grown : headers_;
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpClient::transferProgress);
    if (!fromCallback) {
        // A post from a listener callback runs next on the executor already running.
        if (synchronous_) {
            run();
        } else {
            startWorker();
        }
    }
    return 1;
}

int HttpClient::postForm(const char* url, const std::vector<std::pair<std::string, std::string>>* fields,
                         HttpListener* listener) {
    formBody_.clear();
    formSent_ = 0;
    answerText_.clear();
    answerSize_ = 0;
    reportFailure_ = false;
    if (fields != nullptr) {
        for (const auto& [name, value] : *fields) {
            formBody_ += (formBody_.empty() ? "" : "&") + escape(name) + "=" + escape(value);
        }
    }
    return post(url, &HttpClient::formBodyReader, &HttpClient::answerCollector, this,
                static_cast<int64_t>(formBody_.size()), listener, "Content-Type: text/html; charset=utf-8", false);
}

// Performs the prepared transfer, and the next one when a listener starts
// another POST from its completion callback.
int HttpClient::singleTransfer() {
    notify(kEventNoConnectionManager, 0);
    int result = CURLE_OK;
    while (state() != kIdle) {
        if (state() == kShuttingDown) {
            break;
        }
        const bool toFile = file_.isOpen();
        const bool toMemory = bufferOut_ != nullptr || callerBuffer_ != nullptr;
        result = checkedResult(curl_easy_perform(handle_));
        if (result != CURLE_OK && reportFailure_) {
            notify(kEventTransferFailed, 0);
        }
        reportFailure_ = true;
        std::lock_guard guard(lock_);
        const int reached = state_;
        state_ = kIdle;
        HttpListener* listener = listener_;
        if (reached == kShuttingDown) {
            break;
        }
        if (toFile) {
            file_.close();
            if (result == CURLE_OK) {
                listener != nullptr ? listener->onFileCompleted() : (void)notify(kEventFileDone, 0);
            } else if (reached == kReceivingFile) {
                listener != nullptr ? listener->onTransferFailed(-2) : (void)notify(kEventFileFailed, -2);
            } else {
                listener != nullptr ? listener->onRequestFailed(-4) : (void)notify(kEventFileFailed, -1);
            }
        } else if (toMemory) {
            if (result == CURLE_OK) {
                if (bufferOut_ != nullptr) {
                    ownBuffer_.resize(static_cast<size_t>(received_));
                    *bufferOut_ = std::move(ownBuffer_);
                    ownBuffer_.clear();
                }
                listener != nullptr ? listener->onBufferCompleted() : (void)notify(kEventMemoryDone, 0);
            } else {
                const int code = reached == kReceivingMemory ? -3 : -1;
                if (listener != nullptr) {
                    listener->onRequestFailed(reached == kReceivingMemory ? -3 : -4);
                }
                notify(kEventMemoryFailed, code);
            }
        } else if (listener != nullptr) {
            result == CURLE_OK ? listener->onPostCompleted() : listener->onRequestFailed(-4);
        }
        if (state_ == kIdle) {
            releaseTransfer();
        }
    }
    std::lock_guard guard(lock_);
    releaseTransfer();
    return result;
}

// --- handles and options ----------------------------------------------------

bool HttpClient::prepareHandle(bool queued) {
    received_ = 0;
    resumeOffset_ = 0;
    total_ = 0;
    startSecond_ = 0;
    checkpointPath_.clear();
    checkpointOn_ = false;
    checksum_ = 0;
    checkedUpTo_ = 0;
    statusFailed_ = false;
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

// Options every transfer carries: time-outs, verified TLS peers, and any HTTP
// status outside 2xx treated as a failure.
void HttpClient::setCommonOptions(bool queued) {
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, queued ? kQueuedTimeoutSeconds : kSingleTimeoutSeconds);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, lowSpeedTime_);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpClient::transferProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 0L);
}

void HttpClient::releaseTransfer() {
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
    listener_ = nullptr;
}

// A redirect's own body never reaches the writers, so any status outside 2xx
// seen there is the final answer: it is refused and the transfer fails.
bool HttpClient::statusRefused() {
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    if (code != 0 && (code < 200 || code > 299)) {
        statusFailed_ = true;
    }
    return statusFailed_;
}

int HttpClient::checkedResult(int result) {
    if (result == CURLE_OK) {
        statusRefused();
    }
    return statusFailed_ ? CURLE_HTTP_RETURNED_ERROR : result;
}

// First header or data: events 68 and 67, then the next state (unless the
// client is shutting down meanwhile).
HttpClient::FirstData HttpClient::moveOnFirstData(int from, int to) {
    std::lock_guard guard(lock_);
    if (state_ != from) {
        return FirstData::NotFirst;
    }
    notify(kEventFirstDataBegin, 0);
    if (to == kUploading) {
        pause(25);
    }
    notify(kEventFirstData, 0);
    if (state_ == kShuttingDown) {
        return FirstData::Stop;
    }
    state_ = to;
    return FirstData::Moved;
}

void HttpClient::addSpeedSample() {
    const uint32_t now = platform::Clock::now() / 1000;
    if (startSecond_ == 0) {
        startSecond_ = now == 0 ? 1 : now;
        speed_.add(0);
        return;
    }
    const uint32_t elapsed = now - startSecond_;
    speed_.add(elapsed == 0 ? 0 : static_cast<uint32_t>(received_ / elapsed));
}

// --- libcurl callbacks ------------------------------------------------------

size_t HttpClient::fileWriter(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    if (client->statusRefused()) {
        return 0;
    }
    {
        std::lock_guard guard(client->lock_);
        const FirstData first = client->moveOnFirstData(kPrepared, kReceivingFile);
        if (first == FirstData::Stop || client->state_ != kReceivingFile) {
            return 0;
        }
        if (first == FirstData::Moved) {
            // The length is known from the headers before the progress reports it.
            curl_off_t length = -1;
            curl_easy_getinfo(client->handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            client->total_ = std::max<int64_t>(0, length);
            if (client->listener_ != nullptr) {
                client->listener_->onFileStarted(0);
            }
        }
    }
    client->received_ += static_cast<int64_t>(bytes);
    if (client->file_.write(data, bytes) != static_cast<int64_t>(bytes)) {
        return 0;
    }
    if (client->checkpointOn_ && !client->checkpointPath_.empty()) {
        client->checkpoint();
        if (client->abort_) {
            std::lock_guard guard(client->lock_);
            if (client->state_ != kIdle) {
                client->state_ = kShuttingDown;
            }
            return 0;
        }
    }
    client->addSpeedSample();
    return bytes;
}

// Hands whole 4096-byte blocks (and the last piece) to the listener's check.
void HttpClient::checkpoint() {
    uint32_t pending = static_cast<uint32_t>(resumeOffset_ + received_ - checkedUpTo_);
    if (received_ != total_) {
        pending &= ~uint32_t(4095);
    }
    if (total_ == 0 || pending == 0) {
        return;
    }
    file_.flush();
    std::lock_guard guard(lock_);
    if (listener_ != nullptr) {
        listener_->onFileCheckpoint(checkpointPath_, resumeOffset_ + total_, checkedUpTo_, &pending, &checksum_,
                                    &abort_);
    }
    if (abort_) {
        return;
    }
    if (checkedUpTo_ < resumeOffset_ && listener_ != nullptr) {
        listener_->onFileProgress(static_cast<uint8_t>(percentOf(pending, static_cast<double>(resumeOffset_))),
                                  resumeOffset_ + total_, resumeOffset_ + received_, speed_.average());
    }
    checkedUpTo_ += pending;
}

size_t HttpClient::memoryWriter(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    if (client->statusRefused()) {
        return 0;
    }
    std::lock_guard guard(client->lock_);
    const FirstData first = client->moveOnFirstData(kBufferPrepared, kReceivingMemory);
    if (first == FirstData::Stop || client->state_ != kReceivingMemory) {
        return 0;
    }
    if (first == FirstData::Moved && client->listener_ != nullptr) {
        client->listener_->onBufferStarted(0);
    }
    char* buffer = client->callerBuffer_ != nullptr ? client->callerBuffer_ : client->ownBuffer_.data();
    if (client->received_ + static_cast<int64_t>(bytes) > client->total_) {
        return bytes;  // a piece that does not fit is dropped whole
    }
    std::memcpy(buffer + client->received_, data, bytes);
    client->received_ += static_cast<int64_t>(bytes);
    buffer[client->received_] = '\0';
    return bytes;
}

size_t HttpClient::streamWriter(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    if (client->statusRefused()) {
        return 0;
    }
    {
        std::lock_guard guard(client->lock_);
        const FirstData first = client->moveOnFirstData(kPrepared, kReceivingStream);
        if (first == FirstData::Stop) {
            return 0;
        }
        if (first == FirstData::Moved && client->listener_ != nullptr) {
            client->listener_->onStreamStarted(client->url_);
        }
        if (client->state_ != kReceivingStream) {
            return 0;
        }
        client->received_ += static_cast<int64_t>(bytes);
        if (client->listener_ != nullptr) {
            client->listener_->onStreamData(data, size, count);
        }
    }
    client->addSpeedSample();
    return bytes;
}

size_t HttpClient::headersOnlyBody(char*, size_t, size_t, void* self) {
    static_cast<HttpClient*>(self)->headersOnlyEnded_ = true;
    return 0;
}

size_t HttpClient::contentLengthReader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    if (client->moveOnFirstData(kPrepared, kReadingHeaders) == FirstData::Stop) {
        return 0;
    }
    std::lock_guard guard(client->lock_);
    const int state = client->state_;
    if (state != kReadingHeaders && state != kReceivingFile && state != kReceivingMemory) {
        return 0;
    }
    int64_t length = 0;
    // A later length (after a redirect) replaces one whose body never came.
    const bool lengthExpected = state == kReadingHeaders || (state == kReceivingMemory && client->received_ == 0);
    if (!lengthExpected || !contentLength(data, bytes, length)) {
        return bytes;
    }
    if (length < 0 || length > kMaxMemoryAnswer) {
        return 0;  // refused before anything is allocated
    }
    client->total_ = length;
    client->ownBuffer_.assign(static_cast<size_t>(length) + 1, '\0');
    client->received_ = 0;
    client->resumeOffset_ = 0;
    client->state_ = kReceivingMemory;
    return bytes;
}

size_t HttpClient::headersOnlyReader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    if (client->moveOnFirstData(kPrepared, kHeadersNoLength) == FirstData::Stop) {
        return 0;
    }
    std::lock_guard guard(client->lock_);
    if (client->state_ != kHeadersNoLength && client->state_ != kHeadersWithLength) {
        return 0;
    }
    int64_t length = 0;
    if (contentLength(data, bytes, length)) {
        if (length < 0) {
            return 0;
        }
        client->total_ = length;
        client->state_ = kHeadersWithLength;
    }
    return bytes;
}

size_t HttpClient::uploadReader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    client->uploadPhase_ = 1;
    {
        std::lock_guard guard(client->lock_);
        const FirstData first = client->moveOnFirstData(kPrepared, kUploading);
        if (first == FirstData::Stop) {
            return CURL_READFUNC_ABORT;
        }
        if (first == FirstData::Moved && client->listener_ != nullptr) {
            client->listener_->onUploadStarted();
        }
    }
    if (client->state() != kUploading) {
        return CURL_READFUNC_ABORT;
    }
    const size_t bytes = client->bodyReader_(client->postContext_, data, size * count);
    client->uploaded_ += static_cast<int64_t>(bytes);
    return bytes;
}

size_t HttpClient::answerWriter(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    if (client->statusRefused() || client->state() != kUploading) {
        return 0;
    }
    client->uploadPhase_ = 2;
    if (client->answerWriter_ == nullptr) {
        return discardAnswer(data, size, count, self);
    }
    return client->answerWriter_(client->postContext_, data, size * count);
}

size_t HttpClient::formBodyReader(void* self, char* out, size_t maximum) {
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = std::min(maximum, client->formBody_.size() - client->formSent_);
    std::memcpy(out, client->formBody_.data() + client->formSent_, bytes);
    client->formSent_ += bytes;
    return bytes;
}

size_t HttpClient::answerCollector(void* self, const char* data, size_t size) {
    auto* client = static_cast<HttpClient*>(self);
    client->answerText_.append(data, size);
    client->answerSize_ = client->answerText_.size() + 1;
    return size;
}

int HttpClient::queueProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t, int64_t) {
    auto* client = static_cast<HttpClient*>(self);
    std::lock_guard guard(client->lock_);
    const int state = client->state_;
    if (client->abort_ || state == kShuttingDown) {
        return 1;
    }
    if (state == kPrepared || state == kReadingHeaders || state == kHeadersNoLength) {
        return 0;
    }
    if (state != kReceivingFile && state != kReceivingMemory && state != kHeadersWithLength &&
        state != kReceivingStream) {
        return 1;
    }
    if (state != kReceivingFile && state != kReceivingStream) {
        return 0;
    }
    client->total_ = downloadTotal;
    const int64_t offset = client->resumeOffset_;
    const int percent = downloadTotal > 0 ? percentOf(static_cast<double>(offset + downloaded),
                                                      static_cast<double>(offset + downloadTotal))
                                          : 0;
    if (client->listener_ != nullptr) {
        if (state == kReceivingFile) {
            client->listener_->onFileProgress(static_cast<uint8_t>(percent), offset + client->total_,
                                              offset + client->received_, client->speed_.average());
        } else {
            client->listener_->onStreamProgress(static_cast<uint8_t>(percent), client->total_, client->received_,
                                                client->speed_.average());
        }
    }
    client->lastPercent_ = percent;
    return 0;
}

int HttpClient::transferProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                 int64_t uploaded) {
    auto* client = static_cast<HttpClient*>(self);
    std::unique_lock guard(client->lock_);
    const int state = client->state_;
    if (client->abort_ || state == kShuttingDown) {
        return 1;
    }
    // Before the first data nothing is reported; a GET into the caller's
    // buffer waits for its data like the others.
    if (state == kPrepared || state == kBufferPrepared || state == kReadingHeaders || state == kHeadersNoLength ||
        state == kHeadersWithLength) {
        return 0;
    }
    if (state != kReceivingFile && state != kReceivingMemory && state != kUploading && state != kReceivingStream) {
        return 1;
    }
    int percent = 0;
    if (state == kUploading && client->uploadPhase_ == 1) {
        percent = std::min(100, percentOf(static_cast<double>(uploaded), static_cast<double>(uploadTotal)));
    } else {
        if (state != kUploading) {
            client->total_ = state == kReceivingMemory ? client->total_ : downloadTotal;
        }
        percent = percentOf(static_cast<double>(downloaded), static_cast<double>(downloadTotal));
    }
    if (percent == client->lastPercent_) {
        return 0;
    }
    client->lastPercent_ = percent;
    HttpListener* listener = client->listener_;
    bool rest = false;
    switch (state) {
        case kUploading:
            if (listener != nullptr && (percent > 0 || client->uploadPhase_ == 1)) {
                listener->onUploadProgress(client->uploadPhase_, percent);
                rest = true;
            }
            break;
        case kReceivingFile:
            if (listener != nullptr) {
                listener->onFileBytes(downloaded);
                listener->onFileProgress(static_cast<uint8_t>(percent), client->total_, client->received_,
                                         client->speed_.average());
            }
            client->notify(kEventFileProgress, percent);
            rest = true;
            break;
        case kReceivingStream:
            if (listener != nullptr) {
                listener->onStreamProgress(static_cast<uint8_t>(percent), client->total_, client->received_,
                                           client->speed_.average());
            }
            rest = true;
            break;
        default:
            client->notify(kEventMemoryProgress, percent);
            break;
    }
    guard.unlock();
    if (rest) {
        pause(20);  // progress never floods the user interface
    }
    return 0;
}

// --- cancel -----------------------------------------------------------------

int HttpClient::cancel(bool postEvent, bool leaveQueueMode) {
    if (!worker_->isBusy() || state() == kShuttingDown) {
        return 1;
    }
    int state = kIdle;
    {
        std::lock_guard guard(lock_);
        listener_ = nullptr;
        state = state_;
        if (state != kIdle) {
            state_ = kShuttingDown;
        }
    }
    if (state != kIdle) {
        if (mode_ == kQueueMode) {
            queueEvent_.signal();
        }
        abortAndWait();
        if (postEvent) {
            notify(kEventCancelled, 0);
        }
    }
    if (leaveQueueMode) {
        setQueueMode(0);
    }
    std::lock_guard guard(lock_);
    queue_.clear();
    return 1;
}

void HttpClient::abortAndWait() {
    abort_ = true;
    int delay = 5;
    for (int i = 0; i < 10 && state() != kIdle; ++i, delay *= 2) {
        pause(delay);
        if (mode_ == kQueueMode) {
            queueEvent_.signal();
        }
        abort_ = true;
    }
    if (state() == kIdle) {
        return;
    }
    queueEvent_.signal();
    abort_ = true;
    delay = 5;
    for (int i = 0; i < 11 && worker_->isBusy(); ++i, delay *= 2) {
        pause(delay);
    }
}

}  // namespace korvel

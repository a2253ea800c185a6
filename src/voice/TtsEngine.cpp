/*
 * Speaks a text with two threads: the worker runs the library's blocking processText, whose
 * callbacks fill the player's free buffers, while the thread in speakText writes the filled ones
 * to the output. open must have succeeded first; it sets up class, instance and parameters, which
 * close takes down in reverse. Both threads share stop_ and finished_. speechEvent_ wakes the
 * player's thread for a filled buffer or the end, doneEvent_ for the end alone.
 */
#include "voice/TtsEngine.h"

#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"
#include "voice/SoundPlayer.h"
#include "voice/VoiceEntry.h"

namespace korvel {

namespace {

// Entries larger than these are not the library's and are refused unread.
constexpr uint64_t kMaxHeaderBytes = 64 * 1024;
constexpr uint64_t kMaxResourceBytes = 16 * 1024 * 1024;
constexpr size_t kParamTextLength = 127;
constexpr uint32_t kSpeechWaitMs = 1000;
// How long a stopped synthesis may take to end before the player goes on.
constexpr uint32_t kStopWaitMs = 5000;

// Fails when the entry is missing, over the limit or read short; an entry of size 0 succeeds with
// empty bytes.
bool readEntry(ZbiArchive& archive, const char* name, uint64_t limit, std::vector<uint8_t>& bytes) {
    ZbiEntryStream entry;
    if (!entry.openEntry(archive, name)) return false;
    const uint64_t size = entry.size();
    if (size > limit) return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || entry.read(bytes.data(), bytes.size()) == static_cast<int64_t>(size);
}

// Widens byte by byte without decoding, at most 127 bytes. Through unsigned char, 0xE9 becomes
// 0x00E9; a signed char would give 0xFFE9.
std::u16string widen(const std::string& text) {
    std::u16string wide;
    for (unsigned char c : text.substr(0, kParamTextLength)) wide.push_back(c);
    return wide;
}

}  // namespace

TtsEngine::TtsEngine(SpeechLibrary& library) : Thread("TTSEngine", 8196, 3), library_(library) {}

TtsEngine::~TtsEngine() {
    // Synthesis is told to end first, so that processText can return; the instance is closed only
    // after Thread::stop.
    stopSpeech();
    Thread::stop();
    close();
}

bool TtsEngine::loadHeader() {
    if (!archive_) return false;
    std::vector<uint8_t> bytes;
    if (!readEntry(*archive_, "header", kMaxHeaderBytes, bytes)) return false;
    installInfo_.header.assign(bytes.begin(), bytes.end());
    return true;
}

bool TtsEngine::setParams(const VoiceEntry& voice) {
    params_ = {{12, 1, {}},
               {5, 1, {}},
               {11, 2, {}},
               {2, 100, {}},
               {SpeechLibrary::kParamLanguage, 0, widen(voice.ttsLanguage)},
               {SpeechLibrary::kParamVoice, 0, widen(voice.ttsVoice)}};
    lastResult_ = library_.setParamList(instance_, params_);
    return lastResult_ == 0;
}

bool TtsEngine::loadResource(const char* entry, const char16_t* mimeType) {
    Resource resource;
    if (!archive_ || !readEntry(*archive_, entry, kMaxResourceBytes, resource.bytes)) return false;
    lastResult_ =
        library_.loadResource(instance_, mimeType, resource.bytes.data(), resource.bytes.size(), resource.handle);
    if (lastResult_ != 0) return false;
    // The library holds the address passed above. Moving a vector hands over its storage, so the
    // bytes stay in place, also when resources_ grows.
    resources_.push_back(std::move(resource));
    return true;
}

bool TtsEngine::open(const VoiceEntry& voice) {
    if (isOpen() || classOpen_) close();
    archive_ = voice.archive.get();
    files_ = std::make_unique<TtsArchiveFiles>(archive_);
    installInfo_ = SpeechInstallInfo{};
    installInfo_.files = files_.get();
    bool ok = loadHeader();
    if (ok) {
        lastResult_ = library_.initialize(installInfo_, class_);
        classOpen_ = lastResult_ == 0;
        ok = classOpen_;
    }
    if (ok) {
        lastResult_ = library_.open(class_, instance_);
        ok = lastResult_ == 0;
        // An instance that opened is closed again when a later step fails.
        if (ok) state_.fetch_or(kOpen);
    }
    ok = ok && setParams(voice);
    if (!ok) {
        close();
        return false;
    }
    loadResource("rulesets", u"application/x-vocalizer-rettt+text");
    loadResource("active_prompts", u"application/x-vocalizer-activeprompt-db");
    return true;
}

void TtsEngine::close() {
    if (isOpen()) {
        for (const Resource& r : resources_) library_.unloadResource(instance_, r.handle);
        resources_.clear();
        lastResult_ = library_.close(instance_);
        // If the instance does not close, the class stays marked open and the next close()
        // releases it in the other branch.
        if (lastResult_ == 0 && classOpen_) {
            library_.uninitialize(class_);
            classOpen_ = false;
        }
    } else if (classOpen_) {
        library_.uninitialize(class_);
        classOpen_ = false;
    }
    installInfo_.header.clear();
    state_.store(0);
}

// Only prepares a run: synthesis begins in run(). Refusing while finished_ is false keeps text_
// from changing under the worker.
bool TtsEngine::speak(const std::string& text, SoundPlayer& player) {
    if (!isOpen() || isSynthesizing() || !finished_.load()) return false;
    player_ = &player;
    text_ = text;
    lastResult_ =
        library_.setOutput(instance_, [this](int kind, SpeechOutputRecord& record) { return onOutput(kind, record); });
    return lastResult_ == 0;
}

int TtsEngine::onOutput(int kind, SpeechOutputRecord& record) {
    switch (kind) {
        case kSpeechStarted:
            currentBuffer_ = nullptr;
            break;
        case kSpeechBufferRequest: {
            // takeFreeBuffer may block until playback frees a buffer, which paces synthesis to the
            // output. Without a buffer the record carries null and size 0, and the library is told
            // to stop.
            SoundPlayer::Buffer* buffer = player_ && !stop_.load() ? player_->takeFreeBuffer() : nullptr;
            record.extraWords = {};
            currentBuffer_ = buffer;
            record.buffer = buffer ? buffer->data.get() : nullptr;
            record.size = buffer ? player_->bufferSize() : 0;
            if (!buffer) library_.stop(instance_);
            break;
        }
        case kSpeechBufferFilled: {
            if (stop_.load()) library_.stop(instance_);
            auto* buffer = static_cast<SoundPlayer::Buffer*>(currentBuffer_);
            currentBuffer_ = nullptr;
            if (!buffer || !player_) break;
            if (record.size == 0) {
                player_->releaseBuffer(buffer);
            } else {
                player_->markFilled(buffer, record.size);
                speechEvent_.signal();
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

void TtsEngine::run() {
    // This early exit must report its end too, since speakText has already cleared finished_ and
    // waits for it.
    if (!isOpen() || text_.empty()) {
        finished();
        return;
    }
    state_.fetch_or(kBusy);
    library_.processText(instance_, text_);
    state_.fetch_and(static_cast<uint8_t>(~kBusy));
    finished();
}

void TtsEngine::finished() {
    std::lock_guard lock(runMutex_);
    finished_.store(true);
    speechEvent_.signal();
    doneEvent_.signal();
}

void TtsEngine::stopSpeech() {
    // finished_ covers the time before run() sets kBusy, when isSynthesizing() is still false; a
    // stop then leaves the first buffer request without a buffer.
    if (!isSynthesizing() && finished_.load()) return;
    stop_.store(true);
    library_.stop(instance_);
}

void TtsEngine::speakText(SoundPlayer& player, const std::string& text) {
    if (!player.isOpen()) return;
    {
        std::lock_guard lock(runMutex_);
        if (!speak(text, player)) return;
        // Reset before the worker starts; doing it afterwards could wipe out the end of a very
        // short run.
        stop_.store(false);
        speechEvent_.reset();
        doneEvent_.reset();
        finished_.store(false);
    }
    Thread::start();
    while (!player.stopping()) {
        if (!finished_.load()) speechEvent_.wait(kSpeechWaitMs);
        SoundPlayer::Buffer* buffer = player.nextReadyBuffer();
        if (!buffer && finished_.load()) break;
        while (buffer && !player.stopping()) {
            // A buffer that was not written goes back to the pool here, as no playback will free
            // it.
            if (!player.write(buffer, player.volumeLevel(), kSpeechRate)) player.releaseBuffer(buffer);
            buffer = player.nextReadyBuffer();
        }
    }
    // A stopped synthesis ends before the next text may start.
    if (!finished_.load()) {
        stopSpeech();
        doneEvent_.wait(kStopWaitMs);
    }
}

}  // namespace korvel

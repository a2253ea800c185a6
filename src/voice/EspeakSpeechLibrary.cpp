/*
 * Runs espeak-ng behind the speech library interface and passes its samples on in the caller's
 * buffers. processText turns the text into SSML and synthesizes it before returning; meanwhile
 * espeak-ng calls synthCallback, deliver fills buffers requested through callback_, and flush
 * hands them back. initialize must have succeeded and setOutput must have set a callback first.
 * The handles carry no state: the single instance holds it, and stop only raises a flag that
 * deliver and flush look at.
 */
#include "voice/EspeakSpeechLibrary.h"

#include "platform/linux/SharedLibrary.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace korvel {

namespace {

// espeak-ng's functions, from the library loaded when the first speech
// voice starts: a program that never speaks by synthesis does not load it
// and the sound libraries it depends on.
struct EspeakFunctions {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_Terminate) terminate = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetVoiceByProperties) setVoiceByProperties = nullptr;
    decltype(&espeak_Synth) synth = nullptr;

    bool load() {
        return library.open("libespeak-ng.so.1") && library.resolve(initialize, "espeak_Initialize") &&
               library.resolve(terminate, "espeak_Terminate") &&
               library.resolve(setSynthCallback, "espeak_SetSynthCallback") &&
               library.resolve(setVoiceByName, "espeak_SetVoiceByName") &&
               library.resolve(setVoiceByProperties, "espeak_SetVoiceByProperties") &&
               library.resolve(synth, "espeak_Synth");
    }

    platform::SharedLibrary library;
};
// Never destroyed (no destructor runs at the end of the process), so that
// the engine's destructor at the end of the process can still call it.
static_assert(std::is_trivially_destructible_v<EspeakFunctions>);

// The functions once loaded, or null when espeak-ng cannot be loaded.
const EspeakFunctions* espeak() {
    // Both statics are set up once per process, so a failed load is remembered and not tried
    // again.
    static EspeakFunctions functions;
    static const bool loaded = functions.load();
    return loaded ? &functions : nullptr;
}

constexpr int kBufferMs = 200;
constexpr int kFailed = 1;
constexpr char kPauseEscape = 27;

// Stops at the first NUL; each UTF-16 unit above 127 becomes a question mark, so a surrogate pair
// gives two.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c == 0) break;
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace

EspeakSpeechLibrary& EspeakSpeechLibrary::instance() {
    static EspeakSpeechLibrary library;
    return library;
}

EspeakSpeechLibrary::~EspeakSpeechLibrary() {
    // Set only once the functions have been loaded.
    if (initialized_) espeak()->terminate();
}

int EspeakSpeechLibrary::initialize(const SpeechInstallInfo& /*info*/, SpeechHandle& engineClass) {
    if (!initialized_) {
        const EspeakFunctions* library = espeak();
        if (library == nullptr) return kFailed;
        // DONT_EXIT keeps espeak-ng from ending the process when its data is missing. The answer
        // is the sample rate, so zero or less is a failure.
        rate_ = library->initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate_ <= 0) return kFailed;
        initialized_ = true;
        // The class header declares the events as void* and so needs no espeak-ng header; the cast
        // gives the pointer the type expected here.
        library->setSynthCallback(reinterpret_cast<t_espeak_callback*>(&EspeakSpeechLibrary::synthCallback));
    }
    engineClass = {1, 0};
    return 0;
}

int EspeakSpeechLibrary::open(SpeechHandle /*engineClass*/, SpeechHandle& instance) {
    if (!initialized_) return kFailed;
    instance = {1, 0};
    return 0;
}

int EspeakSpeechLibrary::setParamList(SpeechHandle /*instance*/, const std::vector<SpeechParam>& params) {
    if (!initialized_) return kFailed;
    std::string language;
    std::string voice;
    for (const SpeechParam& p : params) {
        if (p.id == kParamLanguage) language = narrow(p.text);
        if (p.id == kParamVoice) voice = narrow(p.text);
    }
    // A named voice goes first; if it is refused, the language picks one. language has to outlive
    // the call, since wanted only points at its characters.
    if (!voice.empty() && espeak()->setVoiceByName(voice.c_str()) == EE_OK) return 0;
    espeak_VOICE wanted{};
    wanted.languages = language.c_str();
    return espeak()->setVoiceByProperties(&wanted) == EE_OK ? 0 : kFailed;
}

int EspeakSpeechLibrary::loadResource(SpeechHandle /*instance*/, std::u16string_view /*mimeType*/,
                                      const uint8_t* /*data*/, size_t /*size*/, SpeechHandle& resource) {
    resource = {1, 0};
    return 0;
}

int EspeakSpeechLibrary::setOutput(SpeechHandle /*instance*/, SpeechCallback callback) {
    callback_ = std::move(callback);
    return 0;
}

std::string EspeakSpeechLibrary::toSsml(std::string_view text) {
    std::string ssml = "<speak>";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // With 300 as N the digits start at i + 8 and the closing backslash is at i + 11; i moves
        // there and the loop steps past it. No digits, more than six, or other characters drop the
        // marker without a break. Without a closing backslash only the escape is dropped and the
        // rest stays as text.
        if (c == kPauseEscape && text.substr(i + 1, 7) == "\\pause=") {
            const size_t end = text.find('\\', i + 8);
            if (end != std::string_view::npos) {
                std::string digits(text.substr(i + 8, end - i - 8));
                if (!digits.empty() && digits.size() < 7 &&
                    std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                    ssml += "<break time=\"" + digits + "ms\"/>";
                }
                i = end;
                continue;
            }
        }
        switch (c) {
            case '<':
                ssml += "&lt;";
                break;
            case '>':
                ssml += "&gt;";
                break;
            case '&':
                ssml += "&amp;";
                break;
            // XML 1.0 does not allow this character, so a stray one is left out.
            case kPauseEscape:
                break;
            default:
                ssml.push_back(c);
        }
    }
    ssml += "</speak>";
    return ssml;
}

int EspeakSpeechLibrary::processText(SpeechHandle /*instance*/, std::string_view text) {
    if (!initialized_ || !callback_) return kFailed;
    // Cleared before the started callback, so a stop from within that callback holds, while one
    // made before this call is forgotten.
    stop_.store(false);
    record_ = {};
    used_ = 0;
    SpeechOutputRecord started;
    callback_(kSpeechStarted, started);
    const std::string ssml = toSsml(text);
    // The size counts the terminating NUL. The last argument comes back as user_data in the
    // events, where synthCallback finds the instance.
    const espeak_ERROR result = espeak()->synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                                                espeakCHARS_UTF8 | espeakSSML, nullptr, this);
    // The last buffer goes back filled, or empty when stopped.
    flush();
    return result == EE_OK ? 0 : kFailed;
}

// espeak-ng passes null samples at the end of a synthesis; they count as none. Without an
// instance, the answer 1 ends the synthesis.
int EspeakSpeechLibrary::synthCallback(short* samples, int count, void* events) {
    auto* first = static_cast<espeak_EVENT*>(events);
    auto* self = first ? static_cast<EspeakSpeechLibrary*>(first->user_data) : nullptr;
    if (!self) return 1;
    return self->deliver(samples, samples ? count : 0);
}

int EspeakSpeechLibrary::deliver(const short* samples, int count) {
    // A synthesis ended early through a non-zero answer leaves blocks of
    // espeak-ng behind; a stopped one runs to its end, its samples dropped.
    if (stop_.load()) return 0;
    // Counted in bytes: 4410 samples are 8820 bytes and fill two buffers of 4000, leaving 820 in a
    // third that the next block goes on filling.
    size_t left = static_cast<size_t>(std::max(count, 0)) * sizeof(short);
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    while (left > 0) {
        if (!record_.buffer) {
            callback_(kSpeechBufferRequest, record_);
            used_ = 0;
            // A request left unanswered counts as a stop; the cleared record leaves the last flush
            // nothing to hand back.
            if (!record_.buffer || record_.size < sizeof(short)) {
                record_ = {};
                stop_.store(true);
                return 0;
            }
        }
        const size_t n = std::min<size_t>(left, record_.size - used_);
        std::memcpy(record_.buffer + used_, bytes, n);
        used_ += static_cast<uint32_t>(n);
        bytes += n;
        left -= n;
        if (used_ == record_.size && !flush()) return 0;
    }
    return 0;
}

bool EspeakSpeechLibrary::flush() {
    if (!record_.buffer) return true;
    // The record is cleared before the callback runs, so a buffer goes back once and further
    // samples request a new one. After a stop it goes back with size 0; a stop raised inside the
    // callback shows in the answer.
    SpeechOutputRecord filled = record_;
    filled.size = stop_.load() ? 0 : used_;
    record_ = {};
    used_ = 0;
    callback_(kSpeechBufferFilled, filled);
    return !stop_.load();
}

int EspeakSpeechLibrary::stop(SpeechHandle /*instance*/) {
    stop_.store(true);
    return 0;
}

void EspeakSpeechLibrary::unloadResource(SpeechHandle /*instance*/, SpeechHandle /*resource*/) {}

// processText fails until setOutput sets a callback again; espeak-ng stays initialized.
int EspeakSpeechLibrary::close(SpeechHandle /*instance*/) {
    callback_ = nullptr;
    return 0;
}

void EspeakSpeechLibrary::uninitialize(SpeechHandle /*engineClass*/) {}

}  // namespace korvel

// Arbitrary bytes as a speech voice archive (a voice spoken by the speech
// engine): the voice's header, then the engine opening it, which reads the
// archive's "header", "rulesets" and "active_prompts" entries, and a speech
// library that reads entries through the archive access it is given, as the
// library's resource loading does.
#include "FuzzScratch.h"
#include "voice/SpeechLibrary.h"
#include "voice/TtsArchiveFiles.h"
#include "voice/TtsEngine.h"
#include "voice/VoiceEntry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace korvel;

// Reads what it is pointed at and speaks nothing.
class ReadingLibrary : public SpeechLibrary {
public:
    int initialize(const SpeechInstallInfo& info, SpeechHandle&) override {
        files_ = info.files;
        for (const char* name : {"header", "rulesets", "clm/en", "synth_config"}) readThrough(name);
        return 0;
    }
    int open(SpeechHandle, SpeechHandle&) override { return 0; }
    int setParamList(SpeechHandle, const std::vector<SpeechParam>&) override { return 0; }
    int loadResource(SpeechHandle, std::u16string_view, const uint8_t* data, size_t size, SpeechHandle&) override {
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
        return 0;
    }
    int setOutput(SpeechHandle, SpeechCallback) override { return 0; }
    int processText(SpeechHandle, std::string_view) override { return 0; }
    int stop(SpeechHandle) override { return 0; }
    void unloadResource(SpeechHandle, SpeechHandle) override {}
    int close(SpeechHandle) override { return 0; }
    void uninitialize(SpeechHandle) override {}

private:
    // An entry read in pieces, sought from each origin and measured.
    void readThrough(const char* name) {
        TtsArchiveFiles::Stream* stream = nullptr;
        if (files_ == nullptr || files_->open(name, "rb", &stream) != 0) return;
        uint32_t bytes = 0;
        files_->size(stream, bytes);
        uint8_t buffer[512];
        while (files_->read(buffer, 1, sizeof buffer, stream) == sizeof buffer) {}
        files_->seek(stream, 16, 2, -1);
        files_->read(buffer, 4, 4, stream);
        files_->seek(stream, 8, 0, 1);
        files_->seek(stream, -4, 1, 1);
        files_->read(buffer, 2, 8, stream);
        files_->close(stream);
    }
    TtsArchiveFiles* files_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReadingLibrary library;
    static TtsEngine engine(library);
    const char* path = fuzz::scratchPath("fuzz_speech_voice", ".zbi");
    if (!fuzz::writeScratch(path, data, size)) return 0;
    std::unique_ptr<VoiceEntry> voice = VoiceEntry::read(path);
    if (!voice || !voice->archive) return 0;
    engine.open(*voice);
    engine.close();
    return 0;
}

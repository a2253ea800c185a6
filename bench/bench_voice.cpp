// Voice guidance on the demo card's voices: from speakPending to the first
// block handed to the audio output (recorded and speech voice; target under
// 50 ms), the scan of the voices folder and the load of a voice's texts and
// configuration.
#include "core/text/LanguageTable.h"
#include "platform/AudioOutput.h"
#include "platform/Event.h"
#include "voice/LanguageManager.h"
#include "voice/VoiceSettings.h"
#include "voice/VoiceSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kCard = KORVEL_BINARY_DIR "/demo-card/Korvel";

// The drive's volume.
class Settings : public korvel::MemorySettings {
public:
    Settings() { values["SpeakerVolume"] = "4"; }
};

// Reports each block at once and signals the first of a run.
class FirstBlockOutput : public korvel::platform::AudioOutput {
public:
    bool open(uint32_t rate) override {
        rate_ = rate;
        return true;
    }
    void close() override { rate_ = 0; }
    bool isOpen() const override { return rate_ != 0; }
    uint32_t rate() const override { return rate_; }
    // The samples are dropped. Calling blockDone inside queue reports the block as played at once,
    // so no playing time of a real device enters the figures.
    bool queue(const int16_t*, size_t) override {
        first.signal();
        blockDone();
        return true;
    }
    void reset() override {}

    // Signalled by each queued block, not just the first of a run, so the timing loop has to reset
    // it between runs.
    korvel::platform::Event first;

private:
    uint32_t rate_ = 0;
};

// The returned system owns the output; the pointer handed back through the reference is only
// borrowed and ends with the system. Settings and texts are passed by address, so callers declare
// them before the system, which is then destroyed first.
std::unique_ptr<korvel::VoiceSystem> voiceSystem(Settings& settings, korvel::LanguageTable& texts,
                                                 FirstBlockOutput*& output) {
    auto owned = std::make_unique<FirstBlockOutput>();
    output = owned.get();
    korvel::VoiceSystemOptions options;
    options.dataFolder = kCard;
    options.settings = &settings;
    options.texts = &texts;
    return korvel::VoiceSystem::create(std::move(owned), std::move(options));
}

void speakToFirstBlock(benchmark::State& state, const char* voiceFile) {
    Settings settings;
    korvel::LanguageTable texts;
    FirstBlockOutput* output = nullptr;
    auto system = voiceSystem(settings, texts, output);
    if (!system->selectVoice(voiceFile)) {
        state.SkipWithError("the demo card's voices are missing");
        return;
    }
    korvel::LanguageManager& voice = system->languages();
    for (auto _ : state) {
        // Parsing and queueing sit inside the timed region, so the figure covers building the
        // announcement as well as speaking it.
        voice.parseInstruction("turn");
        voice.queueDistanceInstruction(300, "meter");
        voice.queueInstruction("turn_left");
        voice.queueInstructionKind4("Landstrasse");
        // The wait is reached only when speakPending succeeds, and its bound turns a silent voice
        // into a reported error, not a hang.
        if (!voice.speakPending() || !output->first.wait(5000)) {
            state.SkipWithError("nothing was played");
            return;
        }
        // Cleaning up is not timed, and its order matters: the event is reset only after the
        // player is idle. Reset earlier, a block still on its way could signal it again, and the
        // next iteration's wait would return before its own first block.
        state.PauseTiming();
        system->player().stopAndClear();
        system->player().waitUntilIdle(10000);
        output->first.reset();
        state.ResumeTiming();
    }
}

void BM_SpeakRecordedToFirstBlock(benchmark::State& state) {
    speakToFirstBlock(state, "VoxaEN.zbi");
}
// Measured in wall-clock time, because the benchmark thread sleeps in the wait and its CPU time
// would leave that part out.
BENCHMARK(BM_SpeakRecordedToFirstBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpeakSpeechToFirstBlock(benchmark::State& state) {
    speakToFirstBlock(state, "VoxaEN-tts.zbi");
}
BENCHMARK(BM_SpeakSpeechToFirstBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoiceScan(benchmark::State& state) {
    Settings settings;
    korvel::LanguageTable texts;
    FirstBlockOutput* output = nullptr;
    auto system = voiceSystem(settings, texts, output);
    for (auto _ : state) benchmark::DoNotOptimize(system->languages().scanVoices(true).size());
}
BENCHMARK(BM_VoiceScan)->Unit(benchmark::kMillisecond);

void BM_LanguageLoad(benchmark::State& state) {
    Settings settings;
    korvel::LanguageTable texts;
    FirstBlockOutput* output = nullptr;
    auto system = voiceSystem(settings, texts, output);
    // Flipped before use, so the first iteration loads VoxaDE.zbi, the second VoxaEN.zbi and so
    // on; the reported time is an average over both voices.
    bool german = false;
    for (auto _ : state) {
        // The language changes each time, so the configuration is parsed again.
        german = !german;
        if (!system->selectVoice(german ? "VoxaDE.zbi" : "VoxaEN.zbi")) {
            state.SkipWithError("the demo card's voices are missing");
            return;
        }
    }
}
BENCHMARK(BM_LanguageLoad)->Unit(benchmark::kMillisecond);

}  // namespace

// The speech engine binding: the library calls in their order, the archive
// access it gives the library, and the buffers a synthesis fills and the
// player plays; a recording fake stands in for the library, and espeak-ng
// itself speaks once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "VoiceFixture.h"
#include "datafile/ZbiArchive.h"
#include "platform/Event.h"
#include "support/TempDir.h"
#include "voice/EspeakSpeechLibrary.h"
#include "voice/TtsArchiveFiles.h"
#include "voice/TtsEngine.h"
#include "voice/VoiceEntry.h"

namespace korvel::test {
namespace {

// Checks the speech engine at three depths. With the fake library, text goes from the player to
// the engine and into processText, which asks for a buffer through the callback, fills it and
// hands it back, and the player queues it on a recording output. The fake's fields steer a run and
// are set before the player starts; its counters and call list are read afterwards or polled,
// since synthesis goes on while the test thread continues. The archive files are read directly
// from a small archive, and the espeak-ng binding is driven with a callback written in the test.
// This limit bounds the waits so that a hang becomes a failed assertion.
constexpr uint32_t kWaitMs = 10000;

// Records the calls; processText fills `chunks` buffers of `chunkBytes`
// through the output callback, waiting for `proceed` before each.
class FakeLibrary : public SpeechLibrary {
public:
    // Keeps the header text so a test can compare it with the archive's entry. The handle is left
    // as it came, because the fake tells no instances apart.
    int initialize(const SpeechInstallInfo& info, SpeechHandle&) override {
        header = info.header;
        return log("initialize", failInitialize);
    }
    int open(SpeechHandle, SpeechHandle&) override { return log("open", failOpen); }
    int setParamList(SpeechHandle, const std::vector<SpeechParam>&) override { return log("params", failParams); }
    int loadResource(SpeechHandle, std::u16string_view, const uint8_t*, size_t, SpeechHandle&) override {
        return log("resource", 0);
    }
    int setOutput(SpeechHandle, SpeechCallback cb) override {
        callback = std::move(cb);
        return log("output", 0);
    }
    // Plays a whole synthesis on the calling thread: one started event, then a request and a
    // filled event for each chunk. It returns 0 even when stopped or refused a buffer, so an early
    // end does not look like a library error.
    int processText(SpeechHandle, std::string_view text) override {
        log("process", 0);
        spoken = text;
        // Clears the stop of an earlier run, which would otherwise end this loop before its first
        // buffer.
        stopped = false;
        SpeechOutputRecord start;
        callback(kSpeechStarted, start);
        // The flag is tested before the wait, so a stop that arrives during the wait still lets
        // one more buffer request through.
        for (int i = 0; i < chunks && !stopped; ++i) {
            if (stepwise) proceed.wait(kWaitMs);
            SpeechOutputRecord record;
            callback(kSpeechBufferRequest, record);
            // A callback that leaves the buffer null ends the run, and nothing is reported as
            // filled for that request.
            if (!record.buffer) break;
            // Never writes past the buffer offered. With the default 1000 bytes and a larger
            // buffer, a chunk is 500 samples of 16 bits.
            const uint32_t n = std::min(record.size, chunkBytes);
            // Marks the bytes with the chunk's number from 1, so the third chunk holds samples of
            // 0x0303 and a test can tell which chunk a block came from.
            for (uint32_t b = 0; b < n; ++b) record.buffer[b] = static_cast<uint8_t>(i + 1);
            // Reports no bytes although some were written, which gives the engine a buffer it has
            // to return without playing it.
            record.size = zeroSizeFill ? 0 : n;
            callback(kSpeechBufferFilled, record);
            // Counted after the callback returns, so a test that sees the new count knows the
            // buffer has already been handed over.
            filled++;
        }
        return 0;
    }
    // Sets the flag without logging, so a stop does not show up in the call lists the tests
    // compare.
    int stop(SpeechHandle) override {
        stopped = true;
        return 0;
    }
    void unloadResource(SpeechHandle, SpeechHandle) override { log("unload", 0); }
    int close(SpeechHandle) override { return log("close", 0); }
    void uninitialize(SpeechHandle) override { log("uninitialize", 0); }

    // Records the call and passes the wanted result through, so a failing step still appears in
    // the list. The lock is there because calls can come from the synthesis as well as from the
    // test thread.
    int log(const char* call, int result) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        return result;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::string header;
    std::string spoken;
    SpeechCallback callback;
    // A value other than 0 in one of these three is returned by its step, which the engine must
    // take as a failure.
    int failInitialize = 0;
    int failOpen = 0;
    int failParams = 0;
    int chunks = 3;
    uint32_t chunkBytes = 1000;
    bool stepwise = false;
    bool zeroSizeFill = false;
    // Atomic, as stop() can set it from another thread while processText is looping.
    std::atomic<bool> stopped{false};
    std::atomic<int> filled{0};
    // Used when stepwise is set; the tests signal it once for each buffer they want to let
    // through.
    platform::Event proceed;
};

// A player that speaks through an engine over the fake library.
struct SpeakingPlayer {
    // The player learns its voice and its speech output before the engine opens. A constructor has
    // no result to return, so the outcome goes into opened, which the tests assert first.
    SpeakingPlayer(SpeechLibrary& library, MapSettings& settings, VoiceEntry& voice)
        : player(output, settings), engine(library) {
        player.configureForVoice(&voice);
        player.setSpeechOutput(&engine);
        opened = engine.open(voice);
    }

    // The order of these members matters: the player is built on the output, and destruction runs
    // backwards, so the engine goes first while the player and the output it may still reach
    // exist.
    RecordingOutput output;
    SoundPlayer player;
    TtsEngine engine;
    bool opened = false;
};

class TtsEngineTest : public ::testing::Test {
protected:
    // Writes two speech voices, one with the "header" entry and one without, and reads both back.
    // The entries must exist before a test opens an engine on them.
    void SetUp() override {
        VoiceSpec spec;
        spec.tts = true;
        spec.entries["rulesets"] = {1, 2, 3};
        writeVoiceArchive(dir.file("tts.zbi"), spec);
        voice = VoiceEntry::read(dir.file("tts.zbi"));
        ASSERT_NE(voice, nullptr);
        VoiceSpec bare;
        bare.tts = true;
        bare.withSpeechHeader = false;
        writeVoiceArchive(dir.file("bare.zbi"), bare);
        headerless = VoiceEntry::read(dir.file("bare.zbi"));
        ASSERT_NE(headerless, nullptr);
    }

    TempDir dir;
    std::unique_ptr<VoiceEntry> voice;
    std::unique_ptr<VoiceEntry> headerless;
    FakeLibrary library;
    MapSettings settings;
};

TEST_F(TtsEngineTest, OpensInOrderAndClosesWhatItOpened) {
    {
        TtsEngine engine(library);
        ASSERT_TRUE(engine.open(*voice));
        // The fixture stores the two bytes 'e' and 'n' as the header entry, and they must arrive
        // as text.
        EXPECT_EQ(library.header, "en");
        EXPECT_EQ(library.calls, (std::vector<std::string>{"initialize", "open", "params", "resource"}));
        ASSERT_EQ(engine.params().size(), 6u);
        EXPECT_EQ(engine.params()[4].id, SpeechLibrary::kParamLanguage);
        EXPECT_EQ(engine.params()[5].text, u"en");
        // Emptied so that the comparison after the block sees just what the engine's destructor
        // calls.
        library.calls.clear();
    }
    // The teardown runs against the opening order: the resource goes before the instance it was
    // loaded into, and the library last.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"unload", "close", "uninitialize"}));

    // A failure after the instance opened closes it again.
    library.calls.clear();
    library.failParams = 1;
    TtsEngine failing(library);
    EXPECT_FALSE(failing.open(*voice));
    EXPECT_FALSE(failing.isOpen());
    // There is no "unload" here, because the failure came before a resource was loaded.
    EXPECT_EQ(library.calls, (std::vector<std::string>{"initialize", "open", "params", "close", "uninitialize"}));
}

TEST_F(TtsEngineTest, AVoiceWithoutHeaderDoesNotOpen) {
    TtsEngine engine(library);
    EXPECT_FALSE(engine.open(*headerless));
    // The missing header is found before the library is touched, so there is nothing to undo.
    EXPECT_TRUE(library.calls.empty());
    RecordingOutput output;
    SoundPlayer player(output, settings);
    EXPECT_FALSE(engine.speak("words", player));
}

TEST_F(TtsEngineTest, SpeechIsPlayedBufferByBufferAndABusyEngineRefuses) {
    SpeakingPlayer speaking(library, settings, *voice);
    ASSERT_TRUE(speaking.opened);
    RecordingOutput& output = speaking.output;
    SoundPlayer& player = speaking.player;
    // Set before start(), since processText reads it while running; it holds the synthesis still
    // long enough to test the refusal.
    library.stepwise = true;
    ASSERT_TRUE(player.enqueueText("turn left"));
    ASSERT_TRUE(player.start(5));
    // While the library synthesizes, another text is refused.
    for (int i = 0; i < 200 && !speaking.engine.isSynthesizing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(speaking.engine.isSynthesizing());
    EXPECT_FALSE(speaking.engine.speak("other", player));
    for (int i = 0; i < 3; ++i) {
        // Lets one buffer through and then waits up to about two seconds for it to be counted.
        // Signalling all three at once could merge the signals.
        library.proceed.signal();
        for (int wait = 0; wait < 400 && library.filled.load() <= i; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_EQ(library.spoken, "turn left");
    ASSERT_EQ(output.blocks.size(), 3u);
    EXPECT_EQ(output.blockRates[0], 22050u);
    // 1000 bytes of 16-bit samples make 500 samples.
    EXPECT_EQ(output.blocks[0].size(), 500u);
    EXPECT_EQ(output.blocks[2][0] & 0xFF, 3);
    // The count is back at ten, so the buffers used for the three blocks were returned after
    // playing.
    EXPECT_EQ(player.freeBufferCount(), 10u);
}

TEST_F(TtsEngineTest, AStopEndsTheRunBeforeTheNextBuffer) {
    SpeakingPlayer speaking(library, settings, *voice);
    ASSERT_TRUE(speaking.opened);
    RecordingOutput& output = speaking.output;
    SoundPlayer& player = speaking.player;
    library.stepwise = true;
    library.chunks = 5;
    ASSERT_TRUE(player.enqueueText("a long text"));
    ASSERT_TRUE(player.start(5));
    library.proceed.signal();
    for (int i = 0; i < 400 && output.blockCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(output.blockCount(), 1u);
    // The stop comes before the next signal. The other way round, the library could fill and play
    // a second block before it learned of the stop.
    player.stopPlayback();
    library.proceed.signal();
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_EQ(output.blockCount(), 1u);
    // The synthesis was already waiting for its second buffer when the stop came, so it may finish
    // that one, but not a third.
    EXPECT_LE(library.filled.load(), 2);
}

// Each run stopped after its first block, by espeak-ng itself: the end of
// one run must not be taken for the end of the next, or the next text is
// refused as busy and never heard.
TEST_F(TtsEngineTest, EveryTextStoppedAfterItsFirstBlockIsStillHeard) {
    SpeakingPlayer speaking(EspeakSpeechLibrary::instance(), settings, *voice);
    ASSERT_TRUE(speaking.opened);
    RecordingOutput& output = speaking.output;
    SoundPlayer& player = speaking.player;
    for (int run = 1; run <= 100; ++run) {
        // Blocks pile up over the runs, so the start of this text is seen as growth over the count
        // taken here.
        const size_t before = output.blockCount();
        ASSERT_TRUE(player.enqueueText("turn left, then keep right at the fork"));
        ASSERT_TRUE(player.start(5));
        for (int i = 0; i < 2000 && output.blockCount() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(output.blockCount(), before) << "run " << run;
        player.stopPlayback();
        ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    }
}

TEST_F(TtsEngineTest, AZeroSizeFillReturnsItsBuffer) {
    SpeakingPlayer speaking(library, settings, *voice);
    ASSERT_TRUE(speaking.opened);
    RecordingOutput& output = speaking.output;
    SoundPlayer& player = speaking.player;
    // Three buffers are requested and come back with size 0: none may reach the output, and none
    // may be lost to the pool.
    library.zeroSizeFill = true;
    ASSERT_TRUE(player.enqueueText("silence"));
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_TRUE(output.blocks.empty());
    EXPECT_EQ(player.freeBufferCount(), 10u);
}

// The pairs show the mapping: a slash becomes an underscore, lower-case letters and digits stay,
// and the other characters here become a dash. "en/rules_v2.Dat" turns into "en_rules-v2--at",
// where the last two dashes stand for the dot and the capital D.
TEST(TtsArchiveFiles, EntryNamesKeepTheirLength) {
    const std::pair<const char*, const char*> names[] = {
        {"en/rules_v2.Dat", "en_rules-v2--at"}, {"", ""}, {"abc019", "abc019"}, {"A/B", "-_-"}};
    for (const auto& [name, entry] : names) EXPECT_EQ(TtsArchiveFiles::ttsEntryName(name), entry) << name;
}

TEST(TtsArchiveFiles, ReadsStayInsideTheEntry) {
    TempDir dir;
    VoiceSpec spec;
    // Stored under the mapped name; the opens below ask for "data.bin".
    spec.entries["data-bin"] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    writeVoiceArchive(dir.file("v.zbi"), spec);
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(dir.file("v.zbi")));
    TtsArchiveFiles files(&archive);
    TtsArchiveFiles::Stream* stream = nullptr;
    EXPECT_EQ(files.open("data.bin", "w", &stream), TtsArchiveFiles::kBadArgument);
    EXPECT_EQ(files.open("missing", "rb", &stream), TtsArchiveFiles::kNoEntry);
    ASSERT_EQ(files.open("data.bin", "rb", &stream), 0u);
    uint8_t buffer[16] = {};
    EXPECT_EQ(files.read(buffer, SIZE_MAX / 2, 4, stream), 0u);  // the product wraps
    // The result counts bytes and not elements: 4 times 2 gives 8.
    EXPECT_EQ(files.read(buffer, 4, 2, stream), 8u);
    EXPECT_EQ(files.read(buffer, 4, 4, stream), 2u);  // two bytes are left
    EXPECT_EQ(buffer[0], 9);
    // Goes back 3 from the end of the 10 bytes to offset 7, so the next read gets the last three
    // bytes, starting with the value 8.
    EXPECT_EQ(files.seek(stream, 3, 2, -1), 0u);
    EXPECT_EQ(files.read(buffer, 1, 16, stream), 3u);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(files.seek(stream, 0, 3, 1), TtsArchiveFiles::kBadOrigin);
    uint32_t size = 0;
    EXPECT_EQ(files.size(stream, size), 0u);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(files.close(stream), 0u);
    EXPECT_EQ(files.close(nullptr), TtsArchiveFiles::kBadArgument);
    // A null stream has its own code here, unlike in close(), where it counts as a bad argument.
    EXPECT_EQ(files.seek(nullptr, 0, 0, 1), TtsArchiveFiles::kNoStream);
}

TEST(EspeakSpeechLibrary, PauseMarkersBecomeBreaksAndMarkupIsEscaped) {
    EXPECT_EQ(EspeakSpeechLibrary::toSsml("in \x1b\\pause=300\\ 300 <m> & more"),
              "<speak>in <break time=\"300ms\"/> 300 &lt;m&gt; &amp; more</speak>");
    // A pause without a number is dropped with its whole marker, and so is a lone escape character
    // at the end, leaving the plain letters.
    EXPECT_EQ(EspeakSpeechLibrary::toSsml("a\x1b\\pause=x\\b\x1b"), "<speak>ab</speak>");
}

TEST(EspeakSpeechLibrary, SpeaksIntoTheBuffersItIsGiven) {
    EspeakSpeechLibrary& speech = EspeakSpeechLibrary::instance();
    SpeechHandle handle;
    ASSERT_EQ(speech.initialize({}, handle), 0);
    ASSERT_EQ(speech.setParamList(handle, {{SpeechLibrary::kParamLanguage, 0, u"en"}}), 0);
    // One buffer serves all requests. That works because the callback finishes with the samples
    // before it returns, and so before the next request overwrites them.
    std::vector<uint8_t> buffer(4096);
    size_t bytes = 0;
    int loud = 0;
    // Other kinds, such as the started event, fall through and answer 0 as well.
    speech.setOutput(handle, [&](int kind, SpeechOutputRecord& record) {
        if (kind == kSpeechBufferRequest) {
            record.buffer = buffer.data();
            record.size = static_cast<uint32_t>(buffer.size());
        } else if (kind == kSpeechBufferFilled) {
            bytes += record.size;
            const auto* pcm = reinterpret_cast<const int16_t*>(record.buffer);
            // Two bytes make a sample. Widening to int before abs keeps the lowest 16-bit value,
            // -32768, in range.
            for (uint32_t i = 0; i < record.size / 2; ++i) loud += std::abs(int{pcm[i]}) > 1000;
        }
        return 0;
    });
    ASSERT_EQ(speech.processText(handle, "turn left \x1b\\pause=200\\ then keep right"), 0);
    // About a second and a half of speech at 22050 Hz, not silence.
    EXPECT_GT(bytes, 22050u * 2);
    // 2000 samples are less than a tenth of a second at this rate, a low bar that silence or faint
    // noise still misses.
    EXPECT_GT(loud, 2000);
}

}  // namespace
}  // namespace korvel::test

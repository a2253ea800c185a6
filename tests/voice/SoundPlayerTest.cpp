// The sound player: its queue rules, the volume levels, the buffer scheme,
// streaming prompts longer than the pool, and the outputs it plays through
// (a recording output, the null sink and SDL's disk audio driver).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "VoiceFixture.h"
#include "datafile/ZbiArchive.h"
#include "platform/linux/NullAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"
#include "support/TempDir.h"
#include "voice/VoiceEntry.h"

namespace korvel::test {
namespace {

// The tests queue WAVE entries from a small archive on a SoundPlayer, start it at a volume level,
// wait until it is idle and compare the samples, rates and buffers with what was queued.
// configureForVoice() comes first, because the voice decides the buffer scheme and the rate used
// when an entry names none. Playing goes on while the test continues, so results are read after
// waitUntilIdle(), whose limit is this constant. Each test builds its own output and then the
// player that uses it, so the player is destroyed first.
constexpr uint32_t kWaitMs = 10000;

// Each sample tells its position, so a lost, repeated or swapped buffer shows up in a comparison.
// The values wrap at 20000 to stay within 16 bits. A 64 KiB buffer holds 32768 samples, no
// multiple of 20000, so neighbouring buffers differ: the second starts at 12768.
std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i % 20000);
    return samples;
}

class SoundPlayerTest : public ::testing::Test {
protected:
    // The tts flag selects the scheme: five buffers for the recorded voice, ten of 16384 bytes for
    // the speech voice.
    SoundPlayerTest() {
        recorded.tts = 0;
        speech.tts = 1;
    }

    // An archive with the prompts "short" (1000 samples) and "long" (more
    // than five 64 KiB buffers).
    ZbiArchive& archive() {
        // Written and opened on the first call and reused afterwards, so tests that need no
        // prompts write no archive.
        if (!archive_.isOpen()) {
            VoiceSpec spec;
            spec.entries["short"] = waveEntry(ramp(1000));
            spec.entries["long"] = waveEntry(ramp(200000));
            // Four bytes that do not begin with "RIFF": an entry that exists but cannot be played.
            spec.entries["notwave"] = {'R', 'I', 'F', 'X'};
            const std::string path = dir.file("prompts.zbi");
            writeVoiceArchive(path, spec);
            // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
            // return a reference.
            EXPECT_TRUE(archive_.open(path));
        }
        return archive_;
    }

    // Joins the blocks in the order they arrived, so that a comparison does not depend on where
    // the buffers were cut.
    std::vector<int16_t> played(const RecordingOutput& output) {
        std::vector<int16_t> all;
        for (const auto& b : output.blocks) all.insert(all.end(), b.begin(), b.end());
        return all;
    }

    TempDir dir;
    MapSettings settings;
    VoiceEntry recorded;
    VoiceEntry speech;
    // Declared after dir, so the archive is closed before its folder goes away.
    ZbiArchive archive_;
};

// The first entry fixes the rate of the queue; rate 0 stands for the voice's own. Here that is
// 16000, so a later 22050 is refused and an explicit 16000 is accepted.
TEST_F(SoundPlayerTest, QueueKeepsOneRateAndRefusesWhilePlaying) {
    RecordingOutput output;
    output.automatic = false;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    EXPECT_TRUE(player.enqueueEntry("short", &archive(), 0));
    EXPECT_EQ(player.sampleRate(), SoundPlayer::kRecordedRate);
    EXPECT_FALSE(player.enqueueEntry("short", &archive(), 22050));
    EXPECT_TRUE(player.enqueueEntry("short", &archive(), 16000));
    ASSERT_TRUE(player.start(5));
    EXPECT_FALSE(player.start(5));
    EXPECT_FALSE(player.enqueueEntry("short", &archive(), 0));
    EXPECT_FALSE(player.enqueueText("words"));
    // Switched on before the release, so that blocks sent afterwards finish by themselves and the
    // player can run dry.
    output.automatic = true;
    output.release();
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    // An idle player has an empty queue and no rate, so the next entry may choose a new one.
    EXPECT_EQ(player.sampleRate(), 0u);
    // Two prompts of 1000 samples each: the refused entries left nothing in the queue.
    EXPECT_EQ(played(output).size(), 2000u);

    player.configureForVoice(&speech);
    EXPECT_TRUE(player.enqueueEntry("short", &archive(), 0));
    EXPECT_EQ(player.sampleRate(), SoundPlayer::kSpeechRate);
}

// Each level maps to a percentage and back to itself. Settings outside 0 to 5 are clamped, so "-3"
// reads as 0 and "9" as 5.
TEST_F(SoundPlayerTest, VolumeLevelsAndPercents) {
    const int percents[] = {0, 15, 35, 55, 75, 100};
    RecordingOutput output;
    SoundPlayer player(output, settings);
    for (int level = 0; level <= 5; ++level) {
        settings.values["SpeakerVolume"] = std::to_string(level);
        EXPECT_EQ(player.speakerVolumePercent(), percents[level]) << level;
        EXPECT_EQ(speakerLevelFromPercent(percents[level]), level);
    }
    settings.values.erase("SpeakerVolume");
    // A missing level plays at the created default and the bar shows it.
    EXPECT_EQ(player.speakerLevel(), SoundPlayer::kDefaultLevel);
    EXPECT_EQ(player.speakerVolumePercent(), 75);
    settings.values["SpeakerVolume"] = "-3";
    EXPECT_EQ(player.speakerLevel(), 0);
    settings.values["SpeakerVolume"] = "9";
    EXPECT_EQ(player.speakerLevel(), 5);
    // Percentages between the levels fall into bands and are not rounded to the nearest level: 80
    // is closer to 75, which is level 4, yet gives 5, and 9 is closer to 15 but gives 0.
    const std::pair<int, int> levels[] = {{9, 0}, {10, 1}, {39, 2}, {50, 3}, {80, 5}, {91, 5}, {100, 5}};
    for (const auto& [percent, level] : levels) EXPECT_EQ(speakerLevelFromPercent(percent), level) << percent;
}

TEST_F(SoundPlayerTest, LevelZeroDropsEveryItemAndLevelsScaleTheSamples) {
    RecordingOutput output;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    settings.values["SpeakerVolume"] = "0";
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    // At level 0 the start still succeeds and the player becomes idle, but no block reaches the
    // output.
    ASSERT_TRUE(player.startAtSpeakerVolume());
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_TRUE(output.blocks.empty());

    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    // start() takes its level as an argument, so the "0" still in the settings does not mute this
    // run.
    ASSERT_TRUE(player.start(3));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    const std::vector<int16_t> samples = played(output);
    ASSERT_EQ(samples.size(), 1000u);
    // 39321 is three fifths of 65535, so the last sample 999 becomes 599.4 and is cut to 599.
    EXPECT_EQ(samples[999], static_cast<int16_t>(999 * 39321 / 65535));
}

// The 200000 samples take 400000 bytes, more than five buffers of 65536 hold, so the prompt can
// finish only if played buffers return to the pool and are filled again.
TEST_F(SoundPlayerTest, LongPromptPlaysWholeInOrderThroughThePool) {
    RecordingOutput output;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    ASSERT_EQ(player.bufferCount(), 5u);
    // The recording output reports its blocks from another thread, late.
    output.automatic = false;
    // Atomic because the test thread writes it while the releasing thread reads it.
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            output.release();
        }
    });
    // Neither a non-WAVE entry nor an absent one is refused when queued. Both are passed over
    // during playing, and the samples compared below are those of "long" alone.
    ASSERT_TRUE(player.enqueueEntry("notwave", &archive(), 0));
    ASSERT_TRUE(player.enqueueEntry("absent", &archive(), 0));
    ASSERT_TRUE(player.enqueueEntry("long", &archive(), 0));
    ASSERT_TRUE(player.start(5));
    EXPECT_TRUE(player.waitUntilIdle(kWaitMs));
    // Must be set before join(), since the releasing thread loops until it sees it.
    done = true;
    releaser.join();
    EXPECT_EQ(played(output), ramp(200000));
    EXPECT_GT(output.blocks.size(), 5u);
    // Every buffer is back in the pool, so skipped entries and finished blocks keep none.
    EXPECT_EQ(player.freeBufferCount(), 5u);
}

TEST_F(SoundPlayerTest, SameSchemeKeepsTheBuffersAndAnotherClearsTheQueue) {
    RecordingOutput output;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    SoundPlayer::Buffer* first = player.takeFreeBuffer();
    ASSERT_NE(first, nullptr);
    // The address of the memory identifies the buffer later, when the pool may hand out its
    // buffers in another order.
    const uint8_t* data = first->data.get();
    player.releaseBuffer(first);
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    player.configureForVoice(&recorded);
    EXPECT_EQ(player.sampleRate(), SoundPlayer::kRecordedRate);  // the queue stays
    SoundPlayer::Buffer* again = player.takeFreeBuffer();
    bool same = false;
    // Takes up to all five buffers without giving them back, because the known one may come at any
    // position. An empty pool ends the loop early.
    for (int i = 0; i < 5 && again; ++i) {
        same = same || again->data.get() == data;
        again = player.takeFreeBuffer();
    }
    EXPECT_TRUE(same);
    // Another scheme replaces the pool, and the queued entry goes with it: the rate falls back to
    // 0.
    player.configureForVoice(&speech);
    EXPECT_EQ(player.sampleRate(), 0u);
    EXPECT_EQ(player.bufferCount(), 10u);
    EXPECT_EQ(player.bufferSize(), 16384u);
}

TEST_F(SoundPlayerTest, AfterAFailedOutputThePlayerPlaysAgain) {
    RecordingOutput output;
    output.refuseOpens = 3;  // the construction's open and the first run's two
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    // The start reports success although the output will not open; the failure shows afterwards in
    // the missing blocks and the emptied queue.
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(output.blocks.empty());
    EXPECT_EQ(player.sampleRate(), 0u);  // the queue was dropped

    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    EXPECT_EQ(played(output).size(), 1000u);
}

TEST_F(SoundPlayerTest, ARateChangeReopensTheOutput) {
    RecordingOutput output;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 22050));
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    // Two opens for two runs: the one made at construction already has 16000, so the first run
    // uses it as it is and the change to 22050 alone opens it again.
    EXPECT_EQ(output.opens, (std::vector<uint32_t>{16000, 22050}));
    EXPECT_EQ(output.blockRates, (std::vector<uint32_t>{16000, 22050}));
}

TEST_F(SoundPlayerTest, NullSinkTakesTheRealTime) {
    platform::NullAudioOutput output;
    SoundPlayer player(output, settings);
    player.configureForVoice(&recorded);
    ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.start(5));
    ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    // 1000 samples at 16000 Hz last 62.5 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(output.samplesPlayed(), 1000u);
}

TEST_F(SoundPlayerTest, SdlDiskDriverReceivesTheSamples) {
    const std::string file = dir.file("disk.raw");
    // The driver and its file are chosen through the environment, so these must be set before the
    // output below opens SDL's audio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<int16_t> sent;
    {
        // The inner block destroys the player and then the output, so the device is closed before
        // the file is read.
        platform::SdlAudioOutput output;
        SoundPlayer player(output, settings);
        ASSERT_TRUE(output.isOpen()) << "SDL's disk audio driver did not open";
        player.configureForVoice(&recorded);
        ASSERT_TRUE(player.enqueueEntry("short", &archive(), 0));
        // Level 5 is full volume, which leaves the samples unscaled so that they can be searched
        // for exactly.
        ASSERT_TRUE(player.start(5));
        ASSERT_TRUE(player.waitUntilIdle(kWaitMs));
    }
    // Keeps later tests in this process from opening the disk driver.
    unsetenv("SDL_AUDIODRIVER");
    const std::string bytes = fileBytes(file);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // The prompt arrives whole and in order, with silence around it.
    const std::vector<int16_t> prompt = ramp(1000);
    // The ramp's first sample is 0 and looks like the silence before it, so the search starts with
    // the second.
    const auto at = std::search(samples.begin(), samples.end(), prompt.begin() + 1, prompt.end());
    EXPECT_NE(at, samples.end());
}

}  // namespace
}  // namespace korvel::test

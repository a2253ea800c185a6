// The WAVE file a headless program speaks into: created before the voice is
// known, it takes the rate of the first sound, later sounds at another rate
// are resampled into it, and a pause before the first sound writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "datafile/WaveHeader.h"
#include "support/TempDir.h"
#include "voice/WaveFileOutput.h"

namespace korvel::test {
namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WaveFileOutput, AFileWithoutARateTakesTheFirstSoundsRate) {
    TempDir dir;
    const std::string path = dir.file("said.wav");
    const std::vector<int16_t> block(2205, 1000);
    {
        WaveFileOutput file(path);
        ASSERT_TRUE(file.create(0));
        file.addSilence(300);
        EXPECT_EQ(file.samplesWritten(), 0u);
        ASSERT_TRUE(file.open(22050));
        ASSERT_TRUE(file.queue(block.data(), block.size()));
        file.addSilence(100);
        // A sound at half the rate fills twice its samples.
        ASSERT_TRUE(file.open(11025));
        ASSERT_TRUE(file.queue(block.data(), 1000));
        EXPECT_NEAR(double(file.samplesWritten()), 2205 + 2205 + 2000, 2);
        ASSERT_TRUE(file.finalize());
    }
    const std::vector<uint8_t> bytes = fileBytes(path);
    WaveInfo info;
    ASSERT_TRUE(parseWaveHeader(info, bytes.data(), bytes.size()));
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.dataOffset + info.dataLength, bytes.size());
}

TEST(WaveFileOutput, AFileThatNeverSoundedIsAnEmptyRecordedRateWave) {
    TempDir dir;
    const std::string path = dir.file("quiet.wav");
    {
        WaveFileOutput file(path);
        ASSERT_TRUE(file.create(0));
    }
    const std::vector<uint8_t> bytes = fileBytes(path);
    WaveInfo info;
    ASSERT_TRUE(parseWaveHeader(info, bytes.data(), bytes.size()));
    EXPECT_EQ(info.sampleRate, 16000u);
    EXPECT_EQ(info.dataLength, 0u);
    EXPECT_FALSE(WaveFileOutput(dir.path().string() + "/missing/said.wav").create(0));
}

}  // namespace
}  // namespace korvel::test

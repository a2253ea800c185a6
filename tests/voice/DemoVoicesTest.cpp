// The demo card's real voices through routetool: the list, and the drive
// from Ruggell to Balzers spoken by each voice into a WAVE file, checked for
// every prompt it asks and for speech, not silence, in the file; and the
// recorded prompts themselves, which must end as speech ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "datafile/WaveHeader.h"
#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace korvel::test {
namespace {

const char* const kRuggell = "47.2380,9.5270";
const char* const kBalzers = "47.0660,9.5030";

std::string demoCard() {
    return std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Stretches of sound in a mono 16-bit WAVE: runs of 50 ms windows whose
// level is above the noise, separated by at least 200 ms of quiet.
struct Loudness {
    uint32_t rate = 0;
    size_t utterances = 0;
    double loudSeconds = 0;
};

Loudness measure(const std::string& bytes) {
    Loudness result;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return result;
    std::memcpy(&result.rate, bytes.data() + 24, 4);
    const size_t count = (bytes.size() - 44) / 2;
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    const size_t window = result.rate / 20;
    int quietWindows = 100;
    for (size_t start = 0; window && start + window <= count; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) sum += double(pcm[i]) * pcm[i];
        const bool loud = std::sqrt(sum / window) > 500;
        if (loud) {
            if (quietWindows >= 4) ++result.utterances;
            result.loudSeconds += 0.05;
            quietWindows = 0;
        } else {
            ++quietWindows;
        }
    }
    return result;
}

TEST(DemoVoices, TheCardListsItsThreeVoices) {
    const ToolResult r = runTool("routetool", {demoCard(), "--voice", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesOf(r.out),
              (std::vector<std::string>{"voice \"Jonas\" \"Deutsch\" recorded", "voice \"Anna\" \"English\" recorded",
                                        "voice \"Emma\" \"English\" tts"}));
}

struct DriveCase {
    const char* voice;
    const char* kind;  // the line after each "say"
    uint32_t rate;
};

TEST(DemoVoices, EachVoiceSpeaksTheDriveFromRuggellToBalzers) {
    const DriveCase cases[] = {{"", "prompts \"", 16000}, {"Jonas", "prompts \"", 16000}, {"Emma", "speech \"", 22050}};
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.voice);
        TempDir dir;
        const std::string wav = dir.file("drive.wav");
        std::vector<std::string> arguments = {demoCard(), "--from",  kRuggell, "--to",
                                              kBalzers,   "--drive", "--wav",  wav};
        if (*c.voice) arguments.insert(arguments.end(), {"--voice", c.voice});
        const ToolResult r = runTool("routetool", arguments);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Every prompt an announcement asks for is in the voice.
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = linesOf(r.out);
        size_t says = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("say ", 0) != 0) continue;
            ++says;
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i + 1].rfind(c.kind, 0), 0u) << lines[i + 1];
            EXPECT_GT(lines[i + 1].size(), std::strlen(c.kind) + 4) << lines[i + 1];
        }
        EXPECT_GT(says, 10u);
        EXPECT_EQ(lines.back(), "arrive");
        // The file is speech: about one utterance per sentence (prompts may
        // pause between them), at least a second of sound each.
        const Loudness sound = measure(fileBytes(wav));
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_GE(sound.utterances, says);
        EXPECT_GT(sound.loudSeconds, 1.0 * says);
    }
}

// The samples of a prompt entry of a recorded voice; empty when missing.
std::vector<int16_t> promptSamples(ZbiArchive& archive, const std::string& name) {
    std::string entryName = "p_" + name + ".wav";
    std::replace(entryName.begin(), entryName.end() - 4, '.', 'p');
    ZbiEntryStream entry;
    if (!entry.openEntry(archive, entryName)) return {};
    std::string bytes(size_t(entry.size()), '\0');
    if (entry.read(bytes.data(), bytes.size()) != int64_t(bytes.size())) return {};
    WaveInfo wave;
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!parseWaveHeader(wave, block, std::min(bytes.size(), kWaveHeaderBlock)) ||
        wave.dataOffset + uint64_t(wave.dataLength) > bytes.size()) {
        return {};
    }
    std::vector<int16_t> samples(wave.dataLength / 2);
    std::memcpy(samples.data(), bytes.data() + wave.dataOffset, samples.size() * 2);
    return samples;
}

// The speech engine stops the last sound of a phrase at full strength ("you
// have reached your destination" ended on an "n" of 4000 within 5 ms): every
// prompt of the recorded voices fades out instead, so none sounds cut off.
TEST(DemoVoices, EveryRecordedPromptFadesOut) {
    std::ifstream list(std::string(KORVEL_SOURCE_DIR) + "/data/voices/prompts.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string name, number;
        if (words >> name >> number && name[0] != '#' && name != "section" && name != "range" && name != "unit" &&
            std::isdigit(static_cast<unsigned char>(number[0]))) {
            names.push_back(name);
        }
    }
    ASSERT_GT(names.size(), 40u);
    for (const char* file : {"VoxaEN.zbi", "VoxaDE.zbi"}) {
        ZbiArchive archive;
        ASSERT_TRUE(archive.open(demoCard() + "/voices/" + file)) << file;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(file) + " " + name);
            const std::vector<int16_t> samples = promptSamples(archive, name);
            ASSERT_GT(samples.size(), 1600u);
            // The last 2 ms of sound before the closing silence are faint.
            size_t end = samples.size();
            while (end > 0 && samples[end - 1] == 0) --end;
            ASSERT_GT(end, 32u);
            int loudest = 0;
            for (size_t i = end - 32; i < end; ++i) loudest = std::max(loudest, std::abs(int{samples[i]}));
            EXPECT_LT(loudest, 300);
        }
    }
}

TEST(DemoVoices, AnUnknownVoiceIsRefused) {
    const ToolResult r =
        runTool("routetool", {demoCard(), "--from", kRuggell, "--to", kBalzers, "--drive", "--voice", "Nobody"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no voice \"Nobody\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvel::test

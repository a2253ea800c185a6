/*
 * Builds the voice archives the tests read and implements the output that records what a player
 * queues. An archive is put together in memory, first the text tables, then the optional entries
 * and the header information, and is written to disk in one go. The recording output copies blocks
 * under its mutex and reports them finished through blockDone() after letting the mutex go.
 */
#include "VoiceFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/ZbiWriter.h"
#include "language/LanguageTableWriter.h"
#include "voice/PcmTools.h"

namespace korvel::test {

std::vector<uint8_t> waveEntry(const std::vector<int16_t>& samples, uint32_t rate) {
    const auto header = waveFileHeader(rate, static_cast<uint32_t>(samples.size() * 2));
    std::vector<uint8_t> bytes(header.begin(), header.end());
    // Writes the low byte first, as WAVE data needs on any host: the sample -2 becomes FE FF.
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

std::string voiceConfig(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<KVVoice>\n" + body + "\n</KVVoice>\n";
}

void writeVoiceArchive(const std::string& path, const VoiceSpec& spec) {
    // Indexed by table number less one, so table 5 is "KVDemo"; the order must follow the numbers
    // used below.
    static const char* const kEntries[] = {"KVCountries", "KVGroups", "KVCategories", "KVFavourites", "KVDemo", "KVUI"};
    const std::map<int, std::map<int, std::string>> tables = {{1, {{1, "Liechtenstein"}}}, {2, {{0, "Places"}}},
                                                              {3, {{0, "Fuel"}}},          {4, {{608, "Favourites"}}},
                                                              {5, {{1, "Demo"}}},          {6, spec.speech}};
    std::vector<tools::ZbiEntrySpec> entries;
    std::string error;
    for (const auto& [table, texts] : tables) {
        if (table == 5 && !spec.withDemoTable) continue;
        std::string bytes;
        // A failed assertion leaves this function but not its caller, so a test still has to check
        // that the archive can be read.
        ASSERT_TRUE(langc::writeLanguageTable(table, texts, 1, bytes, error)) << error;
        entries.push_back({kEntries[table - 1], std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    if (!spec.config.empty())
        entries.push_back({"configV3", std::vector<uint8_t>(spec.config.begin(), spec.config.end())});
    if (spec.tts && spec.withSpeechHeader) entries.push_back({"header", {'e', 'n'}});
    for (const auto& [name, bytes] : spec.entries) entries.push_back({name, bytes});

    tools::ZbiInfoSpec info;
    info.extended = true;
    info.versionMajor = 2;
    info.versionMinor = spec.format;
    info.texts = {std::to_string(spec.languageId), spec.caption, spec.sortKey, "Korvel"};
    info.pairs = {{"name", spec.name},
                  {"gender", "female"},
                  {"tts", spec.tts ? "1" : "0"},
                  {"ttsVoice", spec.tts ? "en" : ""},
                  {"ttsLanguage", spec.tts ? "en" : ""}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::buildZbi(entries, info, bytes, error)) << error;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened, since the write then leaves the stream in a
    // failed state.
    ASSERT_TRUE(out.good());
}

}  // namespace korvel::test

namespace korvel::test {

bool RecordingOutput::open(uint32_t rate) {
    std::lock_guard lock(mutex_);
    // Refused attempts are noted too, so a test can count the tries.
    opens.push_back(rate);
    if (refuseOpens > 0) {
        --refuseOpens;
        rate_ = 0;
        return false;
    }
    rate_ = rate;
    return true;
}

void RecordingOutput::close() {
    // Called before the lock is taken, because release() locks the same mutex, which cannot be
    // locked twice by one thread.
    release();
    std::lock_guard lock(mutex_);
    rate_ = 0;
}

bool RecordingOutput::queue(const int16_t* samples, size_t count) {
    {
        std::lock_guard lock(mutex_);
        // A block offered while closed is neither kept nor reported.
        if (rate_ == 0) return false;
        blocks.emplace_back(samples, samples + count);
        blockRates.push_back(rate_);
        if (!automatic) {
            ++held_;
            return true;
        }
    }
    // Outside the lock, so that whoever is told may queue the next block from within the call
    // without a deadlock.
    blockDone();
    return true;
}

void RecordingOutput::release() {
    size_t held = 0;
    {
        std::lock_guard lock(mutex_);
        // The count is taken and cleared before reporting, so blocks queued during the reports
        // wait for the next release.
        held = held_;
        held_ = 0;
    }
    for (size_t i = 0; i < held; ++i) blockDone();
}

}  // namespace korvel::test

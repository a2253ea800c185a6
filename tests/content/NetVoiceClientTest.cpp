// The voice list from a real HTTP server (with the German language table of
// the demo card's voice), and the rules by which its voices are chosen.
#include "content/FinishedObserver.h"
#include "content/NetVoiceClient.h"
#include "content/UpdateManager.h"
#include "core/io/BufferedFile.h"
#include "core/text/Base64.h"
#include "datafile/ZbiArchive.h"
#include "fakes/FakeUpdateHost.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace korvel {
namespace {

// The list carries its baseurl, flagsurl and resources text in Base64, while paths, names and
// sizes stay plain, so only those three go through here.
std::string encoded(const std::string& text) {
    return base64Encode(text.data(), text.size());
}

TEST(NetVoiceClient, ReadsTheListWithItsLanguageTable) {
    // The language table the list carries is the German voice's own.
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(std::string(KORVEL_DEMO_CARD) + "/voices/VoxaDE.zbi"));
    BufferedFile stream;
    uint32_t size = 0;
    std::string table;
    ASSERT_TRUE(archive.openEntry("kvui", stream, size));
    // The buffer is refilled only once its bytes are used up, and the loop ends at the entry's
    // size or when a refill brings nothing. Each step takes the smaller of what is buffered and
    // what is still missing, so bytes behind the entry never get into the table.
    while (table.size() < size && (stream.cursor() != stream.end() || stream.refill() > 0)) {
        const size_t count = std::min<size_t>(stream.end() - stream.cursor(), size - table.size());
        table.append(reinterpret_cast<const char*>(stream.cursor()), count);
        stream.consume(count);
    }
    ASSERT_EQ(table.size(), size);
    test::TempDir dir;
    // The "%r" in a voice's path stands for the manager's first folder, so "%r/voices/VoxaDE.zbi"
    // is expected below as the Korvel folder's "/voices/VoxaDE.zbi".
    std::string answer =
        "<basket><voices baseurl='" + encoded("http://127.0.0.1:1/v") + "' flagsurl='" +
        encoded("http://127.0.0.1:1/flags/") +
        "'><voice srvpath='/de.zbi' flag='de.png' name='Deutsch (Jonas)' size='300' version='1.0' crc32='1'>"
        "%r/voices/VoxaDE.zbi</voice><voice srvpath='/en.zbi' flag='en.png' essential='true' "
        "name='English (Anna)' size='200'>%r/voices/VoxaEN.zbi</voice></voices>"
        "<resources lang='de'><![CDATA[" +
        encoded(table) + "]]></resources></basket>";
    std::mutex mutex;
    std::string query;
    test::HttpTestServer server([&](const test::HttpTestRequest& request) {
        std::lock_guard guard(mutex);
        query = request.query;
        test::HttpTestResponse response;
        response.body = answer;
        return response;
    });
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    test::FakeUpdateHost host;
    FileSystemFolders folders;
    UpdateManager manager("", "list.xml", &request, host, folders);
    manager.setFolders(dir.file("Korvel"), dir.path().string());
    NetVoiceClient client(&manager, &request, server.url("/updates/voices/"), dir.path().string());
    test::FinishedObserver collector;
    client.setObserver(&collector);
    ASSERT_EQ(client.requestVoices(true, "DE"), 1);
    ASSERT_TRUE(collector.wait());
    // The collector is declared after the client and so destroyed before it. The request is
    // settled while the collector still exists, and its entries are then read without its lock.
    client.cancelRequest();
    EXPECT_EQ(client.lastAddress(),
              server.url("/updates/voices/") + "?appname=Korvel&version=10.1.15&lang=en&locale=DE");
    ASSERT_EQ(collector.entries.size(), 2u);
    EXPECT_EQ(collector.entries[0]->localPath, dir.file("Korvel") + "/voices/VoxaDE.zbi");
    EXPECT_EQ(collector.entries[0]->address, "http://127.0.0.1:1/v/de.zbi");
    // The "%hu" stays in the flag's file name as the place for an icon size, which is filled in
    // only when the flag is asked for.
    EXPECT_EQ(collector.entries[0]->flagFile, dir.path().string() + "/%hu_de.png");
    EXPECT_TRUE(collector.entries[0]->needsDownload);
    const std::vector<uint8_t> decoded = base64Decode(client.languageStrings());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print the whole table.
    EXPECT_TRUE(std::string(decoded.begin(), decoded.end()) == table);

    // A flag naming the locale in another case is chosen, and names the
    // language question.
    EXPECT_TRUE(matchVoiceLocale(*collector.entries[0], "de"));
    EXPECT_FALSE(matchVoiceLocale(*collector.entries[1], "de"));
    // The name ends before the bracket: "Deutsch (Jonas)" gives "Deutsch".
    EXPECT_EQ(voiceLanguageName(collector.entries), "Deutsch");
    // The sum follows the match above: 300 for the German voice, without the 200 of the English
    // one, which is essential but did not match.
    EXPECT_EQ(voiceBytesToDownload(collector.entries), 300u);
}

TEST(VoiceChoices, FirstStartPicksOneNewVoice) {
    std::vector<std::unique_ptr<UpdateEntry>> voices;
    // Voices 0 and 1 end up as ordinary new ones, 2 as new and essential, and 3 as already present
    // with nothing to fetch.
    for (int i = 0; i < 4; ++i) {
        voices.push_back(std::make_unique<UpdateEntry>());
        voices.back()->needsDownload = true;
        voices.back()->size = 100;
    }
    voices[2]->essential = true;
    voices[3]->exists = true;
    voices[3]->needsDownload = false;
    std::vector<NetVoiceChoice> choices = voiceChoices(voices);
    EXPECT_TRUE(choices[2].checked) << "essential";
    choices[0].checked = true;
    // The caller changes the check first and then names the changed row. No voices are passed, yet
    // their selected flags follow, so the voices must outlive the choices.
    syncVoiceChecks(choices, 0, true);
    choices[1].checked = true;
    syncVoiceChecks(choices, 1, true);
    EXPECT_FALSE(choices[0].checked) << "the second new voice unchecks the first";
    EXPECT_FALSE(voices[0]->selected);
    EXPECT_TRUE(voices[1]->selected);
    EXPECT_TRUE(voices[2]->selected) << "the essential voice keeps its check";
    // Voices 1 and 2 count 100 each. Voice 0 has lost its check and voice 3 needs no download.
    EXPECT_EQ(voiceBytesToDownload(voices), 200u);

    // Later (from the account menu) every check is the voice's own.
    choices[0].checked = true;
    syncVoiceChecks(choices, 0, false);
    EXPECT_TRUE(voices[0]->selected);
    EXPECT_TRUE(voices[1]->selected);
}

}  // namespace
}  // namespace korvel

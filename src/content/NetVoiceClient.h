// The downloadable voices: the voice list of the update service, read into
// voice entries of the update manager with the list's language table and
// error text, and the rules by which the list's voices are chosen.
#pragma once

#include "content/StoreClient.h"
#include "content/StreamedAnswerClient.h"
#include "content/VoiceListParser.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class UpdateManager;

class NetVoiceClient : public StreamedAnswerClient, private VoiceListContext {
public:
    static constexpr size_t kMaxAddress = 255;

    // Borrows the update manager's HTTP client and job thread. Flag images
    // go to the icon folder; "%r" of the listed paths is the data folder.
    NetVoiceClient(UpdateManager* manager, const RequestParameters* request, std::string voicesAddress,
                   std::string iconFolder);
    ~NetVoiceClient() override;

    void setObserver(StoreObserver* observer) { observer_ = observer; }
    // Forgets the observer and stops its request, unless another observer
    // took the client over since.
    void release(StoreObserver* observer);
    // 1 when started, 0 when refused. English asks for the English texts;
    // a locale (or null) asks for the voices of a language.
    int requestVoices(bool english, const char* locale);
    const std::string& lastAddress() const { return lastAddress_; }
    // The language table and the error text of the last list (job thread
    // writes them; read once the observer heard onFinished).
    const std::string& languageStrings() const { return parser_.languageStrings(); }
    const std::string& errorText() const { return parser_.errorText(); }
    void dropLanguageStrings() { parser_.clearTexts(); }

private:
    void onJobStarted() override;
    void dispatch(const XmlElementText& element, const std::atomic<bool>* stop) override;
    void onRequestDone(bool whole, bool cancelled) override;
    void checkEntry(UpdateEntry& entry) override;
    bool onRecord(std::unique_ptr<UpdateEntry>& entry) override;

    UpdateManager* manager_;
    const RequestParameters* request_;
    std::string voicesAddress_;
    std::string lastAddress_;
    std::atomic<StoreObserver*> observer_{nullptr};
    VoiceListParser parser_;
};

// A voice of the list as the voice list shows it.
struct NetVoiceChoice {
    UpdateEntry* voice = nullptr;
    bool checked = false;
    // Essential or on the card: its check is its own.
    bool independent = false;
};

// Marks the voice whose flag names the locale (letter case aside) as chosen
// and matched; answers whether it matched.
bool matchVoiceLocale(UpdateEntry& voice, const std::string& locale);
// The choices of the list's voices: checked when essential, chosen or
// outdated on the card.
std::vector<NetVoiceChoice> voiceChoices(std::vector<std::unique_ptr<UpdateEntry>>& voices);
// The user toggled a choice. At the first start one new voice is picked
// beside the essential, installed and matched ones: the others are
// unchecked; later every check is the voice's own.
void syncVoiceChecks(std::vector<NetVoiceChoice>& choices, size_t toggled, bool firstStart);
// Bytes of the chosen voices that are not already current on the card.
uint64_t voiceBytesToDownload(const std::vector<std::unique_ptr<UpdateEntry>>& voices);
// The name of the first matched voice before its " (" part.
std::string voiceLanguageName(const std::vector<std::unique_ptr<UpdateEntry>>& voices);

}  // namespace korvel

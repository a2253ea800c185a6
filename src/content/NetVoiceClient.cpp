/*
 * Requests the voice list, feeds its elements to the parser and passes the resulting entries to an
 * observer, then applies the rules for choosing among the voices. requestVoices starts the
 * transfer, dispatch hands over the elements, and the parser reaches back through checkEntry and
 * onRecord. The free functions share state only through the entries: matchVoiceLocale marks them,
 * voiceChoices reads the marks, syncVoiceChecks writes the user's picks back, and the byte count
 * relies on those picks.
 */
#include "content/NetVoiceClient.h"

#include "content/ListedPath.h"
#include "content/UpdateManager.h"
#include "core/text/TextFold.h"

namespace korvel {

NetVoiceClient::NetVoiceClient(UpdateManager* manager, const RequestParameters* request, std::string voicesAddress,
                               std::string iconFolder)
    : StreamedAnswerClient(manager != nullptr ? &manager->httpClient() : nullptr,
                           manager != nullptr ? &manager->jobThread() : nullptr),
      manager_(manager),
      request_(request),
      voicesAddress_(std::move(voicesAddress)),
      parser_(manager != nullptr ? manager->dataFolder() : std::string(), std::move(iconFolder)) {}

NetVoiceClient::~NetVoiceClient() {
    // Has to happen here: once this body ends, parser_ and the overrides that a running request
    // relies on are gone before the base destructor runs.
    cancelRequest();
}

void NetVoiceClient::release(StoreObserver* observer) {
    // The request is stopped only if this observer was still the current one, so a late release
    // cannot cancel a successor's request.
    if (clearObserver(observer_, observer)) {
        cancelRequest();
    }
}

int NetVoiceClient::requestVoices(bool english, const char* locale) {
    if (request_ == nullptr || voicesAddress_.empty() || busy()) {
        return 0;
    }
    std::string address = voicesAddress_ + "?appname=" + HttpClient::escape(request_->appName) +
                          "&version=" + HttpClient::escape(request_->version);
    if (english) {
        address += "&lang=en";
    }
    if (locale != nullptr) {
        address += "&locale=" + HttpClient::escape(locale);
    }
    address.resize(std::min(address.size(), kMaxAddress));
    lastAddress_ = address;
    // Cleared before the request starts, so the language table and error text of an earlier list
    // are not taken for those of the new one.
    parser_.clearTexts();
    return startRequest(address,
                        {ResponseBuffer::filter("voices", true, true, true), ResponseBuffer::filter("voice", true),
                         ResponseBuffer::filter("error", false), ResponseBuffer::filter("resources", true)})
               ? 1
               : 0;
}

void NetVoiceClient::onJobStarted() {
    // One load serves both the test and the call; reading observer_ twice could yield null the
    // second time if it is released in between.
    if (StoreObserver* observer = observer_.load()) {
        observer->onStarted();
    }
}

void NetVoiceClient::dispatch(const XmlElementText& element, const std::atomic<bool>* stop) {
    parser_.parse(element.text, *this, stop);
}

void NetVoiceClient::onRequestDone(bool, bool) {
    if (StoreObserver* observer = observer_.load()) {
        observer->onFinished();
    }
}

void NetVoiceClient::checkEntry(UpdateEntry& entry) {
    if (manager_ != nullptr) {
        manager_->checkListedEntry(entry);
    }
}

bool NetVoiceClient::onRecord(std::unique_ptr<UpdateEntry>& entry) {
    StoreObserver* observer = observer_.load();
    // Without an observer the entry stays in the caller's pointer and the answer is false.
    return observer != nullptr && observer->onUpdateEntry(entry);
}

bool matchVoiceLocale(UpdateEntry& voice, const std::string& locale) {
    std::string flag = lastPathComponent(voice.flagAddress);
    // A flag address ending in "/de.png" is cut to "de.png" and then to "de"; without a dot the
    // whole name is compared. The empty locale is refused below because it would otherwise match a
    // voice that has no flag.
    flag = flag.substr(0, flag.find('.'));
    if (locale.empty() || !foldedEquals(flag, locale)) {
        return false;
    }
    voice.selected = true;
    voice.localeMatched = true;
    return true;
}

std::vector<NetVoiceChoice> voiceChoices(std::vector<std::unique_ptr<UpdateEntry>>& voices) {
    std::vector<NetVoiceChoice> choices;
    for (auto& voice : voices) {
        NetVoiceChoice choice;
        choice.voice = voice.get();
        // A voice on the card that is current starts unchecked unless it is essential or already
        // selected.
        choice.checked = voice->essential || voice->selected || (voice->exists && voice->needsDownload);
        choice.independent = voice->essential || voice->exists;
        choices.push_back(choice);
    }
    return choices;
}

// The caller must store the new state in choices[toggled].checked first, as it is only read here.
// Example at the first start: new voices A and B are both checked and B was toggled; B stays
// selected, while A is unchecked unless its locale matched.
void syncVoiceChecks(std::vector<NetVoiceChoice>& choices, size_t toggled, bool firstStart) {
    for (size_t i = 0; i < choices.size(); ++i) {
        NetVoiceChoice& choice = choices[i];
        if (i == toggled || !firstStart || choice.independent) {
            choice.voice->selected = choice.checked;
        } else if (choice.checked && choice.voice->localeMatched) {
            choice.voice->selected = true;
        } else {
            choice.checked = false;
            choice.voice->selected = false;
        }
    }
}

uint64_t voiceBytesToDownload(const std::vector<std::unique_ptr<UpdateEntry>>& voices) {
    uint64_t total = 0;
    for (const auto& voice : voices) {
        // An outdated copy counts with its full listed size, a current one with nothing, even when
        // selected.
        if (voice->selected && !(voice->exists && !voice->needsDownload)) {
            total += voice->size;
        }
    }
    return total;
}

std::string voiceLanguageName(const std::vector<std::unique_ptr<UpdateEntry>>& voices) {
    for (const auto& voice : voices) {
        if (voice->localeMatched) {
            const std::string& name = voice->voiceName;
            // "English (UK)" and "English(UK)" both give "English"; a name without a bracket
            // leaves cut at npos and is returned whole.
            size_t cut = name.find(" (");
            if (cut == std::string::npos) {
                cut = name.find('(');
            }
            return name.substr(0, cut);
        }
    }
    return std::string();
}

}  // namespace korvel

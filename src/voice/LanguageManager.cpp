/*
 * Finds the voice archives in the two voice folders, keeps one as the current voice and turns
 * guidance instructions into sound for the player. A chosen voice gets its texts and configuration
 * through loadLanguageTables(), which ends in reloadVoiceConfig(). The configuration holds
 * instruction sets, linked lists of parts; currentSet_ points at the selected one. The queue
 * methods fill free parts of that set and mark them pending. speakPending() then renders the
 * pending parts as one text for a synthesized voice or as archive entries for a recorded one,
 * starts the player and clears the marks, so anything that reads the pending parts has to run
 * before it.
 */
#include "voice/LanguageManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/text/LanguageTable.h"
#include "datafile/ArchiveInfo.h"
#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"
#include "voice/SoundPlayer.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceHost.h"
#include "voice/VoiceSettings.h"

namespace korvel {

namespace {

// Voice folders and voice files with a longer path are passed over, not shortened.
constexpr size_t kMaxPathLength = 259;
// Table 6 holds the texts synthesized speech says for the prompts.
constexpr int kSpeechTable = 6;
// appendPause() opens a pause mark with this character and asSentence() recognises the mark by it,
// so both have to use the same one.
constexpr char kPauseEscape = 27;

// Text without the pause marks of synthesized speech, its words one space
// apart, as a sentence: a capital first letter and a full stop.
std::string asSentence(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A mark is the escape character followed by text between two backslashes. i lands on the
        // closing backslash and the loop steps past it. A mark without its end stops the copy:
        // appendSpeech() can cut a mark in two when the text reaches its limit, and the half mark
        // must not show up as words.
        if (text[i] == kPauseEscape) {
            const size_t open = text.find('\\', i);
            const size_t end = open == std::string_view::npos ? open : text.find('\\', open + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (std::isspace(static_cast<unsigned char>(text[i]))) {
            // A run of white space leaves one space, also when a removed mark stood in its middle,
            // and leading white space leaves nothing.
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Nothing to say gives an empty string, not a lone full stop; it also keeps out[0] below
    // valid.
    if (out.empty()) return out;
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out + ".";
}

// The voice file name of a listed name: up to the first '.' and the three
// characters after it.
std::string voiceFileName(std::string name) {
    const size_t dot = name.find('.');
    // In "anna.zbi" the dot is at 4 and 4 + 4 equals the length, so the name stays whole;
    // "anna.zbi.zbi" is cut to "anna.zbi".
    if (dot != std::string::npos && dot + 4 < name.size()) name.resize(dot + 4);
    return name;
}

// Compares the last four characters in lower case, so "ANNA.ZBI" is accepted too. The length check
// keeps substr() from starting before the name.
bool hasZbiExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".zbi";
}

}  // namespace

// The second value is the table number under which the texts are looked up later; "KVUI" fills
// table 6, the one kSpeechTable names. Sizes and versions stay 0 until loadLanguageTables() fills
// them.
LanguageManager::LanguageManager(VoiceHost& host, VoiceSettings& settings, LanguageTable& texts)
    : host_(host),
      settings_(settings),
      texts_(texts),
      sections_{
          {{"KVCountries", 1}, {"KVGroups", 2}, {"KVCategories", 3}, {"KVFavourites", 4}, {"KVDemo", 5}, {"KVUI", 6}}} {
}

LanguageManager::~LanguageManager() = default;

// Changes the voice and the player's buffers but neither texts nor configuration: until
// loadLanguageTables() runs, config_ and currentSet_ are still those loaded before.
void LanguageManager::setCurrentVoice(std::shared_ptr<VoiceEntry> voice) {
    current_ = std::move(voice);
    if (SoundPlayer* player = host_.soundPlayer()) player->configureForVoice(current_.get());
}

bool LanguageManager::chooseVoice(std::string_view fileName) {
    std::shared_ptr<VoiceEntry> voice = voiceByFile(fileName);
    if (!voice) return false;
    setCurrentVoice(std::move(voice));
    return true;
}

// Tries the six sections even after one has failed, so tables that did load stay in texts_ when
// the result is false. The language, the "Lang" setting and the configuration change only after
// full success.
bool LanguageManager::loadLanguageTables() {
    if (!current_ || !current_->archive) return false;
    const ArchiveInfo* header = current_->header.get();
    bool all = true;
    for (StringSection& section : sections_) {
        ZbiEntryStream entry;
        bool loaded = false;
        if (entry.openEntry(*current_->archive, section.entryName)) {
            section.size = static_cast<uint32_t>(entry.size());
            // An empty entry counts as not loaded.
            loaded = section.size > 0 && texts_.loadTable(entry, section.size, section.tableNumber);
        }
        if (loaded && header) {
            // The minor number becomes thousandths: major 3 and minor 12 give 3.012.
            section.version =
                static_cast<float>(header->versionMajor) + static_cast<float>(header->versionMinor) * 0.001f;
        }
        all = all && loaded;
    }
    if (!all) return false;
    texts_.setLanguage(current_->languageId);
    // Has to come before reloadVoiceConfig(), which reads the language back from this setting.
    settings_.set("Lang", std::to_string(current_->languageId));
    reloadVoiceConfig();
    return true;
}

// Rebuilds config_ when the "Lang" setting or the kind of voice differs from the last load, and
// then selects the "generic" set. Without the setting the language counts as -1.
void LanguageManager::reloadVoiceConfig() {
    const int32_t language = settings_.readInt("Lang", -1);
    const uint8_t tts = current_ ? current_->tts : 0;
    // A voice of the same language and kind speaks with the loaded configuration.
    if (configLoaded_ && language == languageId_ && tts == ttsAtLoad_) return;
    languageId_ = language;
    ttsAtLoad_ = tts;
    // The pointer leads into config_, whose sets are about to go, so it is dropped before they
    // are.
    currentSet_ = nullptr;
    config_.clear();
    std::string xml;
    // When no entry can be read, the configuration stays as clear() left it.
    if (readConfigEntry(xml)) config_.parse(xml, tts == 1);
    configLoaded_ = true;
    host_.setRightToLeft(config_.rightToLeft());
    currentSet_ = config_.set("generic");
}

// Prefers "configV3" and falls back to "config" when the first is missing or empty. An entry above
// the size limit ends the search instead of falling back. A short read also returns false, and xml
// may then hold part of the entry, so callers must heed the result.
bool LanguageManager::readConfigEntry(std::string& xml) {
    if (!current_ || !current_->archive) return false;
    for (const char* name : {"configV3", "config"}) {
        ZbiEntryStream entry;
        if (!entry.openEntry(*current_->archive, name)) continue;
        const uint64_t size = entry.size();
        if (size == 0) continue;
        if (size > kMaxConfigBytes) return false;
        xml.resize(static_cast<size_t>(size));
        return entry.read(xml.data(), xml.size()) == static_cast<int64_t>(size);
    }
    return false;
}

std::vector<std::string> LanguageManager::voiceFolders() {
    std::vector<std::string> folders;
    // The order is a priority: the second data folder comes first, so its file wins over one of
    // the same name in the data folder, both in scanVoices() and in voiceByFile().
    for (const std::string& base : {host_.secondDataFolder(), host_.dataFolder()}) {
        if (base.empty()) continue;
        std::string folder = base + "/voices";
        if (folder.size() <= kMaxPathLength) folders.push_back(std::move(folder));
    }
    return folders;
}

std::shared_ptr<VoiceEntry> LanguageManager::readVoice(const std::string& folder, std::string_view name) {
    const std::string path = folder + "/" + std::string(name);
    if (path.size() > kMaxPathLength) return nullptr;
    std::shared_ptr<VoiceEntry> voice = VoiceEntry::read(path);
    // Stores the name without the folder, which is what voiceByFile() compares with.
    if (voice) voice->setFileName(name);
    return voice;
}

// Fills voices_ from both folders and returns a reference to it, so a later rescan or
// clearVoices() changes what the caller holds. Null entries are kept out, which the sort and the
// lookups rely on.
const std::vector<std::shared_ptr<VoiceEntry>>& LanguageManager::scanVoices(bool rescan) {
    if (listed_ && !rescan) return voices_;
    if (rescan) clearVoices(false);
    voices_.clear();
    std::vector<std::string> taken;
    for (const std::string& folder : voiceFolders()) {
        std::error_code error;
        // With the error code a missing folder yields an empty range instead of an exception.
        for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
            const std::string listed = file.path().filename().string();
            if (!hasZbiExtension(listed)) continue;
            const std::string name = voiceFileName(listed);
            if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
            taken.push_back(name);
            // The current voice is listed as the object already in use, not read a second time, so
            // the list and current_ share one entry. It is recognised by its file name occurring
            // in its archive's path.
            if (current_ && current_->archive && current_->archive->path().find(name) != std::string::npos) {
                voices_.push_back(current_);
                continue;
            }
            if (std::shared_ptr<VoiceEntry> voice = readVoice(folder, name)) voices_.push_back(std::move(voice));
        }
    }
    // The stable sort leaves voices with equal keys in the order they were found.
    std::stable_sort(voices_.begin(), voices_.end(),
                     [](const auto& a, const auto& b) { return a->sortKey < b->sortKey; });
    listed_ = true;
    return voices_;
}

// Searches the list once there is one; before that it reads the file straight from the folders,
// without a full scan.
std::shared_ptr<VoiceEntry> LanguageManager::voiceByFile(std::string_view fileName) {
    if (fileName.empty()) return nullptr;
    if (listed_) {
        for (const auto& voice : voices_) {
            if (voice->fileName == fileName) return voice;
        }
        // There is no second look on disk: a file added since the scan is found after a rescan.
        return nullptr;
    }
    for (const std::string& folder : voiceFolders()) {
        if (std::shared_ptr<VoiceEntry> voice = readVoice(folder, fileName)) return voice;
    }
    return nullptr;
}

std::shared_ptr<VoiceEntry> LanguageManager::voiceByName(int32_t languageId, std::string_view name) {
    for (const auto& voice : scanVoices(false)) {
        if (voice->languageId == languageId && voice->name == name) return voice;
    }
    return nullptr;
}

// Returns the first match in sort order, so the sort keys decide between several voices of one
// language. The first call may scan the folders.
std::shared_ptr<VoiceEntry> LanguageManager::voiceByLanguage(int32_t languageId) {
    for (const auto& voice : scanVoices(false)) {
        if (voice->languageId == languageId) return voice;
    }
    return nullptr;
}

// Resetting listed_ makes the next scanVoices() read the folders again. With `all` the current
// voice goes too, but config_ and currentSet_ stay until the next reload.
void LanguageManager::clearVoices(bool all) {
    voices_.clear();
    listed_ = false;
    if (all) current_.reset();
}

// Spoken instructions.

bool LanguageManager::textToSpeech() const {
    return current_ && current_->tts == 1;
}

void LanguageManager::selectInstructionSet(std::string_view name) {
    // A name the voice lacks falls back to "generic". If that is missing too, currentSet_ is null
    // and the queue methods do nothing. Pending marks belong to the parts of a set, so those of
    // the set left behind are not carried over or cleared here.
    InstructionPart* set = config_.set(name);
    currentSet_ = set ? set : config_.set("generic");
}

// Returns the first part of that kind not yet pending, so repeated calls fill the parts in the
// set's order. In a set with two Command parts, a third queued command finds null and is dropped.
InstructionPart* LanguageManager::freePart(uint8_t kind) const {
    for (InstructionPart* p = currentSet_; p; p = p->next.get()) {
        if (p->kind == kind && !p->pending) return p;
    }
    return nullptr;
}

void LanguageManager::queueInstruction(const std::string& text) {
    queueText(InstructionPart::Command, text);
}

void LanguageManager::queueText(uint8_t kind, const std::string& text) {
    InstructionPart* part = freePart(kind);
    if (!part) return;
    part->pending = 1;
    part->text = text;
}

// Expects the unit in the singular and adds the "s" itself: 1 and "mile" give "1" and "mile", 300
// and "meter" give "300" and "meters". Values below 1 queue nothing.
void LanguageManager::queueDistanceInstruction(int value, const std::string& unitWord) {
    if (value < 1) return;
    InstructionPart* part = freePart(InstructionPart::Distance);
    if (!part) return;
    part->pending = 1;
    part->text = std::to_string(value);
    part->unit = value < 2 ? unitWord : unitWord + "s";
    const uint32_t* order = config_.unit(part->unit);
    // The configuration decides the word order for the finished unit word: 0 puts the unit first,
    // as in "meters 300". Another value or an unlisted unit puts the number first.
    part->unitFirst = order && *order == 0 ? 1 : 0;
}

// Splits a distance into whole units and tenths because they are separate prompts, which can take
// two neighbouring Distance parts. With two parts, 2.75 kilometres becomes "2" and then ".7" with
// "kilometers".
void LanguageManager::distanceWords(float value, bool kilometres) {
    const int whole = static_cast<int>(value);
    // Cuts off instead of rounding, so 2.75 gives 7 tenths. Zero, negative values and values under
    // a tenth end at the next check.
    const int tenths = static_cast<int>((value - static_cast<float>(whole)) * 10.0f);
    if (whole <= 0 && tenths < 1) return;
    InstructionPart* part = freePart(InstructionPart::Distance);
    if (!part) return;
    part->unitFirst = 0;
    part->pending = 1;
    InstructionPart* last = part;
    bool singular = false;
    if (whole > 0) {
        part->text = std::to_string(whole);
        // A unit left from an earlier instruction would otherwise be spoken between the number and
        // its tenths.
        part->unit.clear();
        InstructionPart* next = part->next.get();
        // The tenths need a Distance part directly behind this one. Without it they are dropped
        // and the whole number carries the unit.
        if (next && next->kind == InstructionPart::Distance && tenths >= 1) {
            next->pending = 1;
            next->text = "." + std::to_string(tenths);
            next->unitFirst = 0;
            last = next;
        }
        // Exactly one unit is singular; 1.5 takes the plural.
        singular = whole == 1 && tenths == 0;
    } else if (tenths == 5) {
        // Stands for 0.5 up to just under 0.6, in kilometres too; the unit word set at the end
        // tells them apart.
        part->text = "halfmile";
        singular = true;
    } else if (tenths == 2 && static_cast<int>(value * 100.0f) == 25) {
        // Needs the hundredths as well: 0.25 comes here, while 0.28 also has 2 tenths but is said
        // as ".2".
        part->text = "quartermile";
        singular = true;
    } else {
        part->text = "." + std::to_string(tenths);
        singular = tenths == 1;
    }
    // The unit goes to the last part filled, so it follows the tenths when there are any.
    last->unit = singular ? (kilometres ? "kilometer" : "mile") : (kilometres ? "kilometers" : "miles");
}

void LanguageManager::clearPending() {
    // Texts and units stay in the parts; the readers skip them because they test the mark first.
    for (InstructionPart* p = currentSet_; p; p = p->next.get()) p->pending = 0;
}

// Splits the prompt's code at each '+' and drops empty pieces, so "a+b++c" adds a, b and c.
// Entries are appended behind what `files` already holds.
bool LanguageManager::addPromptFiles(std::string_view name, std::vector<std::string>& files) const {
    const VoiceConfig::Prompt* prompt = config_.prompt(name);
    if (!prompt) return false;
    std::string_view code = prompt->code;
    while (!code.empty()) {
        const size_t plus = code.find('+');
        const std::string_view piece = code.substr(0, plus);
        if (!piece.empty()) files.emplace_back(piece.substr(0, kPromptPieceLength));
        if (plus == std::string_view::npos) break;
        code.remove_prefix(plus + 1);
    }
    return true;
}

LanguageManager::PromptPlan LanguageManager::planPrompts() const {
    PromptPlan plan;
    for (const InstructionPart* p = currentSet_; p; p = p->next.get()) {
        if (!p->pending || p->text.empty()) continue;
        // A part whose text names no prompt is left out whole; road names
        // and directions are free texts a recorded voice cannot say.
        if (!config_.prompt(p->text)) {
            if (p->kind == InstructionPart::Command || p->kind == InstructionPart::Distance) {
                plan.missing.push_back(p->text);
            }
            continue;
        }
        if (p->prefix) addPromptFiles(*p->prefix, plan.files);
        // A distance without a unit, such as the whole number distanceWords() puts before its
        // tenths, is played as its text alone.
        if (p->kind == InstructionPart::Distance && !p->unit.empty()) {
            const std::string& first = p->unitFirst ? p->unit : p->text;
            const std::string& second = p->unitFirst ? p->text : p->unit;
            for (const std::string* word : {&first, &second}) {
                // Number and unit are looked up separately, so a missing unit still lets the
                // number play and is reported in `missing`.
                if (!addPromptFiles(*word, plan.files)) plan.missing.push_back(*word);
            }
        } else {
            addPromptFiles(p->text, plan.files);
        }
        if (p->suffix) addPromptFiles(*p->suffix, plan.files);
    }
    return plan;
}

void LanguageManager::queuePromptFiles(std::string_view code) {
    SoundPlayer* player = host_.soundPlayer();
    if (!player || !current_) return;
    while (!code.empty()) {
        const size_t plus = code.find('+');
        const std::string_view piece = code.substr(0, plus);
        // The player keeps this archive pointer in its queue, so the voice has to live until the
        // entry was played. Rate 0 leaves the choice of the sample rate to the player.
        if (!piece.empty()) player->enqueueEntry(piece.substr(0, kPromptPieceLength), current_->archive.get(), 0);
        if (plus == std::string_view::npos) break;
        code.remove_prefix(plus + 1);
    }
}

// Only queues; the caller starts the player. For a speech voice a prompt with an empty text counts
// as lacking.
bool LanguageManager::queuePrompt(std::string_view name) {
    if (textToSpeech()) {
        const std::string text = spokenText(name);
        if (!text.empty()) queueSpeechText(text);
        return !text.empty();
    }
    std::vector<std::string> files;
    if (!addPromptFiles(name, files)) return false;
    for (const std::string& file : files) queuePromptFiles(file);
    return true;
}

void LanguageManager::queueSpeechText(const std::string& text) {
    if (SoundPlayer* player = host_.soundPlayer()) player->enqueueText(text);
}

bool LanguageManager::speakPending() {
    SoundPlayer* player = host_.soundPlayer();
    // An instruction that arrives during playback is dropped, not kept for later: the player
    // accepts no items while it plays, and old guidance must not mix with the next.
    if (!player || player->isPlaying()) {
        clearPending();
        return false;
    }
    if (textToSpeech()) {
        queueSpeechText(buildSpeechText());
    } else {
        for (const std::string& file : planPrompts().files) queuePromptFiles(file);
    }
    bool started = false;
    if (player->isOpen()) started = player->startAtSpeakerVolume();
    // Comes after the texts and entries have been built from the pending parts; the player has its
    // own copies of the strings.
    clearPending();
    return started;
}

std::string LanguageManager::recordedWords() const {
    // A prompt without a text of its own (a number) is said as written.
    const auto words = [this](const std::string& prompt) {
        const VoiceConfig::Prompt* p = config_.prompt(prompt);
        const std::string text = p != nullptr ? texts_.getString(p->textIndex, kSpeechTable) : std::string();
        // For example a prompt "300" without a text gives "300 ".
        return (text.empty() || text == LanguageTable::kMissingText ? prompt : text) + " ";
    };
    std::string out;
    for (const InstructionPart* p = currentSet_; p; p = p->next.get()) {
        // The parts planPrompts() plays, in its order.
        if (!p->pending || p->text.empty() || !config_.prompt(p->text)) continue;
        // planPrompts() adds nothing for a prefix or suffix that names no prompt, so its words are
        // left out here as well.
        if (p->prefix && config_.prompt(*p->prefix)) out += words(*p->prefix);
        if (p->kind == InstructionPart::Distance && !p->unit.empty()) {
            out += words(p->unitFirst ? p->unit : p->text);
            out += words(p->unitFirst ? p->text : p->unit);
        } else {
            out += words(p->text);
        }
        if (p->suffix && config_.prompt(*p->suffix)) out += words(*p->suffix);
    }
    return out;
}

// Reads the pending parts, so it has to be called before speakPending() or clearPending(). For a
// synthesized voice it also rebuilds speechText_.
std::string LanguageManager::spokenSentence() {
    return asSentence(textToSpeech() ? buildSpeechText() : recordedWords());
}

std::string LanguageManager::spokenText(std::string_view prompt) const {
    const VoiceConfig::Prompt* p = config_.prompt(prompt);
    if (!p) return {};
    // Uses the prompt's ttsIndex, while recordedWords() uses textIndex; both index the same table.
    return texts_.getString(p->ttsIndex, kSpeechTable);
}

void LanguageManager::appendSpeech(std::string_view piece) {
    // Limits the text to kSpeechTextLength: with 1020 characters present, a piece of 10 adds its
    // first 3. The min() keeps the unsigned subtraction from wrapping.
    const size_t room = kSpeechTextLength - std::min(kSpeechTextLength, speechText_.size());
    speechText_.append(piece.substr(0, room));
}

void LanguageManager::appendPause(int32_t pause) {
    // The longest mark needs 21 bytes: the escape character, "\pause=", up to 11 characters of
    // number, the closing backslash and the final zero.
    char marker[32];
    std::snprintf(marker, sizeof marker, "%c\\pause=%d\\", kPauseEscape, pause);
    appendSpeech(marker);
}

// Builds the text in speechText_ and returns a reference to it, so the next call overwrites it.
// The walk ends early once the text is full.
const std::string& LanguageManager::buildSpeechText() {
    speechText_.clear();
    for (const InstructionPart* p = currentSet_; p && speechText_.size() < kSpeechTextLength; p = p->next.get()) {
        if (!p->pending || p->text.empty()) continue;
        // A command is a prompt name and needs its entry. The other kinds go on, since road names
        // and directions are spoken as they stand.
        if (p->kind == InstructionPart::Command && !config_.prompt(p->text)) continue;
        if (p->prefix && config_.prompt(*p->prefix)) {
            appendSpeech(spokenText(*p->prefix));
            appendSpeech(" ");
            if (p->prefixPause > 0) {
                appendPause(p->prefixPause);
                appendSpeech(" ");
            }
        }
        switch (p->kind) {
            case InstructionPart::Distance:
                // The number is spoken as written and the unit in the voice's words. When the unit
                // names no prompt, both are left out, though the part's prefix, pause and suffix
                // still apply.
                if (config_.prompt(p->unit)) {
                    const std::string unit = spokenText(p->unit);
                    appendSpeech(p->unitFirst ? unit : p->text);
                    appendSpeech(" ");
                    if (p->distancePause > 0) {
                        appendPause(p->distancePause);
                        appendSpeech(" ");
                    }
                    appendSpeech(p->unitFirst ? p->text : unit);
                }
                break;
            case InstructionPart::RoadName:
            case InstructionPart::Direction:
            case InstructionPart::DirectionName:
                appendSpeech("  ");
                appendSpeech(p->text);
                appendSpeech(" ");
                break;
            default:
                appendSpeech(" ");
                appendSpeech(spokenText(p->text));
                appendSpeech(" ");
                break;
        }
        if (p->pauseAfter > 0) appendPause(p->pauseAfter);
        if (p->suffix && config_.prompt(*p->suffix)) {
            appendSpeech(" ");
            appendSpeech(spokenText(*p->suffix));
            appendSpeech(" ");
            if (p->suffixPause > 0) appendPause(p->suffixPause);
        }
    }
    return speechText_;
}

}  // namespace korvel

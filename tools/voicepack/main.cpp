// voicepack OUT.zbi --texts LANG.txt --prompts PROMPTS.txt --templates TEMPLATES.xml
//           --language-id N --name NAME --caption CAPTION --sort-key KEY
//           --gender GENDER --espeak VOICE [--tts] [--flags DIR] [--language CODE]
// Builds a voice archive: the six text tables compiled from the langc source,
// the voice configuration from the prompt list and the templates, a "beep",
// and for a recorded voice every prompt spoken by espeak-ng as 16000 Hz mono
// PCM WAVE; with --tts a speech voice that speaks through espeak-ng VOICE.
// With --flags the language's flag pictures "DIR/<size>.png" become the
// entries "FLAG_<size>" that the language list shows.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ZbiWriter.h"
#include "common/ToolFiles.h"
#include "language/LanguageTableWriter.h"
#include "usage/ToolUsage.h"
#include "voice/EspeakSpeechLibrary.h"
#include "voice/PcmTools.h"
#include "voice/VoiceEntry.h"

namespace {

using korvel::tools::ZbiEntrySpec;

// Rate of the sound that goes into the archive: addPrompts resamples to it, and beep makes its
// tone at it directly.
constexpr uint32_t kPromptRate = 16000;
// Rate of the samples that synthesize collects. Trimming and fading happen before the resampling,
// so their lengths in samples are worked out at this rate.
constexpr uint32_t kSpeechRate = 22050;
// Loudness limit for 16-bit samples: only values beyond 300 in either direction count as sound, so
// exactly 300 or -300 is still silence.
constexpr int16_t kSilenceLevel = 300;
// Quiet left on each side of the words; at 22050 Hz this is 22050 * 20 / 1000 = 441 samples.
constexpr uint32_t kEdgeMs = 20;
// espeak-ng ends the last sound of a phrase at full strength (the "n" of
// "destination" drops from 4000 to nothing within 5 ms): it fades out over
// this long instead, so that the prompt does not sound cut off.
constexpr uint32_t kFadeMs = 40;

// An empty string means that the option was not given. The output, the three source files, the
// language id and the espeak-ng voice must be set; the other texts may stay empty.
struct Arguments {
    std::string out;
    std::string texts;
    std::string prompts;
    std::string templates;
    std::string languageId;
    std::string name;
    std::string caption;
    std::string sortKey;
    std::string gender;
    // Speaks the prompts of a recorded voice; with --tts it is written into the archive instead,
    // as the "header" entry and the ttsVoice and ttsLanguage pairs.
    std::string espeakVoice;
    std::string flags;
    std::string language;
    bool tts = false;
};

// One line of the prompt list, or one number out of a "range" line.
struct Prompt {
    std::string section;
    std::string name;
    int text = -1;  // table 6 number; -1: said as written
    // Written as a <unit> element in the configuration instead of a <prompt>.
    bool unit = false;
};

const char kUsage[] =
    "usage: voicepack OUT.zbi --texts LANG.txt --prompts PROMPTS.txt --templates TEMPLATES.xml "
    "--language-id N --name NAME --caption CAPTION --sort-key KEY --gender GENDER --espeak VOICE [--tts] "
    "[--flags DIR] [--language CODE]\n"
    "  builds a voice archive: the prompts spoken by espeak-ng VOICE, or with --tts a speech voice;\n"
    "  the flag pictures DIR/<size>.png become its entries FLAG_<size>; CODE (ISO 639) is the language\n"
    "  it speaks, which chooses it for a device of that language\n";

// False with `error` naming the wrong or missing argument.
bool parseArguments(int argc, char** argv, Arguments& a, std::string& error) {
    // The pointers lead into `a`, so a single branch below can store the value of whichever option
    // was found.
    const std::map<std::string, std::string*> values = {{"--texts", &a.texts},         {"--prompts", &a.prompts},
                                                        {"--templates", &a.templates}, {"--language-id", &a.languageId},
                                                        {"--name", &a.name},           {"--caption", &a.caption},
                                                        {"--sort-key", &a.sortKey},    {"--gender", &a.gender},
                                                        {"--espeak", &a.espeakVoice},  {"--flags", &a.flags},
                                                        {"--language", &a.language}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = values.find(arg);
        // An option that is the last word has no value to take; it falls through to the error
        // branch instead of reading past the arguments.
        if (value != values.end() && i + 1 < argc) {
            *value->second = argv[++i];
        } else if (arg == "--tts") {
            a.tts = true;
        } else if (arg.rfind("--", 0) != 0 && a.out.empty()) {
            a.out = arg;
        } else {
            // Three cases end here: a known option without its value, an unknown word that starts
            // with "--", and a plain word when the output is already set.
            error = value != values.end()     ? arg + " needs a value"
                    : arg.rfind("--", 0) == 0 ? "unknown option " + arg
                                              : "a second output " + arg;
            return false;
        }
    }
    // Each failed check replaces the message of the one before, so when several are missing the
    // last of this list is named, and a missing output takes precedence over them all. An option
    // given an empty value counts as missing.
    for (const char* required : {"--texts", "--prompts", "--templates", "--language-id", "--espeak"}) {
        if (values.at(required)->empty()) error = std::string(required) + " is required";
    }
    if (a.out.empty()) error = "no OUT.zbi given";
    return error.empty();
}

// Reads the list line by line. A "section" line holds for the lines after it until the next one;
// prompts keep the order of the file, which configXml relies on to group them. On failure `error`
// gives the line, and prompts read so far stay in the vector.
bool parsePrompts(const std::string& source, std::vector<Prompt>& prompts, std::string& error) {
    std::istringstream lines(source);
    std::string line;
    std::string section;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so that the number in a message is
        // the one an editor shows.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "section") {
            words >> section;
            continue;
        }
        if (first == "range") {
            int from = 0, to = 0, step = 0;
            // A step of zero or less is refused because the loop below would never reach TO.
            if (!(words >> from >> to >> step) || step <= 0 || section.empty()) {
                error = "line " + std::to_string(number) + ": expected range FROM TO STEP in a section";
                return false;
            }
            // TO is included when a step lands on it: "range 10 30 10" gives the prompts "10",
            // "20" and "30", while "range 10 25 10" stops at "20". The text number -1 has the
            // digits themselves spoken.
            for (int n = from; n <= to; n += step) prompts.push_back({section, std::to_string(n), -1, false});
            continue;
        }
        Prompt p{section, first, -1, false};
        // In a unit line the name is the second word: "unit km 12" gives the name "km" and text
        // 12, where "km 12" would give the same as a plain prompt.
        if (first == "unit") {
            p.unit = true;
            words >> p.name;
        }
        // The number must be present even for a prompt said as written; a negative one such as -1
        // asks for that.
        if (!(words >> p.text) || section.empty() || p.name.empty()) {
            error = "line " + std::to_string(number) + ": expected NAME NUMBER in a section";
            return false;
        }
        prompts.push_back(p);
    }
    return true;
}

// Speaks `text` with espeak-ng; the samples at 22050 Hz.
bool synthesize(const std::string& text, std::vector<int16_t>& samples) {
    // The shared instance already has its voice: build initializes it and sets the parameter
    // before the first prompt is spoken.
    korvel::EspeakSpeechLibrary& speech = korvel::EspeakSpeechLibrary::instance();
    // Room for 8192 samples, about 0.37 s at 22050 Hz; longer phrases arrive in several fills that
    // are appended to one another.
    std::vector<uint8_t> buffer(16384);
    samples.clear();
    // The callback refers to this call's buffer and samples, so each call installs its own before
    // it speaks. The samples are used as soon as processText returns, so the whole sound must have
    // been delivered by then.
    speech.setOutput({}, [&](int kind, korvel::SpeechOutputRecord& record) {
        if (kind == korvel::kSpeechBufferRequest) {
            record.buffer = buffer.data();
            record.size = static_cast<uint32_t>(buffer.size());
        } else if (kind == korvel::kSpeechBufferFilled) {
            const auto* pcm = reinterpret_cast<const int16_t*>(record.buffer);
            // record.size is in bytes here, two for each sample. The samples are copied out
            // because the next request is given the same buffer again.
            samples.insert(samples.end(), pcm, pcm + record.size / 2);
        }
        return 0;
    });
    // A phrase without any sound counts as a failure too, so that no empty prompt gets into the
    // archive.
    return speech.processText({}, text) == 0 && !samples.empty();
}

// Cuts the silence before and after the words, keeping a short edge.
void trimSilence(std::vector<int16_t>& samples, uint32_t rate) {
    // Compared as int, where the absolute value of -32768 is 32768 and does not overflow.
    const auto loud = [](int16_t s) { return std::abs(int{s}) > kSilenceLevel; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // Nothing is louder than the limit, so there are no words to cut around and the samples stay
    // as they are.
    if (first == samples.end()) return;
    // base() of the reverse iterator points just past the last loud sample, so it already serves
    // as an end.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const auto edge = static_cast<std::ptrdiff_t>(rate * kEdgeMs / 1000);
    const auto begin = std::max(samples.begin(), first - edge);
    const auto end = std::min(samples.end(), last + edge);
    samples = std::vector<int16_t>(begin, end);
}

// Joins the header and the samples. The header is told the size in bytes, hence the doubled count,
// and each sample is stored low byte first as WAVE requires: -2 (0xFFFE) becomes FE FF.
std::vector<uint8_t> waveBytes(const std::vector<int16_t>& samples, uint32_t rate) {
    const auto header = korvel::waveFileHeader(rate, static_cast<uint32_t>(samples.size() * 2));
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

// A short 880 Hz tone for the volume keys.
std::vector<uint8_t> beep() {
    // 16000 * 120 / 1000 = 1920 samples, which is 120 ms.
    std::vector<int16_t> samples(kPromptRate * 120 / 1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The volume rises over the first 160 samples (10 ms) and falls over the last 160; sample
        // 80 has half of it. 120 ms hold 105.6 waves of the tone, so without the fall it would
        // break off in the middle of a wave and click.
        const double fade = std::min(1.0, std::min(i, samples.size() - i) / 160.0);
        samples[i] = static_cast<int16_t>(9000.0 * fade * std::sin(2.0 * M_PI * 880.0 * i / kPromptRate));
    }
    return waveBytes(samples, kPromptRate);
}

// The archive entry of a prompt's sound: "p_" and its name, '.' as 'p'.
std::string promptEntry(const std::string& name) {
    std::string entry = "p_" + name;
    for (char& c : entry) {
        if (c == '.') c = 'p';
    }
    // The suffix is added after the replacement so that its own dot survives: "1.5" becomes
    // "p_1p5.wav".
    return entry + ".wav";
}

// Enough for attribute values in double quotes, where '>' and the apostrophe may stand as they
// are.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else
            out.push_back(c);
    }
    return out;
}

// The element for a section is opened when the section of the prompts changes, so a section that
// is taken up again later gets a second element of the same name. The templates are inserted
// unescaped, as they are XML already.
std::string configXml(const std::vector<Prompt>& prompts, const std::string& templates, bool tts) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVVoice>\n";
    std::string open;
    for (const Prompt& p : prompts) {
        if (p.section != open) {
            if (!open.empty()) xml += "</" + open + ">\n";
            open = p.section;
            xml += "<" + open + ">\n";
        }
        // A recorded voice's code is the name of the sound entry and must match what addPrompts
        // stores, which is why both use promptEntry; a speech voice's code is the prompt's name.
        // Unit "km" with text 12 gives <unit name="km" code="p_km.wav" tts="12"/> when recorded.
        xml += std::string("  <") + (p.unit ? "unit" : "prompt") + " name=\"" + xmlEscape(p.name) + "\" code=\"" +
               xmlEscape(tts ? p.name : promptEntry(p.name)) + "\"";
        if (p.text >= 0) xml += " tts=\"" + std::to_string(p.text) + "\"";
        xml += "/>\n";
    }
    if (!open.empty()) xml += "</" + open + ">\n";
    return xml + templates + "</KVVoice>\n";
}

// Returns false so that a caller can report and give up in one statement.
bool fail(const std::string& message) {
    std::fprintf(stderr, "voicepack: %s\n", message.c_str());
    return false;
}

// Tables are numbered from 1 and the names from 0, so table 6, which also holds the texts of the
// prompts, goes into "KVUI".
bool addTables(const std::string& source, std::vector<ZbiEntrySpec>& entries) {
    static const char* const kEntries[] = {"KVCountries", "KVGroups", "KVCategories", "KVFavourites", "KVDemo", "KVUI"};
    korvel::langc::LanguageSource tables;
    std::string error;
    if (!korvel::langc::parseLanguageSource(source, tables, error)) return fail(error);
    for (int table = 1; table <= 6; ++table) {
        std::string bytes;
        if (!korvel::langc::writeLanguageTable(table, tables[table], 1, bytes, error)) return fail(error);
        entries.push_back({kEntries[table - 1], std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    return true;
}

// Takes each prompt from its words to a WAVE entry and stops at the first that cannot be spoken.
bool addPrompts(const std::vector<Prompt>& prompts, const korvel::langc::LanguageSource& tables,
                std::vector<ZbiEntrySpec>& entries) {
    // Without table 6 this is an empty map, kept alive by the reference; prompts said as written
    // still work, and the first one with a text number fails.
    const auto& speech = tables.count(6) ? tables.at(6) : std::map<int, std::string>{};
    for (const Prompt& p : prompts) {
        std::string words = p.name;
        if (p.text >= 0) {
            const auto text = speech.find(p.text);
            if (text == speech.end())
                return fail("prompt " + p.name + ": table 6 has no text " + std::to_string(p.text));
            words = text->second;
        }
        std::vector<int16_t> samples;
        if (!synthesize(words, samples)) return fail("espeak-ng said nothing for \"" + words + "\"");
        // Trimming comes first so that the fade lies on the end of the words and not on the
        // silence after them.
        trimSilence(samples, kSpeechRate);
        // 22050 * 40 / 1000 = 882 samples.
        korvel::fadeOutEnd(samples, kSpeechRate * kFadeMs / 1000, kSilenceLevel);
        const std::vector<int16_t> prompt =
            korvel::resampleLinear(samples.data(), samples.size(), kSpeechRate, kPromptRate);
        entries.push_back({promptEntry(p.name), waveBytes(prompt, kPromptRate)});
    }
    return true;
}

// Every "<size>.png" of the folder, in the order of the sizes.
bool addFlags(const std::string& folder, std::vector<ZbiEntrySpec>& entries) {
    std::map<int, std::vector<uint8_t>> pictures;
    std::string message;
    if (!korvel::tools::readFlagPictures(folder, pictures, message)) return fail(message);
    for (auto& [size, bytes] : pictures) entries.push_back({"FLAG_" + std::to_string(size), std::move(bytes)});
    return true;
}

// Gathers and checks all inputs before any prompt is spoken, as the speaking is the long part.
// Every failure has printed its message by the time false is returned.
bool build(const Arguments& a) {
    std::string texts, promptSource, templates, error;
    if (!korvel::tools::readSourceFile(a.texts, korvel::tools::kMaxTextSourceBytes, texts, error) ||
        !korvel::tools::readSourceFile(a.prompts, korvel::tools::kMaxTextSourceBytes, promptSource, error) ||
        !korvel::tools::readSourceFile(a.templates, korvel::tools::kMaxTextSourceBytes, templates, error)) {
        return fail(error);
    }
    std::vector<Prompt> prompts;
    if (!parsePrompts(promptSource, prompts, error)) return fail(a.prompts + ": " + error);
    std::vector<ZbiEntrySpec> flags;
    // Read early so that a bad folder is noticed at once; the pictures join the entries at the
    // end.
    if (!a.flags.empty() && !addFlags(a.flags, flags)) return false;
    korvel::langc::LanguageSource tables;
    if (!korvel::langc::parseLanguageSource(texts, tables, error)) return fail(a.texts + ": " + error);

    korvel::EspeakSpeechLibrary& speech = korvel::EspeakSpeechLibrary::instance();
    korvel::SpeechHandle handle;
    korvel::SpeechHandle instance;
    korvel::SpeechParam voice{korvel::SpeechLibrary::kParamVoice, 0, {}};
    for (unsigned char c : a.espeakVoice) voice.text.push_back(c);
    // The order matters: initialize yields the handle that open needs, and open the instance that
    // takes the voice. This runs for a speech voice too, so its espeak-ng voice must exist on the
    // machine that builds the archive.
    if (speech.initialize({}, handle) != 0 || speech.open(handle, instance) != 0 ||
        speech.setParamList(instance, {voice}) != 0) {
        return fail("espeak-ng has no voice " + a.espeakVoice);
    }

    std::vector<ZbiEntrySpec> entries;
    if (!addTables(texts, entries)) return false;
    const std::string xml = configXml(prompts, templates, a.tts);
    entries.push_back({"configV3", std::vector<uint8_t>(xml.begin(), xml.end())});
    entries.push_back({"beep", beep()});
    // A speech voice gets a short header entry in place of the recorded sounds.
    if (a.tts) {
        const std::string header = "espeak-ng " + a.espeakVoice;
        entries.push_back({"header", std::vector<uint8_t>(header.begin(), header.end())});
    } else if (!addPrompts(prompts, tables, entries)) {
        return false;
    }
    entries.insert(entries.end(), flags.begin(), flags.end());

    korvel::tools::ZbiInfoSpec info;
    info.extended = true;
    info.versionMajor = 1;
    info.versionMinor = korvel::VoiceEntry::kVoiceFormat;
    info.texts = {a.languageId, a.caption, a.sortKey, "Korvel"};
    info.pairs = {{"encoding", "UTF-8"},
                  {"name", a.name},
                  {"releasedate", "2026-12-14"},
                  {"gender", a.gender},
                  {"tts", a.tts ? "1" : "0"},
                  {"ttsVoice", a.tts ? a.espeakVoice : ""},
                  {"ttsLanguage", a.tts ? a.espeakVoice : ""}};
    // Left out altogether when no code was given, rather than stored empty.
    if (!a.language.empty()) info.pairs.push_back({"language", a.language});
    std::vector<uint8_t> bytes;
    if (!korvel::tools::buildZbi(entries, info, bytes, error)) return fail(error);
    // The output is touched only here, so an earlier failure leaves an existing archive as it was.
    if (!korvel::tools::writeWholeFile(a.out, bytes.data(), bytes.size(), error)) return fail(error);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) return korvel::tools::usageError("voicepack", error, kUsage);
    // build has already printed what went wrong; only the exit code is left to set.
    return build(args) ? 0 : 1;
}

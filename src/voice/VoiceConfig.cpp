#include "voice/VoiceConfig.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/XmlTokenizer.h"

namespace korvel {

namespace {

constexpr uint32_t kPromptTableSize = 101;
constexpr uint32_t kTemplateTableSize = 11;
constexpr uint32_t kUnitTableSize = 5;

bool named(XmlTokenizer& xml, const char* name) {
    return std::strcmp(xml.tagName(), name) == 0;
}

bool attributeIs(XmlTokenizer& xml, const char* name) {
    return std::strcmp(xml.attributeName(), name) == 0;
}

// The element kinds that make a part of an instruction set.
uint8_t partKind(XmlTokenizer& xml) {
    static constexpr struct {
        const char* name;
        uint8_t kind;
    } kKinds[] = {
        {"command", InstructionPart::Command},     {"distance", InstructionPart::Distance},
        {"unit", InstructionPart::Unit},           {"roadname", InstructionPart::RoadName},
        {"direction", InstructionPart::Direction}, {"direction-name", InstructionPart::DirectionName},
    };
    for (const auto& k : kKinds) {
        if (named(xml, k.name)) return k.kind;
    }
    return 0;
}

int32_t pauseValue(XmlTokenizer& xml) {
    return static_cast<int32_t>(std::strtol(xml.text(), nullptr, 10));
}

std::string cutValue(XmlTokenizer& xml) {
    std::string value = xml.text();
    if (value.size() > VoiceConfig::kValueLength) value.resize(VoiceConfig::kValueLength);
    return value;
}

bool isSectionName(XmlTokenizer& xml) {
    return named(xml, "instructions") || named(xml, "numbers") || named(xml, "units") || named(xml, "distances");
}

}  // namespace

VoiceConfig::VoiceConfig() : prompts_(kPromptTableSize), templates_(kTemplateTableSize), units_(kUnitTableSize) {}

void VoiceConfig::clear() {
    prompts_.clear();
    templates_.clear();
    units_.clear();
    rightToLeft_ = false;
}

InstructionPart* VoiceConfig::set(std::string_view name) {
    std::unique_ptr<InstructionPart>* chain = templates_.find(name);
    return chain ? chain->get() : nullptr;
}

void VoiceConfig::parse(std::string_view text, bool synthesized) {
    clear();
    synthesized_ = synthesized;
    XmlStringSource source(text.data(), text.size());
    XmlTokenizer xml(&source);
    for (;;) {
        const XmlToken token = xml.nextToken();
        if (token == XmlToken::Error || token == XmlToken::EndOfInput) return;
        if (token != XmlToken::StartTag) continue;
        // Only the declaration may come before the root.
        if (named(xml, "?xml")) continue;
        if (named(xml, "KVVoice")) parseRoot(xml);
        return;
    }
}

bool VoiceConfig::parseRoot(XmlTokenizer& xml) {
    int depth = 1;
    std::string element;
    for (;;) {
        const XmlToken token = xml.nextToken();
        switch (token) {
            case XmlToken::Error:
            case XmlToken::EndOfInput:
                return false;
            case XmlToken::StartTag:
                ++depth;
                element = xml.tagName();
                if (depth == 2 && isSectionName(xml)) {
                    if (!parseSection(xml)) return false;
                    --depth;
                }
                break;
            case XmlToken::Attribute:
                if (depth != 2) break;
                if (element == "text" && attributeIs(xml, "align")) {
                    rightToLeft_ = std::strcmp(xml.text(), "right2left") == 0;
                } else if (element == "template" && attributeIs(xml, "name")) {
                    const std::string names = xml.text();
                    if (!parseTemplate(xml, names)) return false;
                    --depth;
                    element.clear();
                }
                break;
            case XmlToken::EndTag:
                if (--depth == 0) return true;
                break;
            default:
                break;
        }
    }
}

bool VoiceConfig::parseTemplate(XmlTokenizer& xml, const std::string& names) {
    std::unique_ptr<InstructionPart> chain;
    InstructionPart* last = nullptr;
    std::string element = "template";
    int depth = 1;
    for (;;) {
        const XmlToken token = xml.nextToken();
        if (token == XmlToken::Error || token == XmlToken::EndOfInput) return false;
        if (token == XmlToken::StartTag) {
            ++depth;
            element = xml.tagName();
            if (const uint8_t kind = partKind(xml)) {
                auto part = std::make_unique<InstructionPart>(kind);
                InstructionPart* added = part.get();
                if (last) {
                    last->next = std::move(part);
                } else {
                    chain = std::move(part);
                }
                last = added;
            }
        } else if (token == XmlToken::Attribute && last) {
            const bool prefix = element == "prefix";
            const bool suffix = element == "suffix";
            if ((prefix || suffix) && attributeIs(xml, "name")) {
                (prefix ? last->prefix : last->suffix) = cutValue(xml);
            } else if (attributeIs(xml, "pauseAfter")) {
                (prefix ? last->prefixPause : suffix ? last->suffixPause : last->pauseAfter) = pauseValue(xml);
            } else if (attributeIs(xml, "pauseAfterDistance")) {
                last->distancePause = pauseValue(xml);
            }
        } else if (token == XmlToken::EndTag && --depth == 0) {
            break;
        }
    }
    // A template without parts ends the whole configuration.
    if (!chain) return false;
    addSet(names, std::move(chain));
    return true;
}

void VoiceConfig::addSet(const std::string& names, std::unique_ptr<InstructionPart> chain) {
    std::vector<std::string> list;
    size_t start = 0;
    for (;;) {
        const size_t colon = names.find(':', start);
        list.push_back(names.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (templates_.find(list[i])) continue;
        // Each name owns its chain: the last takes the parsed one.
        templates_.insert(list[i], i + 1 < list.size() ? chain->copyChain() : std::move(chain));
    }
}

bool VoiceConfig::parseSection(XmlTokenizer& xml) {
    int depth = 1;
    std::string element;
    std::string name;
    std::string code;
    std::string tts;
    std::string distancePrefix;
    bool entered = false;
    for (;;) {
        const XmlToken token = xml.nextToken();
        if (token == XmlToken::Error || token == XmlToken::EndOfInput) return false;
        if (token == XmlToken::StartTag) {
            ++depth;
            element = xml.tagName();
            name.clear();
            code.clear();
            tts.clear();
            distancePrefix.clear();
            entered = false;
        } else if (token == XmlToken::Attribute && depth == 2) {
            if (attributeIs(xml, "name")) {
                name = cutValue(xml);
            } else if (attributeIs(xml, "code")) {
                code = cutValue(xml);
            } else if (attributeIs(xml, "tts")) {
                tts = cutValue(xml);
            } else if (attributeIs(xml, "distance_prefix")) {
                distancePrefix = xml.text();
            }
            const bool complete = !name.empty() && !code.empty() && (!synthesized_ || !tts.empty());
            if (complete && !entered) {
                entered = true;
                prompts_.insert(name, Prompt{code, synthesized_ ? std::atoi(tts.c_str()) : -1});
            }
        } else if (token == XmlToken::EndTag) {
            if (--depth == 0) return true;
            if (depth == 1 && element == "unit" && !name.empty()) {
                units_.insert(name, distancePrefix == "yes" ? 0u : 1u);
            }
            element.clear();
        }
    }
}

}  // namespace korvel

/*
 * Reads a voice configuration into three hash tables in one pass and answers lookups from them.
 * parse() empties the tables and lets an XmlWalker drive a Reader, a small state machine whose
 * place decides which handler takes an element. Prompts are entered when their element starts and
 * units when it ends, while a template's parts are gathered into a linked chain that addSet()
 * stores under the template's names once it closes. The synthesized flag has to be set before the
 * walk, since it decides which prompts are entered.
 */
#include "voice/VoiceConfig.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/XmlWalker.h"

namespace korvel {

namespace {

constexpr uint32_t kPromptTableSize = 101;
constexpr uint32_t kTemplateTableSize = 11;
constexpr uint32_t kUnitTableSize = 5;

// The element kinds that make a part of an instruction set.
uint8_t partKind(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        uint8_t kind;
    } kKinds[] = {
        {"command", InstructionPart::Command},     {"distance", InstructionPart::Distance},
        {"unit", InstructionPart::Unit},           {"roadname", InstructionPart::RoadName},
        {"direction", InstructionPart::Direction}, {"direction-name", InstructionPart::DirectionName},
    };
    for (const auto& k : kKinds) {
        if (name == k.name) return k.kind;
    }
    // Zero means that the element starts no part. startInTemplate() tests the result as a
    // condition, so no kind in the table may have the value 0.
    return 0;
}

// strtol() reads the leading digits and gives 0 when there are none: "250ms" yields 250, an empty
// value 0.
int32_t pauseValue(const std::string& value) {
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

std::string cutValue(const std::string& value) {
    return value.substr(0, VoiceConfig::kValueLength);
}

// Which of the four it was is not kept: they share the same handlers, so a prompt or a unit is
// entered in whichever section it stands.
bool isSectionName(std::string_view name) {
    return name == "instructions" || name == "numbers" || name == "units" || name == "distances";
}

}  // namespace

// Walks the configuration: the root "KVVoice" holds sections of prompts and
// units, instruction templates and the text direction, each a child of the
// root. A template without parts ends the reading.
class VoiceConfig::Reader : public XmlVisitor {
public:
    explicit Reader(VoiceConfig& config) : config_(config) {}

    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;

private:
    // Root changes to Template or Section at a child of depth 2 and comes back when that child
    // ends.
    enum class Place { BeforeRoot, Root, Template, Section };

    void startInRoot(const XmlStart& element);
    void startInTemplate(const XmlStart& element);
    void startInSection(const XmlStart& element);
    void promptAttribute(const XmlAttribute& attribute);
    void enterPrompt();
    bool endTemplate();
    void endInSection(int depth);

    VoiceConfig& config_;
    Place place_ = Place::BeforeRoot;
    // The element started last inside a template or section.
    std::string element_;
    // An open template: its names and the parts read so far.
    std::string names_;
    // Owns the first part and, through each part's next, the rest of the chain.
    std::unique_ptr<InstructionPart> chain_;
    // Points into chain_ without owning it; null while the open template has no part.
    InstructionPart* last_ = nullptr;
    // The attributes of a section's child read so far.
    std::string name_;
    std::string code_;
    std::string tts_;
    std::string distancePrefix_;
};

// Only the declaration may come before the root.
bool VoiceConfig::Reader::startElement(const XmlStart& element) {
    switch (place_) {
        case Place::BeforeRoot:
            if (element.name == "?xml") return true;
            if (element.name != "KVVoice") return false;
            place_ = Place::Root;
            return true;
        case Place::Root:
            startInRoot(element);
            return true;
        case Place::Template:
            startInTemplate(element);
            return true;
        case Place::Section:
            startInSection(element);
            return true;
    }
    return true;
}

bool VoiceConfig::Reader::endElement(std::string_view, int depth) {
    switch (place_) {
        case Place::BeforeRoot:
            return true;
        case Place::Root:
            // Depth 1 is the end of the root itself, where false ends the reading.
            return depth != 1;
        case Place::Template:
            return depth != 2 || endTemplate();
        case Place::Section:
            endInSection(depth);
            return true;
    }
    return true;
}

void VoiceConfig::Reader::startInRoot(const XmlStart& element) {
    // A child that opened neither a section nor a template leaves the place at Root, so its own
    // children arrive here at depth 3 or more and are passed over.
    if (element.depth != 2) return;
    if (isSectionName(element.name)) {
        place_ = Place::Section;
        element_.clear();
        name_.clear();
        code_.clear();
        tts_.clear();
        distancePrefix_.clear();
        return;
    }
    // A template without a name attribute does not change the place, so its parts are passed over
    // too.
    for (const XmlAttribute& attribute : element.attributes) {
        if (element.name == "text" && attribute.name == "align") {
            config_.rightToLeft_ = attribute.value == "right2left";
        } else if (element.name == "template" && attribute.name == "name") {
            // The template's later attributes come before any part: unread.
            place_ = Place::Template;
            names_ = attribute.value;
            chain_.reset();
            last_ = nullptr;
            return;
        }
    }
}

// A part element is linked to the end of the chain and becomes last_; a prefix or suffix adds to
// that last part instead of making one. A command, its prefix and a distance thus give two parts,
// with the prefix in the command.
void VoiceConfig::Reader::startInTemplate(const XmlStart& element) {
    element_ = element.name;
    if (const uint8_t kind = partKind(element.name)) {
        auto part = std::make_unique<InstructionPart>(kind);
        // Taken before the move, which leaves part null.
        InstructionPart* added = part.get();
        if (last_) {
            last_->next = std::move(part);
        } else {
            chain_ = std::move(part);
        }
        last_ = added;
    }
    // A prefix or suffix ahead of the first part has nothing to belong to and is dropped.
    if (!last_) return;
    const bool prefix = element_ == "prefix";
    const bool suffix = element_ == "suffix";
    // The element decides the field: pauseAfter on a prefix sets prefixPause, on a suffix
    // suffixPause, and on another element the pauseAfter of the last part.
    for (const XmlAttribute& attribute : element.attributes) {
        if ((prefix || suffix) && attribute.name == "name") {
            (prefix ? last_->prefix : last_->suffix) = cutValue(attribute.value);
        } else if (attribute.name == "pauseAfter") {
            (prefix   ? last_->prefixPause
             : suffix ? last_->suffixPause
                      : last_->pauseAfter) = pauseValue(attribute.value);
        } else if (attribute.name == "pauseAfterDistance") {
            last_->distancePause = pauseValue(attribute.value);
        }
    }
}

bool VoiceConfig::Reader::endTemplate() {
    if (!chain_) return false;
    config_.addSet(names_, std::move(chain_));
    place_ = Place::Root;
    return true;
}

// Clears what the element before it left, so that an attribute missing here is not filled from a
// sibling. Elements deeper than 3 clear as well but read no attributes, so a unit that holds a
// child element has no name left at its end and is not entered.
void VoiceConfig::Reader::startInSection(const XmlStart& element) {
    element_ = element.name;
    name_.clear();
    code_.clear();
    tts_.clear();
    distancePrefix_.clear();
    if (element.depth != 3) return;
    for (const XmlAttribute& attribute : element.attributes) {
        promptAttribute(attribute);
    }
    enterPrompt();
}

// The prompt's name, code, text and distance prefix.
void VoiceConfig::Reader::promptAttribute(const XmlAttribute& attribute) {
    if (attribute.name == "name") {
        name_ = cutValue(attribute.value);
    } else if (attribute.name == "code") {
        code_ = cutValue(attribute.value);
    } else if (attribute.name == "tts") {
        tts_ = cutValue(attribute.value);
    } else if (attribute.name == "distance_prefix") {
        distancePrefix_ = attribute.value;
    }
}

// A prompt is entered once its attributes are read, when it has a name and
// a code (and for a synthesized voice its text); a recorded voice's prompt
// keeps the number of its text too where the configuration gives one.
void VoiceConfig::Reader::enterPrompt() {
    const bool synthesized = config_.synthesized_;
    const bool complete = !name_.empty() && !code_.empty() && (!synthesized || !tts_.empty());
    if (complete) {
        // A text of "12" gives the indexes 12 and 12 for a synthesized voice, but -1 and 12 for a
        // recorded one.
        const int32_t text = tts_.empty() ? -1 : std::atoi(tts_.c_str());
        config_.prompts_.insert(name_, Prompt{code_, synthesized ? text : -1, text});
    }
}

void VoiceConfig::Reader::endInSection(int depth) {
    if (depth == 2) {
        place_ = Place::Root;
        return;
    }
    // A unit that also carries a code was already entered as a prompt when it started; this adds
    // it to the unit table.
    if (depth == 3 && element_ == "unit" && !name_.empty()) {
        config_.units_.insert(name_, distancePrefix_ == "yes" ? 0u : 1u);
    }
    element_.clear();
}

VoiceConfig::VoiceConfig() : prompts_(kPromptTableSize), templates_(kTemplateTableSize), units_(kUnitTableSize) {}

// Pointers from prompt(), set() and unit() lead into these tables, so none may be kept across a
// clear or a new parse.
void VoiceConfig::clear() {
    prompts_.clear();
    templates_.clear();
    units_.clear();
    rightToLeft_ = false;
}

// find() gives the address of the owning pointer in the table; the caller only borrows the chain
// behind it.
InstructionPart* VoiceConfig::set(std::string_view name) {
    std::unique_ptr<InstructionPart>* chain = templates_.find(name);
    return chain ? chain->get() : nullptr;
}

void VoiceConfig::parse(std::string_view text, bool synthesized) {
    clear();
    synthesized_ = synthesized;
    XmlStringSource source(text.data(), text.size());
    XmlWalker walker(source);
    Reader reader(*this);
    walker.walk(reader);
}

void VoiceConfig::addSet(const std::string& names, std::unique_ptr<InstructionPart> chain) {
    std::vector<std::string> list;
    size_t start = 0;
    for (;;) {
        const size_t colon = names.find(':', start);
        // The last name has no colon after it and takes the rest of the string: "a:b" gives "a"
        // and "b", a text without a colon gives itself.
        list.push_back(names.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // A name already in the table keeps its chain, so of two templates with the same name the
        // earlier one wins. If that happens to the last name, the parsed chain is not moved and is
        // freed on return.
        if (templates_.find(list[i])) continue;
        // Each name owns its chain: the last takes the parsed one.
        templates_.insert(list[i], i + 1 < list.size() ? chain->copyChain() : std::move(chain));
    }
}

}  // namespace korvel

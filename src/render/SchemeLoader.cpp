/*
 * Applies a map template to a scheme while the XML is being walked. The file is read whole into a
 * string, the option list is emptied, and a small state machine then follows the root, its colour
 * elements and its option elements. Colours go straight into the scheme as each element closes, so
 * a template that fails halfway leaves the earlier ones in place. Nothing here resets the colours
 * first; a caller that wants the built-in ones underneath must do so itself.
 */
#include "render/SchemeLoader.h"

#include "core/io/File.h"
#include "core/io/XmlWalker.h"
#include "render/LodTable.h"
#include "render/MapScheme.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace korvel {
namespace {

constexpr size_t kStyleNameCapacity = 64;

// Needs the "#" as the very first character and leaves the value untouched on failure. "#F2935D"
// gives 0x00F2935D, whose zero alpha byte setColour later makes opaque.
bool parseHex(const char* text, uint32_t& value) {
    unsigned int v = 0;
    if (std::sscanf(text, "#%x", &v) != 1) return false;
    value = v;
    return true;
}

// Reads the leading number and ignores what follows it, so "15px" gives 15. On failure the value
// is untouched.
bool parseUnsigned(const char* text, uint32_t& value) {
    unsigned int v = 0;
    if (std::sscanf(text, "%u", &v) != 1) return false;
    value = v;
    return true;
}

// Reads the colours and appearance options of the root "KVScheme".
class SchemeVisitor : public XmlVisitor {
public:
    explicit SchemeVisitor(MapScheme& scheme) : scheme_(scheme) {}

    bool rootClosed() const { return rootClosed_; }

    bool startElement(const XmlStart& element) override {
        // The state must change before the attributes are read, since it decides how they are
        // taken. An unknown element leaves the state as it is, so inside a colour or options
        // element its attributes count as those of the enclosing one.
        if (state_ == State::BeforeRoot && element.name == "KVScheme")
            state_ = State::InRoot;
        else if (state_ == State::InRoot && element.name == "color")
            state_ = State::InColour;
        else if (state_ == State::InRoot && element.name == "AppearanceOptions")
            state_ = State::InOptions;
        for (const XmlAttribute& attribute : element.attributes) {
            readAttribute(attribute.name.c_str(), attribute.value.c_str());
        }
        return true;
    }

    bool endElement(std::string_view name, int) override {
        if (state_ == State::InColour && name == "color") {
            // Stored only at the end tag, once all attributes are in. The result is ignored, so
            // unknown style names are skipped without failing the load.
            scheme_.setColour(style_, fill_, border_);
            state_ = State::InRoot;
        } else if (state_ == State::InRoot && name == "KVScheme") {
            // Reached only from InRoot: a colour or options element still open at this point keeps
            // the root from counting as closed.
            rootClosed_ = true;
            return false;
        } else if (state_ == State::InOptions && name == "AppearanceOptions") {
            state_ = State::InRoot;
        }
        return true;
    }

private:
    enum class State { BeforeRoot, InRoot, InColour, InOptions };

    void readAttribute(const char* name, const char* value) {
        uint32_t v = 0;
        if (state_ == State::InColour) {
            if (std::strcmp(name, "border") == 0) {
                if (parseHex(value, v)) border_ = v;
            } else if (parseHex(value, v)) {
                // The attribute's name is the style and its value the fill. This clears the
                // border, so "border" has to follow it: Frc0="#F2935D" border="#BF6219" keeps both
                // colours. With several styles in one element the last one wins.
                fill_ = v;
                border_ = 0;
                style_.assign(name, strnlen(name, kStyleNameCapacity - 1));
            }
        } else if (state_ == State::InOptions && parseUnsigned(value, v)) {
            scheme_.options.push_back({name, v});
        }
    }

    MapScheme& scheme_;
    State state_ = State::BeforeRoot;
    bool rootClosed_ = false;
    // Carried across "color" elements, as the format has always done.
    std::string style_;
    uint32_t fill_ = 0, border_ = 0;
};

}  // namespace

bool SchemeLoader::loadText(MapScheme& scheme, const std::string& text) {
    clearOptions(scheme);
    if (text.size() <= kMinimumSize) return false;
    XmlStringSource source(text.data(), text.size());
    XmlWalker walker(source);
    SchemeVisitor visitor(scheme);
    walker.walk(visitor);
    return visitor.rootClosed();
}

bool SchemeLoader::load(MapScheme& scheme, const std::string& path) {
    File file;
    std::string text;
    if (file.open(path)) {
        const uint64_t size = file.size();
        // Accepts 51 bytes up to just under 64 MiB. Any other size, a failed open or a short read
        // ends with an empty text, which loadText rejects after clearing the options.
        if (size > kMinimumSize && size < (64u << 20)) {
            text.resize(size);
            if (file.read(text.data(), size) != static_cast<int64_t>(size)) text.clear();
        }
    }
    return loadText(scheme, text);
}

void SchemeLoader::clearOptions(MapScheme& scheme) {
    scheme.options.clear();
    // Clearing keeps the capacity, so a list that grew past 10 is shrunk and reserved anew to give
    // the extra memory back.
    if (scheme.options.capacity() > MapScheme::kInitialOptionCapacity) {
        scheme.options.shrink_to_fit();
        scheme.options.reserve(MapScheme::kInitialOptionCapacity);
    }
}

void SchemeLoader::readAppearanceOptions(const MapScheme& scheme, LodTable* table) {
    if (!table) return;
    // Defaults come first so that an option absent from this template does not keep the value of
    // an earlier one. With only "map" set to 12 the widths become 12, 20 and 10.
    table->mapWidth = 15;
    table->navigationWidth = 20;
    table->imageryWidth = 10;
    for (const AppearanceOption& option : scheme.options) {
        if (option.name == "map")
            table->mapWidth = option.value;
        else if (option.name == "navigation")
            table->navigationWidth = option.value;
        else if (option.name == "imagery")
            table->imageryWidth = option.value;
    }
}

}  // namespace korvel

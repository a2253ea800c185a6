#include "render/SchemeLoader.h"

#include "core/io/File.h"
#include "core/io/XmlTokenizer.h"
#include "render/LodTable.h"
#include "render/MapScheme.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace korvel {
namespace {

constexpr size_t kStyleNameCapacity = 64;

bool parseHex(const char* text, uint32_t& value) {
    unsigned int v = 0;
    if (std::sscanf(text, "#%x", &v) != 1) return false;
    value = v;
    return true;
}

bool parseUnsigned(const char* text, uint32_t& value) {
    unsigned int v = 0;
    if (std::sscanf(text, "%u", &v) != 1) return false;
    value = v;
    return true;
}

enum class State { BeforeRoot, InRoot, InColour, InOptions };

// Walks the tokens; true when the root element closed.
bool parse(MapScheme& scheme, XmlTokenizer& xml) {
    State state = State::BeforeRoot;
    // Carried across "color" elements, as the format has always done.
    std::string style;
    uint32_t fill = 0, border = 0;
    while (true) {
        const XmlToken token = xml.nextToken();
        switch (token) {
            case XmlToken::StartTag: {
                const char* tag = xml.tagName();
                if (state == State::BeforeRoot && std::strcmp(tag, "KVScheme") == 0)
                    state = State::InRoot;
                else if (state == State::InRoot && std::strcmp(tag, "color") == 0)
                    state = State::InColour;
                else if (state == State::InRoot && std::strcmp(tag, "AppearanceOptions") == 0)
                    state = State::InOptions;
                break;
            }
            case XmlToken::Attribute: {
                const char* name = xml.attributeName();
                const char* value = xml.text();
                uint32_t v = 0;
                if (state == State::InColour) {
                    if (std::strcmp(name, "border") == 0) {
                        if (parseHex(value, v)) border = v;
                    } else if (parseHex(value, v)) {
                        fill = v;
                        border = 0;
                        style.assign(name, strnlen(name, kStyleNameCapacity - 1));
                    }
                } else if (state == State::InOptions && parseUnsigned(value, v)) {
                    scheme.options.push_back({name, v});
                }
                break;
            }
            case XmlToken::EndTag: {
                const char* tag = xml.tagName();
                if (state == State::InColour && std::strcmp(tag, "color") == 0) {
                    scheme.setColour(style, fill, border);
                    state = State::InRoot;
                } else if (state == State::InRoot && std::strcmp(tag, "KVScheme") == 0) {
                    return true;
                } else if (state == State::InOptions && std::strcmp(tag, "AppearanceOptions") == 0) {
                    state = State::InRoot;
                }
                break;
            }
            case XmlToken::Text:
            case XmlToken::Whitespace:
            case XmlToken::Chunk:
            case XmlToken::CommentStart:
            case XmlToken::CommentEnd:
            case XmlToken::CdataStart:
            case XmlToken::CdataEnd:
            case XmlToken::EntityDeclStart:
            case XmlToken::EntityDeclEnd:
                break;
            default:
                return false;
        }
    }
}

}  // namespace

bool SchemeLoader::loadText(MapScheme& scheme, const std::string& text) {
    clearOptions(scheme);
    if (text.size() <= kMinimumSize) return false;
    XmlStringSource source(text.data(), text.size());
    XmlTokenizer xml(&source);
    return parse(scheme, xml);
}

bool SchemeLoader::load(MapScheme& scheme, const std::string& path) {
    File file;
    std::string text;
    if (file.open(path)) {
        const uint64_t size = file.size();
        if (size > kMinimumSize && size < (64u << 20)) {
            text.resize(size);
            if (file.read(text.data(), size) != static_cast<int64_t>(size)) text.clear();
        }
    }
    return loadText(scheme, text);
}

void SchemeLoader::clearOptions(MapScheme& scheme) {
    scheme.options.clear();
    if (scheme.options.capacity() > MapScheme::kInitialOptionCapacity) {
        scheme.options.shrink_to_fit();
        scheme.options.reserve(MapScheme::kInitialOptionCapacity);
    }
}

void SchemeLoader::readAppearanceOptions(const MapScheme& scheme, LodTable* table) {
    if (!table) return;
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

/*
 * Reads an XML document into a tree of dictionaries, arrays and strings, stored by entry name.
 * loadFile reads the file into memory and hands it to parse, which runs a Parser as the visitor of
 * an XmlWalker. The parser keeps a stack of open containers; a finished value goes into the
 * container above it, or into the tree's entries when none is open. Each parse adds to the entries
 * already there, so free must come first when the old ones are not wanted.
 */
#include "core/config/ConfigTree.h"

#include <cstring>

#include "core/io/File.h"
#include "core/io/XmlWalker.h"

namespace korvel {

namespace {

constexpr uint64_t kDictMinimum = 11;  // 53 buckets
// Applies to CDATA only; the text of "key" and "string" elements is not cut.
constexpr size_t kCdataLimit = 259;
// Deeper nesting is refused: values are freed recursively.
constexpr size_t kMaxDepth = 64;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// One open "dict" or "array" with the key waiting for its value.
struct Frame {
    ConfigValue container;
    std::string pendingKey;
    // Decides whether pendingKey counts: a nested container uses the key up, while a string leaves
    // it set.
    bool hasKey = false;
};

// The state of one walk over the document.
class Parser : public XmlVisitor {
public:
    Parser(ConfigDict& entries, std::string& error) : entries_(entries), error_(error) {}

    bool run(XmlCharSource& source);

    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;
    bool text(std::string_view text, XmlText kind) override;

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool startTag(const std::string& name);
    bool attribute(const std::string& name, const std::string& value);
    bool endTag(const std::string& name);
    bool word(const std::string& text);
    bool addString(std::string text, bool fromCdata);
    // Also drops containers that are still open, so an entry that ends early stores nothing from
    // them.
    void closeEntry() {
        inEntry_ = false;
        frames_.clear();
    }

    ConfigDict& entries_;
    std::string& error_;
    bool inEntry_ = false;
    std::string entryName_;
    std::string element_;  // the element last opened
    std::vector<Frame> frames_;
    // Text of an open "key" or "string" element, collected up to its end tag.
    bool collecting_ = false;
    std::string collected_;
};

bool Parser::run(XmlCharSource& source) {
    XmlWalker walker(source);
    switch (walker.walk(*this)) {
        case XmlWalker::Outcome::Finished:
            return true;
        case XmlWalker::Outcome::Malformed:
            return fail("malformed XML");
        // A visitor method returned false, and fail has already set the message, so it must not be
        // overwritten here.
        case XmlWalker::Outcome::Stopped:
            break;
    }
    return false;
}

bool Parser::startElement(const XmlStart& element) {
    // The tag goes first because attribute relies on element_ naming the element that owns it.
    if (!startTag(std::string(element.name))) {
        return false;
    }
    for (const XmlAttribute& each : element.attributes) {
        if (!attribute(each.name, each.value)) {
            return false;
        }
    }
    return true;
}

bool Parser::endElement(std::string_view name, int) {
    return endTag(std::string(name));
}

// Comments and entity declarations carry nothing.
bool Parser::text(std::string_view text, XmlText kind) {
    switch (kind) {
        case XmlText::Word:
            return word(std::string(text));
        case XmlText::Blank:
            // Blanks inside a text are kept, so "My Maps" stays two words; trimmed later removes
            // only those at the ends.
            if (collecting_) {
                collected_ += text;
            }
            return true;
        case XmlText::CharacterData:
            if (!inEntry_) {
                return fail("CDATA outside an entry");
            }
            // CDATA is a complete value by itself: it is neither trimmed nor joined with the
            // collected text.
            return addString(std::string(text.substr(0, kCdataLimit)), true);
        case XmlText::Comment:
        case XmlText::EntityDeclaration:
            return true;
    }
    return true;
}

bool Parser::startTag(const std::string& name) {
    element_ = name;
    if (!inEntry_) {
        // Outside an entry only these wrapper elements may open. A second value in one "config"
        // fails here too, since the first one has closed the entry.
        if (name != "KVConfig" && name != "?xml" && name != "config") {
            return fail("element <" + name + "> outside an entry");
        }
        return true;
    }
    if (name == "dict" || name == "array") {
        // With 64 containers open, the 65th is refused.
        if (frames_.size() == kMaxDepth) {
            return fail("containers nested too deeply in entry \"" + entryName_ + "\"");
        }
        frames_.push_back(Frame{name == "dict" ? ConfigValue::makeDict() : ConfigValue::makeArray(), {}, false});
    } else if (name == "key" || name == "string") {
        collecting_ = true;
        collected_.clear();
    }
    return true;
}

// The attribute's name is not looked at: the first attribute of "config" opens the entry and its
// value names it. Further attributes then arrive inside the entry and are ignored. A "config"
// without attributes opens no entry, so content in it is an error.
bool Parser::attribute(const std::string&, const std::string& value) {
    if (inEntry_) {
        return true;
    }
    if (element_ == "KVConfig" || element_ == "?xml") {
        return true;
    }
    if (element_ != "config") {
        return fail("attribute of <" + element_ + "> outside an entry");
    }
    if (value.empty()) {
        return fail("entry without a name");
    }
    entryName_ = value;
    inEntry_ = true;
    return true;
}

// Text of an element other than "key" and "string" is ignored inside an
// entry and an error outside one.
bool Parser::word(const std::string& text) {
    if (!inEntry_) {
        return fail("text outside an entry");
    }
    if (collecting_) {
        collected_ += text;
    }
    return true;
}

bool Parser::endTag(const std::string& name) {
    // This is also the usual way past "</config>", because a stored value has already closed its
    // entry.
    if (!inEntry_) {
        return true;
    }
    if (collecting_ && (name == "key" || name == "string")) {
        collecting_ = false;
        const std::string value = trimmed(collected_);
        // An empty string stores nothing, so its key is later reported as missing and not as an
        // empty text. An empty key leaves the previous pending key unchanged.
        if (value.empty()) {
            return true;
        }
        if (name == "string") {
            return addString(value, false);
        }
        if (frames_.empty() || !frames_.back().container.isDict()) {
            return fail("key \"" + value + "\" outside a dictionary");
        }
        frames_.back().pendingKey = value;
        frames_.back().hasKey = true;
        return true;
    }
    if (name == "config") {
        closeEntry();
        return true;
    }
    if (name != "dict" && name != "array") {
        return true;
    }
    if (frames_.empty()) {
        return fail("</" + name + "> without an open container");
    }
    // The container is moved out before pop_back destroys its frame, and only then does the
    // enclosing frame become the last one.
    ConfigValue container = std::move(frames_.back().container);
    frames_.pop_back();
    if (frames_.empty()) {
        // The outermost container is the entry's whole value. Unlike a plain string, it is
        // inserted even when the name is already present.
        entries_.insert(entryName_, std::move(container));
        closeEntry();
        return true;
    }
    Frame& parent = frames_.back();
    if (parent.container.isArray()) {
        parent.container.array->push_back(std::move(container));
        return true;
    }
    if (!parent.hasKey) {
        return fail("value without a key in entry \"" + entryName_ + "\"");
    }
    parent.container.dict->insert(parent.pendingKey, std::move(container));
    // The next value in this dictionary needs a key of its own.
    parent.hasKey = false;
    return true;
}

// A string value: in a dictionary under the pending key (the first of two
// equal keys is kept, except for CDATA), in an array appended, and with no
// container open the value of the entry, which then closes.
bool Parser::addString(std::string text, bool fromCdata) {
    if (frames_.empty()) {
        if (fromCdata || !entries_.contains(entryName_)) {
            entries_.insert(entryName_, ConfigValue::makeString(std::move(text)));
        }
        closeEntry();
        return true;
    }
    Frame& top = frames_.back();
    if (top.container.isArray()) {
        top.container.array->push_back(ConfigValue::makeString(std::move(text)));
        return true;
    }
    if (!top.hasKey) {
        return fail("string without a key in entry \"" + entryName_ + "\"");
    }
    // The key stays pending on purpose of the text around CDATA: in
    // "<string>a<![CDATA[b]]></string>" the dictionary gets "b" first, and the "a" arriving at the
    // end tag finds the key present and is dropped without an error.
    if (fromCdata || !top.container.dict->contains(top.pendingKey)) {
        top.container.dict->insert(top.pendingKey, ConfigValue::makeString(std::move(text)));
    }
    return true;
}

}  // namespace

ConfigValue ConfigValue::makeDict() {
    ConfigValue value;
    // The type and the pointer must be set together, since isDict tests both.
    value.type = kDict;
    value.dict = std::make_unique<ConfigDict>(kDictMinimum);
    return value;
}

ConfigValue ConfigValue::makeArray() {
    ConfigValue value;
    value.type = kArray;
    value.array = std::make_unique<ConfigArray>();
    return value;
}

ConfigValue ConfigValue::makeString(std::string text) {
    ConfigValue value;
    value.type = kString;
    value.text = std::move(text);
    return value;
}

const ConfigValue* ConfigValue::get(std::string_view key) const {
    return isDict() ? dict->findValue(key) : nullptr;
}

const std::string* ConfigValue::getString(std::string_view key) const {
    const ConfigValue* value = get(key);
    return value != nullptr && value->isString() ? &value->text : nullptr;
}

ConfigTree::ConfigTree() : entries_(std::make_unique<ConfigDict>(kDictMinimum)) {}

ConfigTree::~ConfigTree() = default;

// The table itself remains and can be parsed into again, but pointers obtained from find or get
// are no longer valid.
void ConfigTree::free() {
    entries_->reset();
}

// The pointer leads into a node owned by the tree. It survives later insertions, because a growing
// table relinks its nodes without moving them.
const ConfigValue* ConfigTree::find(std::string_view name) const {
    return entries_->findValue(name);
}

bool ConfigTree::parse(XmlCharSource& source) {
    lastError_.clear();
    Parser parser(*entries_, lastError_);
    return parser.run(source);
}

bool ConfigTree::loadFile(std::string_view path) {
    File file;
    if (path.empty() || !file.open(path)) {
        lastError_ = "cannot open the configuration";
        return false;
    }
    const uint64_t size = file.size();
    // Checked before the buffer is allocated, so the file's size cannot ask for more than the
    // limit.
    if (size > kMaxFileSize) {
        lastError_ = "configuration file too large";
        return false;
    }
    std::string text(size, '\0');
    // A short read counts as a failure, and the entries already in the tree stay as they were.
    if (file.read(text.data(), size) != static_cast<int64_t>(size)) {
        lastError_ = "cannot read the configuration";
        return false;
    }
    // The document ends at its first zero byte.
    text.resize(std::strlen(text.c_str()));
    XmlStringSource source(text.data(), text.size());
    return parse(source);
}

}  // namespace korvel

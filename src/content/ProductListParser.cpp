/*
 * Reads a product list and hands each accepted entry to the context. Reader events pass through
 * ListedEntryReader, which fills the common attributes and returns the open entry for those
 * particular to products. At an entry's end tag finishEntry settles its local path and, for maps
 * and alert lists, builds a query address, then has the context check the entry and receive it.
 * Entries that fail a step are dropped, and reading goes on with the next one.
 */
#include "content/ProductListParser.h"

#include "content/AnswerReader.h"
#include "content/ListedEntryReader.h"
#include "content/ListedPath.h"
#include "core/io/XmlTokenizer.h"
#include "net/HttpClient.h"

namespace korvel {

namespace {

// The order matters: an element's position plus one is cast to UpdateKind, so "file" gives 1 and
// "alert" gives 4. A new name needs the matching enum value and a higher bound in the loop below.
const char* const kEntryElements[] = {"file", "voice", "map", "alert"};

int entryElement(const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        if (name == kEntryElements[i]) {
            return i + 1;
        }
    }
    return 0;
}

class ProductListReader : public AnswerHandler {
public:
    explicit ProductListReader(ProductListContext& context) : context_(context) {}

    void start(const std::string& name) {
        const int kind = entryElement(name);
        std::unique_ptr<UpdateEntry> entry;
        if (kind != 0) {
            entry = std::make_unique<UpdateEntry>();
            entry->kind = static_cast<UpdateKind>(kind);
        }
        // Tags that open no entry are passed on too: the reader needs them to count containers and
        // to notice that a child tag has become the current one.
        entries_.start(name, std::move(entry));
    }

    void attribute(const std::string& name, const std::string& value) {
        // Maps and alert lists are addressed by query, not by server path.
        const UpdateEntry* open = entries_.openEntry();
        // For these two kinds "srvpath" is not joined to the base address; it falls through to
        // readProductAttribute, which ignores it.
        const bool srvpathAddresses =
            open != nullptr && open->kind != UpdateKind::Map && open->kind != UpdateKind::AlertList;
        UpdateEntry* entry = entries_.attribute(name, value, srvpathAddresses);
        if (entry != nullptr) {
            readProductAttribute(*entry, name, value);
        }
    }

    void text(const std::string& value) { entries_.text(value); }

    void close(const std::string& name) {
        std::string listed;
        std::unique_ptr<UpdateEntry> entry = entries_.close(name, listed);
        if (entry) {
            finishEntry(std::move(entry), listed);
        }
    }

private:
    static void readProductAttribute(UpdateEntry& entry, const std::string& name, const std::string& value) {
        if (name == "product_id") {
            entry.productId = static_cast<uint32_t>(answerNumber(value, 0, UINT32_MAX));
        } else if (name == "product_name") {
            entry.productName = value;
        } else if (name == "country_code") {
            entry.countryCode = static_cast<uint16_t>(answerNumber(value, UpdateEntry::kNoCountry, UINT16_MAX));
        } else if (name == "record_count") {
            entry.recordCount = static_cast<uint32_t>(answerNumber(value, 0, UINT32_MAX));
        } else if (name == "creation_date") {
            entry.creationDate = static_cast<uint32_t>(answerNumber(value, 0, UINT32_MAX));
        } else if (name == "provider") {
            entry.provider = value;
        } else if (name == "region") {
            entry.region = value;
        } else if (name == "map") {
            entry.map = value;
        } else if (name == "date") {
            entry.date = value;
        }
    }

    // Placement runs before addressing, and either one failing drops the entry before the context
    // has checked or numbered it.
    void finishEntry(std::unique_ptr<UpdateEntry> entry, const std::string& listed) {
        bool kept = false;
        switch (entry->kind) {
            case UpdateKind::File:
                kept = entries_.addressFormed() && placeListed(*entry, listed);
                break;
            case UpdateKind::Voice:
                kept = placeListed(*entry, listed);
                break;
            case UpdateKind::AlertList:
                kept = placeListed(*entry, listed) && addressAlert(*entry);
                break;
            case UpdateKind::Map:
                kept = placeMap(*entry, listed) && addressMap(*entry);
                break;
        }
        if (!kept) {
            return;
        }
        // The check comes after placement, when the entry already has its local path and name.
        context_.checkEntry(*entry);
        if (entry->kind == UpdateKind::File) {
            entry->markVersionMarker();
        }
        // Only kept entries use up a number: if the second of three is dropped, the others get 0
        // and 1.
        entry->sequence = sequence_++;
        // The context may move the entry out of this reference; if it does not, the entry is
        // deleted when this method returns.
        context_.onRecord(entry);
    }

    bool placeListed(UpdateEntry& entry, const std::string& listed) {
        // An entry without text is dropped quietly, while a path that cannot be placed is reported
        // to the context.
        if (listed.empty()) {
            return false;
        }
        if (!placeListedEntry(entry, listed, context_.dataFolder())) {
            context_.onRefusedPath(listed);
            return false;
        }
        return true;
    }

    // "<map>_<provider>.map" in the folder of the installed copy, else in the
    // listed folder below the data folder.
    bool placeMap(UpdateEntry& entry, const std::string& listed) {
        if (entry.map.empty() || entry.provider.empty()) {
            return false;
        }
        const std::string fileName = safeBaseName(entry.map) + "_" + safeBaseName(entry.provider) + ".map";
        std::string root = context_.installedMapFolder(fileName);
        constexpr std::string_view kMaps = "/maps";
        while (!root.empty() && root.back() == '/') {
            root.pop_back();
        }
        // The listed path names the maps folder itself, so keeping it in root would resolve
        // "%r/maps" to "/card/maps/maps" and the comparison below would refuse it.
        if (root.size() >= kMaps.size() && root.compare(root.size() - kMaps.size(), kMaps.size(), kMaps) == 0) {
            root.resize(root.size() - kMaps.size());
        }
        // base only views root or the context's string, so root must not change from here on.
        const std::string_view base = root.empty() ? std::string_view(context_.dataFolder()) : std::string_view(root);
        std::optional<std::string> prefix = resolveListedPath(listed, base);
        // Lets "%r/maps" and "%r/maps/" compare equal to the expected folder, and makes the file
        // name below follow a slash.
        if (prefix && !prefix->empty() && prefix->back() != '/') {
            *prefix += '/';
        }
        // A map goes into the maps folder and nowhere else.
        if (!prefix || *prefix != resolveListedPath("%r/" + std::string(kindFolder(UpdateKind::Map)) + "/", base)) {
            context_.onRefusedPath(listed);
            return false;
        }
        entry.localPath = *prefix + fileName;
        entry.name = fileName;
        return true;
    }

    bool addressAlert(UpdateEntry& entry) const {
        if (entries_.baseAddress().empty()) {
            return false;
        }
        const RequestParameters& request = context_.requestParameters();
        // The values are escaped so that an "&" or a space in one cannot end it or start another
        // parameter; the country code is a number and needs none.
        entry.address = entries_.baseAddress() + "?appname=" + HttpClient::escape(request.appName) +
                        "&oem=" + HttpClient::escape(request.oemName) +
                        "&version=" + HttpClient::escape(request.version) +
                        "&country_code=" + std::to_string(entry.countryCode);
        return true;
    }

    bool addressMap(UpdateEntry& entry) const {
        // Map and provider are not tested here because placeMap, which runs first, has already
        // refused entries without them.
        if (entries_.baseAddress().empty() || entry.version.empty() || entry.region.empty() || entry.date.empty()) {
            return false;
        }
        entry.address = entries_.baseAddress() + "?version=" + HttpClient::escape(entry.version) +
                        "&provider=" + HttpClient::escape(entry.provider) +
                        "&region=" + HttpClient::escape(entry.region) + "&date=" + HttpClient::escape(entry.date) +
                        "&map=" + HttpClient::escape(entry.map);
        return true;
    }

    ProductListContext& context_;
    // A "baseurl" counts only inside one of these two elements; outside them the reader ignores
    // attributes altogether.
    ListedEntryReader entries_{"updates", "products"};
    uint32_t sequence_ = 0;
};

}  // namespace

// Entries are handed over while the text is being read, so a false answer does not take back those
// the context has already received.
bool parseProductList(std::string_view text, ProductListContext& context, const std::atomic<bool>* cancel) {
    XmlStringSource source(text.data(), text.size());
    ProductListReader list(context);
    return readAnswer(source, list, cancel) == AnswerOutcome::Complete;
}

}  // namespace korvel

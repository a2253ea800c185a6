// The answers of the update, store and voice services read into entries and
// records, and the answer buffer that cuts them out of the arriving text.
#include "content/ListedPath.h"
#include "content/ProductListParser.h"
#include "content/ResponseBuffer.h"
#include "content/StoreRecords.h"
#include "content/UpdateListParser.h"
#include "content/VoiceListParser.h"
#include "core/io/XmlTokenizer.h"
#include "core/text/Base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {
namespace {

// The lists carry their base addresses in Base64; a plain address gives no usable base, as the end
// of the voice test shows.
std::string encoded(const std::string& text) {
    return base64Encode(text.data(), text.size());
}

TEST(ListedPath, StaysInsideTheDataFolder) {
    // No path means the text is refused. %r has to open the text and be followed by a slash, which
    // "%rx/y" and "x%r/y" fail. Doubled slashes and "." parts drop out, an ending slash stays, and
    // the paths that climb above the data folder are refused.
    struct Case {
        const char* listed;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"%r/maps/LIE.map", "/card/Korvel/maps/LIE.map"},
        {"%r//voices/./x.zbi", "/card/Korvel/voices/x.zbi"},
        {"%r/maps/", "/card/Korvel/maps/"},
        {"maps/LIE.map", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"%r/../x", std::nullopt},
        {"%r/maps/../../x", std::nullopt},
        {"%rx/y", std::nullopt},
        {"x%r/y", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveListedPath(c.listed, "/card/Korvel/"), c.path) << c.listed;
    }
    // A slash becomes an underscore, and a name that starts with a dot gets one in front: "../etc"
    // turns into ".._etc" and then "_.._etc". An empty name becomes "_", so the result can still
    // name a file.
    EXPECT_EQ(safeBaseName("../etc"), "_.._etc");
    EXPECT_EQ(safeBaseName(".."), "_..");
    EXPECT_EQ(safeBaseName("LIE"), "LIE");
    EXPECT_EQ(safeBaseName(""), "_");
}

class ListCollector : public UpdateListSink {
public:
    void onListedFile(std::unique_ptr<UpdateEntry> entry) override { files.push_back(std::move(entry)); }
    void onListedFolder(std::unique_ptr<UpdateEntry> entry) override { folders.push_back(std::move(entry)); }
    void onRefusedPath(const std::string& listed) override { refused.push_back(listed); }

    std::vector<std::unique_ptr<UpdateEntry>> files;
    std::vector<std::unique_ptr<UpdateEntry>> folders;
    std::vector<std::string> refused;
};

UpdateListResult parseList(const std::string& xml, ListCollector& sink) {
    XmlStringSource source(xml.data(), xml.size());
    return parseUpdateList(source, "/card/Korvel", sink, nullptr);
}

TEST(UpdateListParser, ReadsFilesFoldersAndTheError) {
    const std::string xml = "<updates baseurl='" + encoded("http://host/files") +
                            "'>"
                            "<dir>%r/maps/</dir>"
                            "<file srvpath='/m/LIE.map' version='2.4' size='123' crc32='AB12' essential='true'"
                            " update_only='1'>%r/maps/LIE.map</file>"
                            "<file srvpath='/x' size='junk'>%r/../escape</file>"
                            "<error><![CDATA[Service closed]]></error></updates>";
    ListCollector sink;
    const UpdateListResult result = parseList(xml, sink);
    EXPECT_TRUE(result.hasError);
    EXPECT_EQ(result.errorText, "Service closed");
    // Two file elements arrive, but the one whose path leaves the data folder goes to
    // onRefusedPath() instead.
    ASSERT_EQ(sink.files.size(), 1u);
    const UpdateEntry& map = *sink.files[0];
    EXPECT_EQ(map.address, "http://host/files/m/LIE.map");
    EXPECT_EQ(map.localPath, "/card/Korvel/maps/LIE.map");
    EXPECT_EQ(map.name, "LIE.map");
    EXPECT_EQ(map.version, "2.4");
    EXPECT_EQ(map.size, 123u);
    EXPECT_EQ(map.checksum, "AB12");
    EXPECT_TRUE(map.essential);
    EXPECT_TRUE(map.updateOnly);
    ASSERT_EQ(sink.folders.size(), 1u);
    EXPECT_EQ(sink.folders[0]->localPath, "/card/Korvel/maps/");
    // The refused path is reported as it was listed, with its %r.
    EXPECT_EQ(sink.refused, std::vector<std::string>{"%r/../escape"});
}

TEST(UpdateListParser, AddressNeedsTheBaseFirst) {
    // The first file's srvpath comes before any base address: no address, and
    // as no address was formed yet its listed path is not taken either.
    const std::string xml = "<updates><file srvpath='/a'>%r/a</file><x baseurl='" + encoded("http://h") +
                            "'/><file srvpath='/b'>%r/b</file><file>%r/c</file></updates>";
    ListCollector sink;
    parseList(xml, sink);
    ASSERT_EQ(sink.files.size(), 2u);
    EXPECT_EQ(sink.files[0]->address, "http://h/b");
    // A file without srvpath has an empty address, not that of the file before it. Its path is
    // still taken, because an address was formed earlier in the document.
    EXPECT_EQ(sink.files[1]->address, "");
    EXPECT_EQ(sink.files[1]->localPath, "/card/Korvel/c");
}

TEST(UpdateListParser, BrokenDocumentIsReportedNotTrusted) {
    ListCollector sink;
    const UpdateListResult result = parseList("<updates baseurl='aA=='><file srvpath='/a'>%r/a</fi", sink);
    // The text breaks off inside a closing tag. Either outcome is accepted: the reader reports the
    // failure, or no file was handed over.
    EXPECT_TRUE(result.readerFailed || sink.files.empty());
}

class ProductCollector : public ProductListContext {
public:
    const std::string& dataFolder() const override { return folder; }
    const RequestParameters& requestParameters() const override { return request; }
    // Acts as if one map were already installed on a second card, under the name the parser has to
    // build from map and provider.
    std::string installedMapFolder(const std::string& fileName) override {
        asked.push_back(fileName);
        return fileName == "LIE_OSM.map" ? "/card2/Korvel/maps" : "";
    }
    // Declines setup.vn, so that the test below can see the parser ask for its download all the
    // same.
    void checkEntry(UpdateEntry& entry) override {
        entry.needsDownload = entry.localPath.find("setup.vn") == std::string::npos;
        entry.listed = entry.needsDownload;
    }
    bool onRecord(std::unique_ptr<UpdateEntry>& entry) override {
        entries.push_back(std::move(entry));
        return true;
    }
    void onRefusedPath(const std::string& listed) override { refused.push_back(listed); }

    std::string folder = "/card/Korvel";
    RequestParameters request{"PNA", "dev1", "Oem & Co", "Korvel", "10.1.15"};
    std::vector<std::string> asked;
    std::vector<std::unique_ptr<UpdateEntry>> entries;
    std::vector<std::string> refused;
};

TEST(ProductListParser, ReadsEveryKindWithAddressesAndPaths) {
    const std::string xml =
        "<products baseurl='" + encoded("http://up/get") +
        "'>"
        "<file srvpath='/s' product_id='7' product_name='Base'>%r/setup/setup.vn</file>"
        "<voice srvpath='/v/DE.zbi' size='99' crc32='1F' version='1.2' product_id='8'>%r/voices/VoxaDE.zbi</voice>"
        "<alert country_code='123' record_count='7' creation_date='55' product_id='9'>%r/alerts_db/alerts.123</alert>"
        "<map provider='OSM' region='EU' map='LIE' date='2026' version='2.4' size='10'>%r/maps/</map>"
        "<map provider='../../x' region='EU' map='a/b' date='1' version='1'>%r/maps/</map>"
        "<map provider='OSM' region='EU' map='LIE' date='2026'>%r/maps/</map>"
        "</products>";
    ProductCollector context;
    EXPECT_TRUE(parseProductList(xml, context, nullptr));
    // Six elements give five entries: the last map has no version and yields none.
    ASSERT_EQ(context.entries.size(), 5u);
    const UpdateEntry& setup = *context.entries[0];
    EXPECT_EQ(setup.kind, UpdateKind::File);
    EXPECT_TRUE(setup.needsDownload) << "the version marker is always fetched";
    EXPECT_EQ(setup.productName, "Base");
    EXPECT_EQ(context.entries[1]->address, "http://up/get/v/DE.zbi");
    EXPECT_EQ(context.entries[1]->sequence, 1u);
    const UpdateEntry& alert = *context.entries[2];
    // This alert has no srvpath; its address is the base with the request's values and the country
    // code as a query. "Oem & Co" must be escaped to "Oem%20%26%20Co", since a bare & would start
    // a new parameter.
    EXPECT_EQ(alert.address, "http://up/get?appname=Korvel&oem=Oem%20%26%20Co&version=10.1.15&country_code=123");
    EXPECT_EQ(alert.recordCount, 7u);
    EXPECT_EQ(alert.creationDate, 55u);
    const UpdateEntry& map = *context.entries[3];
    // The listing names only the folder; the file name is built from map, underscore and provider
    // as LIE_OSM.map. installedMapFolder() knows that name, so the path leads to the installed
    // map's folder and not into the data folder.
    EXPECT_EQ(map.localPath, "/card2/Korvel/maps/LIE_OSM.map");
    EXPECT_EQ(map.address, "http://up/get?version=2.4&provider=OSM&region=EU&date=2026&map=LIE");
    // Map and provider are cleaned one by one: "a/b" becomes "a_b" and "../../x" becomes
    // "_.._.._x". Joining them with an underscore puts two underscores in the middle.
    EXPECT_EQ(context.entries[4]->localPath, "/card/Korvel/maps/a_b__.._.._x.map") << "names stay in the folder";
}

TEST(ProductListParser, DownloadsGoOnlyIntoTheFolderOfTheirKind) {
    // Each listing names a place outside its kind's folder (or no plain
    // file in it); only the program's own files may be anywhere inside the
    // data folder.
    const char* const refused[] = {
        "<voice srvpath='/v'>%r/maps/EVIL.map</voice>",
        "<voice srvpath='/v'>%r/EVIL.zbi</voice>",
        "<voice srvpath='/v'>%r/voices/sub/EVIL.zbi</voice>",
        "<voice srvpath='/v'>%r/voices/</voice>",
        "<alert country_code='1'>%r/voices/alerts.1</alert>",
        "<map provider='OSM' region='EU' map='X' date='1' version='1'>%r/voices/</map>",
        "<map provider='OSM' region='EU' map='X' date='1' version='1'>%r/maps/sub/</map>",
    };
    for (const char* listing : refused) {
        // A new collector for each listing keeps the counts apart, as exactly one refusal and no
        // entry is expected of each.
        ProductCollector context;
        parseProductList("<products baseurl='" + encoded("http://up/get") + "'>" + listing + "</products>", context,
                         nullptr);
        EXPECT_TRUE(context.entries.empty()) << listing;
        EXPECT_EQ(context.refused.size(), 1u) << listing;
    }
    ProductCollector context;
    // The voice path has a doubled slash and a "." part, so it must be resolved before its folder
    // can be compared with the voices folder.
    parseProductList("<products baseurl='" + encoded("http://up/get") +
                         "'><file srvpath='/f'>%r/fonts/extra.ttf</file>"
                         "<voice srvpath='/v'>%r//voices/./VoxaIT.zbi</voice></products>",
                     context, nullptr);
    ASSERT_EQ(context.entries.size(), 2u);
    EXPECT_EQ(context.entries[0]->localPath, "/card/Korvel/fonts/extra.ttf");
    EXPECT_EQ(context.entries[1]->localPath, "/card/Korvel/voices/VoxaIT.zbi");
    EXPECT_EQ(context.entries[1]->name, "VoxaIT.zbi");
}

TEST(ProductListParser, FileTextBeforeAnyAddressIsIgnored) {
    ProductCollector context;
    parseProductList("<products><file>%r/a</file><x baseurl='" + encoded("http://b") +
                         "'/><file srvpath='/b'>%r/b</file></products>",
                     context, nullptr);
    // The same rule as in the update list: until a first address has been formed, the text of a
    // file element is not taken as a path.
    ASSERT_EQ(context.entries.size(), 1u);
    EXPECT_EQ(context.entries[0]->localPath, "/card/Korvel/b");
}

class RecordCollector : public StoreRecordSink {
public:
    // Moving the record out empties the caller's pointer, so the parser must not use the record
    // after this call.
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override {
        records.push_back(std::move(record));
        return true;
    }
    std::vector<std::unique_ptr<StoreCategory>> records;
};

TEST(StoreRecords, CategoriesProductsAndDetail) {
    // One sink serves all four documents, so the indexes below run across them: 0 to 2 come from
    // the first three, 3 from the last.
    RecordCollector sink;
    EXPECT_TRUE(parseStoreRecords("<category id='4' icon_id='i4'><![CDATA[Maps]]></category>", false, sink, nullptr));
    EXPECT_TRUE(
        parseStoreRecords("<product id='12' icon_id='p' channel='web'><x><![CDATA[Old]]></x><![CDATA[Alps]]></product>",
                          false, sink, nullptr));
    EXPECT_TRUE(
        parseStoreRecords("<product id='13'><product-name><![CDATA[Name]]></product-name>"
                          "<![CDATA[Long text]]></product>",
                          true, sink, nullptr));
    // A second start discards the first category; a plain-text name stays empty;
    // a product never closed never reaches the sink.
    parseStoreRecords("<category id='1'><category id='2'>plain</category><product id='9'>", false, sink, nullptr);
    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records[0]->kind, StoreCategory::kCategory);
    EXPECT_EQ(sink.records[0]->name, "Maps");
    EXPECT_EQ(sink.records[0]->iconId, "i4");
    // Records are kept as StoreCategory pointers; the cast holds because the second document
    // consists of a product element. The text of its nested x element does not end up in the name.
    const auto& alps = static_cast<const StoreProduct&>(*sink.records[1]);
    EXPECT_EQ(alps.name, "Alps");
    EXPECT_EQ(alps.channel, "web");
    // In detail reading the name comes from product-name and the product's own text is the
    // description; in the plain reading above, that text is the name.
    const auto& detail = static_cast<const StoreProduct&>(*sink.records[2]);
    EXPECT_EQ(detail.name, "Name");
    EXPECT_EQ(detail.description, "Long text");
    EXPECT_EQ(sink.records[3]->id, 2u);
    EXPECT_EQ(sink.records[3]->name, "");
}

class VoiceCollector : public VoiceListContext {
public:
    void checkEntry(UpdateEntry& entry) override { entry.needsDownload = true; }
    bool onRecord(std::unique_ptr<UpdateEntry>& entry) override {
        entries.push_back(std::move(entry));
        return true;
    }
    std::vector<std::unique_ptr<UpdateEntry>> entries;
};

TEST(VoiceListParser, AddressesHoldForTheVoicesThatFollow) {
    // One parser reads all the pieces in turn and keeps the addresses, the error text and the
    // language strings between calls. The order of the calls therefore matters: a voice gets the
    // base that was read last before it.
    VoiceListParser parser("/card/Korvel", "/prog");
    VoiceCollector context;
    parser.parse("<voices baseurl='" + encoded("http://v") + "' flagsurl='" + encoded("http://f/") + "'>", context,
                 nullptr);
    parser.parse(
        "<voice srvpath='/de.zbi' flag='de.png' name='Deutsch (Anna)' size='300' essential='1'>"
        "%r/voices/VoxaDE.zbi</voice>",
        context, nullptr);
    parser.parse("<voice srvpath='/x' flag='../../x'>%r/../x.zbi</voice>", context, nullptr);
    // A voice is a file of the voices folder, never of another folder.
    for (const char* elsewhere : {"%r/maps/EVIL.map", "%r/EVIL.zbi", "%r/voices/sub/x.zbi", "%r/voices/"}) {
        parser.parse("<voice srvpath='/x'>" + std::string(elsewhere) + "</voice>", context, nullptr);
    }
    parser.parse("<error><![CDATA[Sorry]]></error>", context, nullptr);
    parser.parse("<resources><![CDATA[AAAA]]><![CDATA[BBBB]]></resources>", context, nullptr);
    // Of the six voices so far only the first is kept. The others leave the data folder or do not
    // name a file directly inside the voices folder.
    ASSERT_EQ(context.entries.size(), 1u);
    const UpdateEntry& voice = *context.entries[0];
    EXPECT_EQ(voice.address, "http://v/de.zbi");
    EXPECT_EQ(voice.localPath, "/card/Korvel/voices/VoxaDE.zbi");
    // The %hu stays as plain text in both the address and the file name; the parser does not fill
    // it in. The flag file goes into the program folder, while the voice itself goes into the data
    // folder.
    EXPECT_EQ(voice.flagAddress, "http://f/%hu/de.png");
    EXPECT_EQ(voice.flagFile, "/prog/%hu_de.png");
    EXPECT_TRUE(voice.essential);
    EXPECT_EQ(parser.errorText(), "Sorry");
    EXPECT_EQ(parser.languageStrings(), "AAAABBBB");

    // A base written as a plain address gives the voices no address: none is kept.
    parser.parse("<voices baseurl='http://plain'>", context, nullptr);
    // The new base replaces the old one even though it cannot be used; otherwise this voice would
    // get an address from the earlier base and be kept.
    parser.parse("<voice srvpath='/de.zbi'>%r/voices/VoxaDE.zbi</voice>", context, nullptr);
    EXPECT_EQ(context.entries.size(), 1u);
}

TEST(ResponseBuffer, CutsElementsAcrossPiecesAndNoticesDroppedPieces) {
    ResponseBuffer buffer;
    buffer.setFilters({ResponseBuffer::filter("category", true), ResponseBuffer::filter("product", true)});
    const std::string answer = "<basket><product id='1'>a</product><category id='2'>b</category></basket>";
    // Seven bytes at a time: the second piece ends after "produ", in the middle of a tag name, so
    // the buffer has to join pieces to find an element. The last piece may be shorter, hence the
    // min.
    for (size_t at = 0; at < answer.size(); at += 7) {
        buffer.append(answer.data() + at, std::min<size_t>(7, answer.size() - at));
    }
    XmlElementText element;
    ASSERT_TRUE(buffer.takeNext(element));
    EXPECT_EQ(element.text, "<product id='1'>a</product>") << "in arrival order";
    ASSERT_TRUE(buffer.takeNext(element));
    EXPECT_EQ(element.text, "<category id='2'>b</category>");
    EXPECT_FALSE(buffer.takeNext(element));
    EXPECT_TRUE(buffer.wasWhole("</basket>")) << "the closing text arrived";

    buffer.begin("tag");
    EXPECT_FALSE(buffer.wasWhole("</basket>")) << "nothing handled, no closing text";
    buffer.markHandled();
    EXPECT_TRUE(buffer.wasWhole("</basket>"));
    // A piece of kCapacity bytes does not fit. append() reports that, and from then on even the
    // handled mark no longer makes the answer whole.
    const std::string huge(ResponseBuffer::kCapacity, 'x');
    EXPECT_FALSE(buffer.append(huge.data(), huge.size()));
    EXPECT_FALSE(buffer.wasWhole("</basket>")) << "a dropped piece makes the answer incomplete";
}

}  // namespace
}  // namespace korvel

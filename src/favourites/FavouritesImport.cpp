// Favourites files into the store: the exchange XML (the user's files, the
// files of earlier versions and the feeds' answers), CSV and KML. Every file
// is read in one transaction that holds the database's lock: a file that is
// refused, damaged or cancelled leaves the store as it was.
#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/io/DelimitedTextReader.h"
#include "core/io/XmlFileSource.h"
#include "core/io/XmlWalker.h"
#include "core/text/TextFold.h"
#include "core/text/TextUtil.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "favourites/ImportSupport.h"
#include "favourites/ScaleLevels.h"
#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "storage/SqlStatement.h"

namespace korvel {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Exchange XML

class FavouritesDB::XmlImport : private XmlVisitor {
public:
    // Store, table and job are borrowed and must outlive the import. A null table means that texts
    // are taken as they are, a null job that nobody watches or cancels. The counters and flags are
    // not reset, so one object reads one document.
    XmlImport(FavouritesDB& store, ImportMode mode, const CharTable* table, ProgressJob* job)
        : store_(store), mode_(mode), table_(table), job_(job) {}

    // Reads the whole document; true when the file was read whole and well
    // formed.
    bool run(XmlCharSource& source, int64_t size);
    // The document did not begin with the XML declaration followed by the KVFavorits element.
    bool structureError() const { return structureError_; }
    // A group, category or favourite the file gave could not be stored.
    bool storeFailed() const { return storeFailed_; }
    // Why reading stopped before the end ("line 4: latitude 95 is out of
    // range"); empty when it did not, or was cancelled.
    const std::string& refusal() const { return refusal_; }
    // The file was a traffic feed: its events replace the route finder's.
    bool trafficFeed() const { return trafficFeedMet_; }
    const std::vector<FeedTrafficEvent>& trafficEvents() const { return trafficEvents_; }

private:
    // The element whose attributes are being read; those of Other are ignored.
    enum class Element { Other, Group, Category, Favorit };

    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;
    bool text(std::string_view text, XmlText kind) override;
    // Whether the walk goes on after a part: not when the file was refused
    // or its end element read, nor when the job was cancelled.
    bool carryOn();

    void openElement(const char* tag);
    void closeElement(const char* tag);
    void attribute(const char* name, const char* value, int line);
    void beginCategory();
    void saveCategory(bool atFirstFavourite);
    void endFavourite();
    void keepTrafficEvent(const FavouriteRecord& record);
    // Stops the import when the database refused a row: nothing of the file
    // is kept then, and the conversion of old files can tell.
    void stored(bool done);
    std::string convert(const std::string& text) const { return table_ != nullptr ? textAsUtf8(text, *table_) : text; }

    FavouritesDB& store_;
    ImportMode mode_;
    const CharTable* table_;
    ProgressJob* job_;
    const XmlCharSource* source_ = nullptr;
    int64_t size_ = 0;

    // Counts opening elements, the "?xml" declaration included, because the check of the file's
    // beginning goes by position.
    int startCount_ = 0;
    bool structureError_ = false;
    bool storeFailed_ = false;
    // Set at the closing KVFavorits. It tells a walk that stopped because all was read from one
    // that was broken off.
    bool ended_ = false;
    Element current_ = Element::Other;
    bool inFavourite_ = false;
    int32_t trafficGroupId_ = 0;
    // Start and end, in seconds, for feed items that bring no times of their own; set in feed mode
    // alone.
    int64_t defaultStart_ = 0;
    int64_t defaultEnd_ = 0;
    // Holds for the current category, while trafficFeedMet_ stays set for the rest of the file
    // once one such category was seen.
    bool trafficFeed_ = false;
    bool trafficFeedMet_ = false;
    std::vector<FeedTrafficEvent> trafficEvents_;

    std::unique_ptr<GroupRecord> group_;
    std::unique_ptr<CategoryRecord> category_;
    // A category is stored late, at its first favourite or its closing tag, as its attributes
    // arrive after the element was opened.
    bool categorySaved_ = false;
    std::unique_ptr<FavouriteRecord> favourite_;
    bool home_ = false;
    std::string description_;
    std::string refusal_;
};

// Walks the document with this object as the visitor. The store is written to along the way, so
// the caller must hold a transaction and roll it back when this returns false.
bool FavouritesDB::XmlImport::run(XmlCharSource& source, int64_t size) {
    source_ = &source;
    size_ = size;
    trafficGroupId_ = store_.groupIdByName("traffic");
    if (mode_ == ImportMode::Feed) {
        // The lifetime is counted from the start of the import, so all items without times get the
        // same pair.
        DatabaseClock clock(store_.db_);
        clock.nowSeconds(defaultStart_);
        clock.nowSeconds(defaultEnd_, kFeedLifetime);
    }
    if (job_ != nullptr && job_->cancelled()) {
        return false;
    }
    XmlWalker walker(source);
    switch (walker.walk(*this)) {
        case XmlWalker::Outcome::Finished:
            if (structureError_) refusal_ = "the file holds no favourites";
            return !structureError_;
        case XmlWalker::Outcome::Malformed:
            refusal_ = onLine(walker.line(), "the XML is damaged");
            return false;
        case XmlWalker::Outcome::Stopped:
            break;
    }
    // A stop counts as success when the closing KVFavorits caused it. A refusal or a cancelled job
    // leaves refusal_ filled or ended_ false. What follows the root element is not read.
    return refusal_.empty() && ended_;
}

// Asked after each part the walker hands over; false ends the walk. The handlers return nothing
// themselves: they leave a reason in refusal_ or set a flag, which is seen here.
bool FavouritesDB::XmlImport::carryOn() {
    if (structureError_) {
        refusal_ = "the file holds no favourites";
        return false;
    }
    if (!refusal_.empty() || ended_) {
        return false;
    }
    reportProgress(job_, source_->position(), size_);
    return job_ == nullptr || !job_->cancelled();
}

bool FavouritesDB::XmlImport::startElement(const XmlStart& element) {
    // Comes before the attributes, as it creates the record they are written into and sets
    // current_.
    openElement(std::string(element.name).c_str());
    if (!carryOn()) {
        return false;
    }
    for (const XmlAttribute& each : element.attributes) {
        attribute(each.name.c_str(), each.value.c_str(), each.line);
        // Checked after each attribute, so that the first bad one ends the import and its message
        // is not replaced by a later one.
        if (!carryOn()) {
            return false;
        }
    }
    return true;
}

bool FavouritesDB::XmlImport::endElement(std::string_view name, int) {
    closeElement(std::string(name).c_str());
    return carryOn();
}

// A favourite's description may come in CDATA sections, joined.
bool FavouritesDB::XmlImport::text(std::string_view text, XmlText kind) {
    // Plain text between the tags is ignored. Sections are added up, "ab" and "cd" giving "abcd",
    // and the joined text is copied to the record each time, since no later step collects it.
    if (kind == XmlText::CharacterData) {
        description_ += text;
        if (favourite_ != nullptr) {
            favourite_->description = description_;
        }
    }
    return carryOn();
}

void FavouritesDB::XmlImport::openElement(const char* tag) {
    ++startCount_;
    // The declaration has to be the first element and KVFavorits the second; a file without a
    // declaration is refused even if the rest is sound.
    if (startCount_ == 1 && !namesMatch(tag, "?xml")) {
        structureError_ = true;
        return;
    }
    if (startCount_ == 2 && !namesMatch(tag, "KVFavorits")) {
        structureError_ = true;
        return;
    }
    // Set first, so that the attributes of an unknown element do not land in the record opened
    // before it.
    current_ = Element::Other;
    if (namesMatch(tag, "Group")) {
        group_ = std::make_unique<GroupRecord>();
        // A group a feed adds is a feed group: its items expire.
        group_->dynamic = mode_ == ImportMode::Feed;
        current_ = Element::Group;
    } else if (namesMatch(tag, "Category")) {
        beginCategory();
        current_ = Element::Category;
    } else if (namesMatch(tag, "Favorit")) {
        // The favourite needs its category's id, so the category is stored before the first
        // favourite is created. By now all its attributes have been read.
        if (category_ != nullptr && !categorySaved_) {
            saveCategory(true);
        }
        favourite_ = std::make_unique<FavouriteRecord>();
        // The id is 0 outside a category and also in a traffic feed, whose category is not stored;
        // endFavourite tells the two apart.
        favourite_->categoryId = category_ != nullptr ? category_->categoryId : 0;
        description_.clear();
        home_ = false;
        inFavourite_ = true;
        current_ = Element::Favorit;
    }
}

// Stores the group as well, since its attributes are complete once a category opens inside it. A
// missing or unnamed group becomes "user", and in user mode so does any other.
void FavouritesDB::XmlImport::beginCategory() {
    if (group_ == nullptr || group_->groupName.empty()) {
        group_ = std::make_unique<GroupRecord>();
        group_->groupName = "user";
    } else if (mode_ == ImportMode::User) {
        group_->groupName = "user";
    }
    store_.storeGroup(*group_);
    // Read back by name, because the category needs the id the group has in this store and not the
    // one in the file.
    group_->groupID = store_.groupIdByName(group_->groupName);
    // A traffic feed is known by its group's server id being the id of this store's "traffic"
    // group. The test against 0 keeps a group without an id from matching a store that has no such
    // group, where both would be 0.
    trafficFeed_ = mode_ == ImportMode::Feed && group_->groupServerId != 0 && group_->groupServerId == trafficGroupId_;
    trafficFeedMet_ = trafficFeedMet_ || trafficFeed_;
    category_ = std::make_unique<CategoryRecord>();
    category_->groupId = group_->groupID;
    categorySaved_ = false;
}

// The argument is true when a favourite caused the call and false at the closing tag. Names are
// matched with the default categories in the first case, so an empty category keeps its own name
// and id.
void FavouritesDB::XmlImport::saveCategory(bool atFirstFavourite) {
    CategoryRecord& category = *category_;
    if (atFirstFavourite && mode_ == ImportMode::User) {
        // The id is derived before the name is replaced on the next line, as both go by the name
        // in the file.
        category.categoryId = defaultCategoryId(category.name);
        category.name = defaultCategoryTitle(category.name);
    }
    category.name = convert(category.name);
    if (mode_ == ImportMode::User && category.maxScale == 0) {
        category.maxScale = 9;
    }
    // Traffic events go to the route finder and need no category row. The category still counts as
    // saved below, or each further favourite would try again.
    if (!trafficFeed_) {
        stored(store_.saveCategory(category, true, true));
        if (category.categoryId == 0) {
            category.categoryId = store_.categoryIdByName(category.title(), category.groupId);
        }
    }
    categorySaved_ = true;
}

// Writes one attribute into the record that openElement created. Unknown names are passed over; a
// bad coordinate is the one value here that refuses the file.
void FavouritesDB::XmlImport::attribute(const char* name, const char* value, int line) {
    const std::string_view text(value);
    if (current_ == Element::Group && group_ != nullptr) {
        if (namesMatch(name, "id")) {
            group_->groupServerId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "name")) {
            group_->groupName = mode_ == ImportMode::User ? importGroupName(text) : std::string(text);
            // Attributes come in the file's order, so the id is looked up as soon as the name is
            // known.
            group_->groupID = store_.groupIdByName(group_->groupName);
        } else if (namesMatch(name, "time_stamp")) {
            group_->timestamp = int32_t(leadingNumber(text));
        }
    } else if (current_ == Element::Category && category_ != nullptr) {
        if (namesMatch(name, "id")) {
            category_->categoryServerId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "name")) {
            category_->name = std::string(text);
        } else if (namesMatch(name, "min_scale")) {
            // The file gives scales as denominators, while the store keeps levels.
            category_->minScale = scaleLevelForDenominator(uint32_t(leadingNumber(text)));
        } else if (namesMatch(name, "max_scale")) {
            category_->maxScale = scaleLevelForDenominator(uint32_t(leadingNumber(text)));
        }
    } else if (current_ == Element::Favorit && favourite_ != nullptr) {
        FavouriteRecord& r = *favourite_;
        double number = 0;
        if (namesMatch(name, "id")) {
            r.itemServerId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "name")) {
            r.name = std::string(text);
        } else if (namesMatch(name, "lat") || namesMatch(name, "lon")) {
            const bool latitude = namesMatch(name, "lat");
            const bool isNumber = parseDecimal(text, number);
            // An empty answer means that the coordinate is good. A fault leaves through refusal_,
            // and carryOn stops the walk before the favourite's closing tag, so the half-filled
            // record is not stored.
            if (std::string fault = coordinateFault(latitude ? "latitude" : "longitude", text, isNumber, number);
                !fault.empty()) {
                refusal_ = onLine(line, fault);
                return;
            }
            (latitude ? r.y : r.x) = degreesToUnitsD(number);
        } else if (namesMatch(name, "date_start") || namesMatch(name, "date_end")) {
            int64_t seconds = 0;
            // A negative count is raised to 0, as the cast to uint32_t would turn -1 into
            // 4294967295. In feed mode endFavourite takes 0 as no time given and fills in the
            // default.
            DatabaseClock(store_.db_).isoToSeconds(std::string(text), seconds);
            (namesMatch(name, "date_start") ? r.timeStart : r.timeEnd) = uint32_t(std::max<int64_t>(0, seconds));
        } else if (namesMatch(name, "image")) {
            r.iconName = std::string(text);
        } else if (namesMatch(name, "heading")) {
            // Text that is no number, zero and negative values all give 0; a fraction is cut off,
            // so 271.9 becomes 271.
            r.heading = parseDecimal(text, number) && number > 0 ? int32_t(uint32_t(number)) : 0;
        } else if (namesMatch(name, "address")) {
            r.address = std::string(text);
        } else if (namesMatch(name, "phone")) {
            r.phone = std::string(text);
        } else if (namesMatch(name, "category")) {
            r.categoryText = std::string(text);
        } else if (namesMatch(name, "home")) {
            home_ = !text.empty() && leadingNumber(text) != 0;
        }
    }
}

void FavouritesDB::XmlImport::keepTrafficEvent(const FavouriteRecord& record) {
    unsigned kind = 0;
    // The kind comes out of the icon name, "traffic_7" giving 7. An event without it is dropped,
    // and the file goes on.
    if (std::sscanf(record.iconName.c_str(), "traffic_%u", &kind) != 1) {
        return;
    }
    FeedTrafficEvent event;
    event.id = uint32_t(record.itemServerId);
    event.kind = kind;
    event.x = record.x;
    event.y = record.y;
    event.title = record.name;
    event.description = record.description;
    event.startTime = record.timeStart;
    event.endTime = record.timeEnd;
    trafficEvents_.push_back(std::move(event));
}

// Decides where a finished favourite goes: to the route finder's list, to the store, or to the
// home position. Leaving early drops the record without an error, since closeElement discards it
// afterwards.
void FavouritesDB::XmlImport::endFavourite() {
    inFavourite_ = false;
    if (favourite_ == nullptr) {
        return;
    }
    FavouriteRecord& record = *favourite_;
    const int32_t serverId = record.itemServerId;
    record.favouriteId = 0;
    if (mode_ == ImportMode::Feed) {
        record.type = kFavouriteFeedItem;
        // Each time is filled in on its own, so an item with a start but no end keeps its start
        // and gets the default end.
        record.timeStart = record.timeStart != 0 ? record.timeStart : uint32_t(defaultStart_);
        record.timeEnd = record.timeEnd != 0 ? record.timeEnd : uint32_t(defaultEnd_);
        // Has to come before the test for a missing category: a traffic feed's category has no id,
        // and all its events would be dropped there.
        if (trafficFeed_) {
            keepTrafficEvent(record);
            return;
        }
    }
    if (record.categoryId == 0) {
        // A favourite outside any category: the user's goes to Personal, a
        // feed's has no place.
        if (mode_ == ImportMode::Feed) {
            return;
        }
        record.categoryId = kPersonal;
    }
    if (mode_ == ImportMode::Feed) {
        // A feed item without a name is passed over without refusing the file.
        if (!record.name.empty()) {
            stored(store_.addFavourite(record, serverId, false));
        }
        return;
    }
    record.name = convert(record.name);
    record.address = convert(record.address);
    // The search comes after the conversion, because the stored names are converted ones; an
    // unconverted name with an accent would not be found. A match hands addFavourite the id of the
    // row already there, so reading a file twice does not present the same place as a new one.
    const int32_t existing = store_.favouriteIdByNamePos(record.name, record.x, record.y, record.categoryId);
    if (existing > 0) {
        record.favouriteId = existing;
    }
    if (record.name.empty()) {
        return;
    }
    // The home goes to setHome alone and does not become a favourite as well.
    if (home_) {
        store_.setHome(record.x, record.y);
    } else {
        stored(store_.addFavourite(record, serverId, false));
    }
}

// Keeps the first failure. Filling refusal_ makes carryOn end the walk and run return false, upon
// which storeRead rolls everything back.
void FavouritesDB::XmlImport::stored(bool done) {
    if (!done && !storeFailed_) {
        storeFailed_ = true;
        refusal_ = "the favourites cannot be stored";
    }
}

void FavouritesDB::XmlImport::closeElement(const char* tag) {
    if (namesMatch(tag, "Favorit") && inFavourite_) {
        endFavourite();
        favourite_.reset();
    } else if (namesMatch(tag, "Category") && category_ != nullptr) {
        // A category without favourites was not stored yet, and this is its last chance.
        if (!categorySaved_) {
            saveCategory(false);
        }
        category_.reset();
    } else if (namesMatch(tag, "Group")) {
        // A category after the group's end therefore starts without a group and falls to "user".
        group_.reset();
    } else if (namesMatch(tag, "KVFavorits")) {
        ended_ = true;
    }
    current_ = Element::Other;
}

// Reading and committing are reported separately: read set with a false result means that the file
// was good but its commit failed, which readXml reports as NotStored. The transaction ends with
// this function, so the route finder's search in readXml runs without it.
bool FavouritesDB::storeRead(XmlImport& import, XmlCharSource& source, int64_t size, bool& read) {
    SqlTransaction transaction(db_);
    read = import.run(source, size);
    const bool committed = read && transaction.commit() == SQLITE_OK;
    if (!committed) {
        transaction.rollback();
    }
    return committed;
}

bool FavouritesDB::importXml(const std::string& path, ProgressJob* job, ImportMode mode, const CharTable* table) {
    return readXml(path, job, mode, table) == ImportOutcome::Stored;
}

// Stored means committed, Refused that the file was unreadable, bad or cancelled, and NotStored
// that the database did not take rows of a readable file. importFolder depends on the last two
// being kept apart.
FavouritesDB::ImportOutcome FavouritesDB::readXml(const std::string& path, ProgressJob* job, ImportMode mode,
                                                  const CharTable* table) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    XmlFileSource source(path);
    // An empty file is refused here as unreadable, before a transaction is opened.
    if (error || size == 0 || !source.isOpen()) {
        finishJob(job, messageText(kTextNotReadable));
        return ImportOutcome::Refused;
    }
    // The job is reset before reading, as finishJob marks its end and importFeedFile sets done
    // once more afterwards.
    if (job != nullptr) {
        job->done = false;
        job->progress = 0;
    }
    XmlImport import(*this, mode, table, job);
    bool read = false;
    const bool committed = storeRead(import, source, int64_t(size), read);
    if (mode == ImportMode::Feed && setup_.traffic != nullptr && committed) {
        // A traffic feed holds every event of its area: the new set replaces
        // the old one, or an event the feed sends again would be held twice.
        // Each event is looked for on the maps, with the database free for
        // the map's drawing: a quit (or a cancel) ends the search, and the
        // events stay as they were.
        if (import.trafficFeed()) {
            setup_.traffic->replaceTraffic(import.trafficEvents(),
                                           [job] { return job != nullptr && job->cancelled(); });
        } else {
            setup_.traffic->requestTrafficCheck();
        }
    }
    // After a rollback the store is unchanged and there is nothing to refresh.
    if (committed) {
        refreshVisibleCategories();
    }
    // The order matters: a cancel that comes after the commit still reports success, and a
    // cancelled read is not shown as a storage failure although its refusal is empty as well.
    finishJob(job, committed                            ? messageText(kTextImported)
                   : job != nullptr && job->cancelled() ? messageText(kTextCancelled)
                   : import.refusal().empty()           ? stoppedText("the favourites cannot be stored")
                                                        : stoppedText(import.refusal()));
    if (committed && !import.structureError()) {
        return ImportOutcome::Stored;
    }
    // A read that failed at its commit lost rows the file gave.
    return import.storeFailed() || (read && !committed) ? ImportOutcome::NotStored : ImportOutcome::Refused;
}

// The name in the file is ignored: user imports all go into the one group "user".
std::string FavouritesDB::importGroupName(std::string_view) {
    return "user";
}

// ---------------------------------------------------------------------------
// CSV

bool FavouritesDB::importCsv(ProgressJob& job) {
    const std::string& path = job.filePath;
    // The path must contain a folder; a bare file name is refused as unreadable. Both kinds of
    // slash count.
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        finishJob(&job, messageText(kTextNotReadable));
        return false;
    }
    std::string base = path.substr(separator + 1);
    // Cut at the first point, not the last: "/data/cafes.old.csv" gives "cafes". This becomes the
    // category's name.
    base = base.substr(0, base.find('.'));
    // Files of places come from spreadsheets and other programs: fields
    // separated by ';' or ',', with or without a closing separator.
    DelimitedTextReader reader(path, DelimitedTextReader::Layout::Separated);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!reader.isOpen() || error) {
        finishJob(&job, messageText(kTextNotReadable));
        return false;
    }
    // Opened before the category is created, so that a refused file does not leave an empty
    // category behind.
    SqlTransaction transaction(db_);
    job.setMessage(messageText(kTextImporting));
    CharTable table;
    loadCharTable("ISO-8859-1", table);

    CategoryRecord category;
    category.name = capitaliseFirst(textAsUtf8(base, table));
    category.groupId = groupIdByName("user");
    // An existing category of that name is used again; otherwise a new one is saved and its id
    // read back by name.
    if (!findCategoryByName(category.name, category.groupId, category.categoryId)) {
        saveCategory(category, true, false);
        category.categoryId = categoryIdByName(category.name, category.groupId);
    }
    // A refusal set here keeps the loop from running at all and goes straight to the rollback.
    std::string refusal = category.categoryId == 0 ? "the category cannot be stored" : "";
    // -1 means that the header has not named the column. The last three may stay that way; the
    // first three may not.
    int latitude = -1, longitude = -1, name = -1, description = -1, address = -1, phone = -1;
    bool header = true;
    std::vector<std::string> fields;
    // A filled refusal, a cancelled job or the end of the lines ends the loop. What happened is
    // sorted out below.
    while (refusal.empty() && !job.cancelled()) {
        fields.clear();
        if (!reader.readLine(fields)) {
            break;
        }
        // Cells are read without the blanks around them ("47.1, 9.5").
        for (std::string& field : fields) {
            field = std::string(blanksTrimmed(field));
        }
        // A blank line holds nothing that could be lost.
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& field) { return field.empty(); })) {
            continue;
        }
        if (header) {
            header = false;
            // Columns may stand in any order and unknown ones are ignored. For a header
            // "Name;Latitude;Longitude", name is 0, latitude 1 and longitude 2.
            for (int i = 0; i < int(fields.size()); ++i) {
                const std::string& column = fields[size_t(i)];
                int* slot = foldedEquals(column, "latitude")      ? &latitude
                            : foldedEquals(column, "longitude")   ? &longitude
                            : foldedEquals(column, "name")        ? &name
                            : foldedEquals(column, "description") ? &description
                            : foldedEquals(column, "address")     ? &address
                            : foldedEquals(column, "phone")       ? &phone
                                                                  : nullptr;
                // When a header names a column twice, the first one counts.
                if (slot != nullptr && *slot < 0) {
                    *slot = i;
                }
            }
            // The refusal ends the loop at its condition, after the continue below.
            if (latitude < 0 || longitude < 0 || name < 0) {
                refusal = onLine(reader.fileLine(), "the header names no latitude, longitude or name");
            }
            continue;
        }
        if (fields.size() < 3) {
            refusal = onLine(reader.fileLine(), "fewer than three fields");
            break;
        }
        // Gives null both for a column the header does not name and for one beyond the end of a
        // short line: column 5 does not exist in a line of four fields.
        auto cell = [&fields](int column) -> const std::string* {
            return column >= 0 && size_t(column) < fields.size() ? &fields[size_t(column)] : nullptr;
        };
        // A line that ends before the place's own columns cannot be stored,
        // and skipping it would lose it without a word.
        if (cell(latitude) == nullptr || cell(longitude) == nullptr || cell(name) == nullptr) {
            refusal = onLine(reader.fileLine(), "no latitude, longitude or name");
            break;
        }
        double degrees[2] = {};
        const int columns[2] = {latitude, longitude};
        // The loop stops at the first fault, or a good longitude would overwrite the refusal for a
        // bad latitude with an empty one.
        for (int axis = 0; axis < 2 && refusal.empty(); ++axis) {
            const std::string& text = *cell(columns[axis]);
            int used = 0;
            degrees[axis] = stringToDouble(text, &used);
            // At least one digit must be among the characters the conversion used; otherwise a
            // cell such as "-" would pass as the coordinate 0.
            const bool isNumber =
                std::any_of(text.begin(), text.begin() + used, [](char c) { return c >= '0' && c <= '9'; });
            refusal = coordinateFault(axis == 0 ? "latitude" : "longitude", text, isNumber, degrees[axis]);
        }
        if (!refusal.empty()) {
            refusal = onLine(reader.fileLine(), refusal);
            break;
        }
        FavouriteRecord record;
        record.categoryId = category.categoryId;
        // Index 0 is the latitude and goes to y, index 1 the longitude and goes to x.
        record.y = degreesToUnitsD(degrees[0]);
        record.x = degreesToUnitsD(degrees[1]);
        record.name = textAsUtf8(*cell(name), table);
        if (cell(description) != nullptr) {
            record.description = textAsUtf8(*cell(description), table);
        }
        // Address and phone are 8-bit texts like the others: stored as they
        // are, an address with an accent would not be UTF-8.
        if (cell(address) != nullptr) {
            record.address = textAsUtf8(*cell(address), table);
        }
        if (cell(phone) != nullptr) {
            record.phone = textAsUtf8(*cell(phone), table);
        }
        addFavourite(record, 0, false);
        reportProgress(&job, int64_t(reader.position()), int64_t(size));
    }
    // readLine also returns false when reading fails, so without this test the first part of a
    // damaged file would be committed as if it were the whole.
    if (refusal.empty() && reader.readFailed()) {
        refusal = "the file cannot be read to its end";
    }
    // The commit stands last in the condition, so that it is not tried after a refusal or a
    // cancel.
    if (refusal.empty() && !job.cancelled() && transaction.commit() == SQLITE_OK) {
        job.setMessage(messageText(kTextRebuilding));
        refreshVisibleCategories();
        job.progress = 100;
        finishJob(&job, messageText(kTextImported));
        return true;
    }
    transaction.rollback();
    // An empty refusal at this point means a cancel or a failed commit; the message below asks
    // about the cancel first, so this text appears for the commit.
    if (refusal.empty()) {
        refusal = "the favourites cannot be stored";
    }
    finishJob(&job, job.cancelled() ? messageText(kTextCancelled) : stoppedText(refusal));
    return false;
}

// ---------------------------------------------------------------------------
// Dispatch, character tables and the start-up conversion

bool FavouritesDB::importFileJob(ProgressJob& job) {
    // Chooses the reader by an extension found anywhere in the first 259 characters of the path,
    // in lower case. CSV is asked for first, so "x.csv.kml" is read as CSV.
    std::string lower = job.filePath.substr(0, std::min<size_t>(job.filePath.size(), 259));
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.find(".csv") != std::string::npos) {
        return importCsv(job);
    }
    if (lower.find(".kml") != std::string::npos || lower.find(".tmp") != std::string::npos) {
        return importKml(job);
    }
    finishJob(&job, messageText(kTextNotReadable));
    return false;
}

bool FavouritesDB::loadCharTable(std::string_view charset, CharTable& table) {
    return table.load(setup_.charTableArchive, charset);
}

// Converts all XML files of the conversion folder, each in its own transaction, so that one bad
// file does not undo the others. A missing folder counts as success, as there is nothing to
// convert.
bool FavouritesDB::importFolder(ProgressJob* job) {
    const std::string& folder = setup_.conversionFolder;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        if (job != nullptr) {
            job->progress = 100;
        }
        finishJob(job, "Invalid Path!");
        return true;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && foldedEquals(entry.path().extension().string(), ".xml")) {
            files.push_back(entry.path());
        }
    }
    // The order of a directory listing is unspecified; sorting makes repeated runs read the files
    // in the same order, which matters when two of them hold the same place.
    std::sort(files.begin(), files.end());
    CharTable table;
    bool allStored = true;
    for (const fs::path& file : files) {
        if (job != nullptr && job->cancelled()) {
            break;
        }
        const std::string name = file.filename().string();
        const std::string charset = charsetForFileName(name);
        // The table outlives the single file and is loaded again when the next one needs another
        // character set.
        if (table.charset() != charset) {
            loadCharTable(charset, table);
        }
        if (isSkippedConversionFile(name)) {
            continue;
        }
        const std::string step = "Converting " + name + "...";
        if (job != nullptr) {
            job->setMessage(step);
        } else if (setup_.bootProgress) {
            setup_.bootProgress(step);
        }
        // readXml stands left of the "&&", so that it runs for every file reached; the other way
        // round, the first failure would skip the rest. The file gets no job, or its end would
        // mark the whole folder as done, so a cancel takes effect between files. Refused files do
        // not count as a failure here.
        allStored = readXml(file.string(), nullptr, ImportMode::User, &table) != ImportOutcome::NotStored && allStored;
    }
    const bool cancelled = job != nullptr && job->cancelled();
    finishJob(job, cancelled ? messageText(kTextCancelled) : messageText(kTextImported));
    // False means that rows were lost or the run was cancelled, so the caller can tell that the
    // conversion is not complete.
    return allStored && !cancelled;
}

}  // namespace korvel

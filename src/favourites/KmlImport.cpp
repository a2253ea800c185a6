// KML into the store: the user's exported favourites and itineraries and the
// categories of the community service, in one transaction per file.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "core/io/AtomicFileWriter.h"
#include "core/io/XmlFileSource.h"
#include "core/io/XmlWalker.h"
#include "core/text/SafeFormat.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "favourites/ImportSupport.h"
#include "favourites/ScaleLevels.h"
#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {

namespace fs = std::filesystem;

// A category's icon is a small picture; larger bytes are left out, so that
// no file fills the data folder with one.
constexpr size_t kLargestIcon = 256 * 1024;
// The icons one import stores are bounded together as well: a file of many
// categories must not fill the folder with icons of the allowed size.
constexpr size_t kIconsOfOneImport = 4 * 1024 * 1024;

// Takes the walker's events for one file and keeps at most one open category and one open
// placemark. openElement picks where the coming text goes, addText collects it, and closeElement
// stores it through assignText before finishing the element. A category is saved at its first
// placemark, or at the folder's end if it has none, because favourites need its id. Rows go
// straight to the store; the transaction around them belongs to importKml.
class FavouritesDB::KmlImport : private XmlVisitor {
public:
    // Mode 1 imports itineraries, any other mode favourites. Store and job are held by reference
    // and must outlive this object.
    KmlImport(FavouritesDB& store, ProgressJob& job) : store_(store), job_(job), itinerary_(job.mode == 1) {}

    // True when the whole file was read (cancel and errors stop early).
    bool run(XmlWalker& walker, const XmlCharSource& source, int64_t size);
    int stored() const { return stored_; }
    bool skippedItinerary() const { return skippedItinerary_; }
    // What was read but not stored, for the closing message; empty when
    // nothing was left out.
    std::string leftOut() const;

private:
    enum class Text { None, CategoryName, Name, Address, Description, Phone, Fax, Email, Web, Coordinates, Visible };

    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;
    bool text(std::string_view text, XmlText kind) override;
    void characterData(const std::string& section);
    void openElement(const char* tag);
    void closeElement(const char* tag);
    void attribute(const char* name, const char* value);
    void addText(std::string_view piece, bool blank);
    void beginFolder();
    void saveCategory();
    void endPlacemark();
    void endIcon();
    void assignText();

    FavouritesDB& store_;
    ProgressJob& job_;
    // Borrowed from run's caller and read only for its position, so it must be set before the
    // first event arrives.
    const XmlCharSource* source_ = nullptr;
    int64_t size_ = 0;
    bool itinerary_;
    int32_t targetGroup_ = 0;
    int32_t communityGroup_ = 0;
    int stored_ = 0;
    // Runs on through all folders of the file and also counts placemarks that are dropped later,
    // so the numbers keep file order but may have gaps.
    int waypoint_ = 0;
    bool skippedItinerary_ = false;
    // Set when an itinerary already exists; startElement clears it at the next folder.
    bool skipping_ = false;

    std::unique_ptr<CategoryRecord> category_;
    bool categorySaved_ = false;
    // Once set, a name outside a placemark no longer changes the category, which has been saved by
    // then.
    bool seenPlacemark_ = false;
    std::unique_ptr<FavouriteRecord> favourite_;
    bool coordinatesValid_ = false;

    std::string currentTag_;
    Text textTarget_ = Text::None;
    std::string text_;
    bool pendingBlank_ = false;
    // All character data sections of the current description joined; openElement empties it.
    std::string descriptionCdata_;
    bool cdataSeen_ = false;
    bool inIcon_ = false;
    std::string iconFile_;
    std::string iconBytes_;
    bool iconTooLarge_ = false;
    std::string leftOut_;
    // Counts only icons that were really written; endIcon compares it with the bound for one
    // import.
    size_t iconBytesStored_ = 0;
    int iconsPastBound_ = 0;
};

// Looks up both group ids before the walk, since saveCategory needs them for each folder. A job
// cancelled beforehand returns false without reading anything.
bool FavouritesDB::KmlImport::run(XmlWalker& walker, const XmlCharSource& source, int64_t size) {
    source_ = &source;
    size_ = size;
    targetGroup_ = store_.groupIdByName(itinerary_ ? "itinerary" : "user");
    communityGroup_ = store_.groupIdByName("community");
    if (job_.cancelled()) {
        return false;
    }
    return walker.walk(*this) == XmlWalker::Outcome::Finished;
}

// While an itinerary is skipped, everything up to the next folder is.
bool FavouritesDB::KmlImport::startElement(const XmlStart& element) {
    const std::string tag(element.name);
    if (!skipping_ || namesMatch(tag.c_str(), "Folder")) {
        skipping_ = false;
        openElement(tag.c_str());
        reportProgress(&job_, source_->position(), size_);
        for (const XmlAttribute& each : element.attributes) {
            // openElement may have begun skipping while saving the category; the attributes then
            // belong to a placemark that is not kept.
            if (skipping_) {
                break;
            }
            attribute(each.name.c_str(), each.value.c_str());
            reportProgress(&job_, source_->position(), size_);
        }
    }
    // Returning false asks the walker to stop, which is how a cancelled job ends the walk early.
    return !job_.cancelled();
}

// Ends are ignored while skipping, as the category and placemark they would finish do not exist.
bool FavouritesDB::KmlImport::endElement(std::string_view name, int) {
    if (!skipping_) {
        closeElement(std::string(name).c_str());
        reportProgress(&job_, source_->position(), size_);
    }
    return !job_.cancelled();
}

bool FavouritesDB::KmlImport::text(std::string_view text, XmlText kind) {
    if (!skipping_) {
        // Words and blanks arrive as separate pieces and go to addText; character data keeps its
        // exact bytes and takes its own way.
        if (kind == XmlText::Word || kind == XmlText::Blank) {
            addText(kind == XmlText::Word ? text : std::string_view(), kind == XmlText::Blank);
        } else if (kind == XmlText::CharacterData) {
            characterData(std::string(text));
        }
        reportProgress(&job_, source_->position(), size_);
    }
    return !job_.cancelled();
}

void FavouritesDB::KmlImport::characterData(const std::string& section) {
    if (inIcon_) {
        // The flag stays set until the next icon starts, so later sections cannot begin filling
        // the buffer again. Exactly 262144 bytes still pass.
        iconTooLarge_ = iconTooLarge_ || iconBytes_.size() + section.size() > kLargestIcon;
        if (iconTooLarge_) {
            // Swapping with an empty string gives the memory back, which clear() need not do.
            std::string().swap(iconBytes_);
        } else {
            iconBytes_ += section;
        }
    } else if (textTarget_ == Text::Description && favourite_ != nullptr) {
        // A description may be split into several sections
        // (one holding "]]>" has to be).
        descriptionCdata_ += section;
        // Written at once rather than at the element's end, where assignText leaves the
        // description alone if cdataSeen_ is set.
        favourite_->description = descriptionCdata_;
        cdataSeen_ = true;
    }
}

// Collapses white space: a blank is only remembered, and written when another word follows.
// "Main", two blanks and "St" give "Main St", and no blank is left at either end.
void FavouritesDB::KmlImport::addText(std::string_view piece, bool blank) {
    if (textTarget_ == Text::None) {
        return;
    }
    if (blank) {
        pendingBlank_ = !text_.empty();
        return;
    }
    if (pendingBlank_) {
        text_.push_back(' ');
        pendingBlank_ = false;
    }
    text_.append(piece);
}

// Resets the text state first, so text collected for a parent element does not run into its child.
// The order of the branches matters: inside a placemark only placemark fields are looked for, so
// an icon or visibility there leaves the category unchanged.
void FavouritesDB::KmlImport::openElement(const char* tag) {
    currentTag_ = tag;
    text_.clear();
    descriptionCdata_.clear();
    cdataSeen_ = false;
    pendingBlank_ = false;
    textTarget_ = Text::None;
    const bool inPlacemark = favourite_ != nullptr;
    if (namesMatch(tag, "Folder")) {
        beginFolder();
    } else if (namesMatch(tag, "Placemark")) {
        // The first placemark closes the category's head: it is saved now so that its id exists
        // when endPlacemark needs it.
        if (category_ != nullptr && !categorySaved_) {
            saveCategory();
            // The itinerary is already stored, so no favourite is begun.
            if (skipping_) {
                return;
            }
        }
        seenPlacemark_ = true;
        favourite_ = std::make_unique<FavouriteRecord>();
        // Stays false if no coordinates follow, which makes endPlacemark drop the place.
        coordinatesValid_ = false;
        if (itinerary_) {
            favourite_->iconName = "itinerary_waypoint";
            favourite_->range = waypoint_++;
        }
    } else if (namesMatch(tag, "name")) {
        // The same tag names the placemark when one is open, otherwise the category, and that only
        // before its first placemark.
        textTarget_ = inPlacemark                               ? Text::Name
                      : category_ != nullptr && !seenPlacemark_ ? Text::CategoryName
                                                                : Text::None;
    } else if (inPlacemark) {
        static const std::pair<const char*, Text> fields[] = {
            {"address", Text::Address},         {"description", Text::Description}, {"phoneNumber", Text::Phone},
            {"faxNumber", Text::Fax},           {"emailAddress", Text::Email},      {"webUrl", Text::Web},
            {"coordinates", Text::Coordinates},
        };
        // An abbreviated tag may fit several fields; the first match in table order wins.
        for (const auto& [name, target] : fields) {
            if (namesMatch(tag, name)) {
                textTarget_ = target;
                break;
            }
        }
    } else if (category_ != nullptr && namesMatch(tag, "visibility")) {
        textTarget_ = Text::Visible;
    } else if (category_ != nullptr && namesMatch(tag, "icon")) {
        inIcon_ = true;
        iconTooLarge_ = false;
        iconFile_.clear();
        iconBytes_.clear();
    }
}

// Sorts an attribute by currentTag_, so openElement must have run for the element first. Unknown
// names are ignored, and numbers that cannot be read become 0.
void FavouritesDB::KmlImport::attribute(const char* name, const char* value) {
    const std::string_view text(value);
    const std::string_view tag(currentTag_);
    if (namesMatch(tag, "Folder") && category_ != nullptr) {
        CategoryRecord& c = *category_;
        double rating = 0;
        if (namesMatch(name, "icon")) {
            c.icon = std::string(text);
        } else if (namesMatch(name, "readOnlyId")) {
            c.categoryId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "sid")) {
            c.categoryServerId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "lastUpdate")) {
            c.lastUpdate = uint32_t(leadingNumber(text));
        } else if (namesMatch(name, "expireDate")) {
            c.expireDate = uint32_t(leadingNumber(text));
        } else if (namesMatch(name, "publisherId")) {
            c.publisherId = uint32_t(leadingNumber(text));
        } else if (namesMatch(name, "publisherName")) {
            c.publisherName = std::string(text);
        } else if (namesMatch(name, "rating")) {
            c.rating = parseDecimal(text, rating) ? float(rating) : 0;
        }
    } else if (namesMatch(tag, "visibility") && category_ != nullptr) {
        if (namesMatch(name, "minScale")) {
            // The file holds the scale denominator divided by 100: "250" stands for 25000, which
            // is then turned into a scale level.
            category_->minScale = scaleLevelForDenominator(uint32_t(leadingNumber(text) * 100));
        } else if (namesMatch(name, "maxScale")) {
            category_->maxScale = scaleLevelForDenominator(uint32_t(leadingNumber(text) * 100));
        }
    } else if (namesMatch(tag, "icon") && inIcon_ && namesMatch(name, "filename")) {
        iconFile_ = std::string(text);
    } else if (namesMatch(tag, "Placemark") && favourite_ != nullptr && category_ != nullptr) {
        if (namesMatch(name, "sid")) {
            favourite_->itemServerId = int32_t(leadingNumber(text));
        } else if (namesMatch(name, "lastUpdate")) {
            favourite_->lastUpdate = uint32_t(leadingNumber(text));
        } else if (namesMatch(name, "publisherId")) {
            favourite_->publisherId = uint32_t(leadingNumber(text));
        }
    }
}

// Starts a fresh category, so nothing from the folder before carries over.
void FavouritesDB::KmlImport::beginFolder() {
    category_ = std::make_unique<CategoryRecord>();
    categorySaved_ = false;
    seenPlacemark_ = false;
    if (itinerary_) {
        category_->icon = "my_itinerary";
    }
}

// Chooses the group, saves the category and makes sure its id is known. For an itinerary whose
// title is already in the group it starts skipping and resets category_, so callers must not use
// category_ afterwards without a check.
void FavouritesDB::KmlImport::saveCategory() {
    CategoryRecord& c = *category_;
    // Set before anything else, so neither a later placemark nor the folder's end saves the
    // category twice.
    categorySaved_ = true;
    if (c.groupId == 0) {
        c.groupId = targetGroup_;
    }
    // Both a server id and a publisher are needed, and an expiry date rules it out. Such a
    // category moves to the community group if that group exists.
    const bool community = c.categoryServerId != 0 && c.publisherId != 0 && c.expireDate == 0;
    if (community && communityGroup_ != 0) {
        c.groupId = communityGroup_;
    }
    if (itinerary_ && store_.categoryIdByName(c.title(), c.groupId) != 0) {
        skippedItinerary_ = true;
        skipping_ = true;
        category_.reset();
        return;
    }
    store_.saveCategory(c, true, true);
    // If saving left no id in the record, it is looked up by title and group; favourites are
    // attached through this id.
    if (c.categoryId == 0) {
        c.categoryId = store_.categoryIdByName(c.title(), c.groupId);
    }
    if (community) {
        store_.registerCommunityCategory(c);
    }
}

void FavouritesDB::KmlImport::assignText() {
    if (textTarget_ == Text::None) {
        return;
    }
    // category_ needs no check for these two targets, because openElement picks them only while a
    // category exists.
    if (textTarget_ == Text::CategoryName) {
        category_->name = text_;
    } else if (textTarget_ == Text::Visible) {
        // Only the exact text "0" hides the category; an empty element leaves it visible.
        category_->visible = text_ != "0";
    } else if (favourite_ != nullptr) {
        FavouriteRecord& r = *favourite_;
        switch (textTarget_) {
            case Text::Name:
                r.name = text_;
                break;
            case Text::Address:
                r.address = text_;
                break;
            case Text::Description:
                // Character data has already set the description; plain text around the sections
                // must not replace it.
                if (!cdataSeen_) {
                    r.description = text_;
                }
                break;
            case Text::Phone:
                r.phone = text_;
                break;
            case Text::Fax:
                r.fax = text_;
                break;
            case Text::Email:
                r.email = text_;
                break;
            case Text::Web:
                r.setWebpage(text_);
                break;
            case Text::Coordinates: {
                double longitude = 0;
                double latitude = 0;
                size_t used = 0;
                // Longitude comes first. For "8.55,47.36,0" the first number ends at used 4, where
                // the comma must stand, and latitude is read from offset 5; the altitude after it
                // is ignored. A blank before the comma makes the pair invalid.
                coordinatesValid_ = parseDecimal(text_, longitude, &used) && used < text_.size() &&
                                    text_[used] == ',' &&
                                    parseDecimal(std::string_view(text_).substr(used + 1), latitude) &&
                                    longitude >= -180 && longitude <= 180 && latitude >= -90 && latitude <= 90;
                r.x = degreesToUnitsD(longitude);
                r.y = degreesToUnitsD(latitude);
                break;
            }
            default:
                break;
        }
    }
    textTarget_ = Text::None;
    text_.clear();
}

// Stores the finished placemark, and also registers it as a community favourite if it has both a
// server id and a publisher.
void FavouritesDB::KmlImport::endPlacemark() {
    // Moving the record out empties favourite_ on every path, so the elements that follow are not
    // taken for placemark fields.
    std::unique_ptr<FavouriteRecord> record = std::move(favourite_);
    if (!coordinatesValid_) {
        return;
    }
    // A placemark outside any folder goes to the user's "Personal" category.
    record->categoryId = category_ != nullptr ? category_->categoryId
                                              : store_.categoryIdByName("Personal", store_.groupIdByName("user"));
    const int32_t serverId = record->itemServerId;
    // The server id is held back while the favourite is added and put back only for the community
    // registration.
    record->itemServerId = 0;
    if (!store_.addFavourite(*record, 0, itinerary_)) {
        return;
    }
    ++stored_;
    if (serverId != 0 && record->publisherId != 0) {
        record->itemServerId = serverId;
        // The registration needs the id of the stored row; if adding left it at 0, the row is
        // found by name, position and category.
        if (record->favouriteId == 0) {
            record->favouriteId = store_.findFavourite(record->name, record->x, record->y, record->categoryId);
        }
        store_.registerCommunityFavourite(*record);
    }
}

// The icon of a downloaded category: its bytes go into the data folder's
// icon folder under a safe form of the name the file gives.
void FavouritesDB::KmlImport::endIcon() {
    inIcon_ = false;
    if (iconTooLarge_ && category_ != nullptr) {
        leftOut_ += " " + safeFormat(messageText(kTextIconLeftOut), {category_->title(), int(kLargestIcon / 1024)});
        return;
    }
    if (iconFile_.empty() || iconBytes_.empty() || category_ == nullptr) {
        return;
    }
    // Exactly 4 MB is allowed: sixteen icons of 256 KB fit, a seventeenth is only counted for the
    // closing message.
    if (iconBytesStored_ + iconBytes_.size() > kIconsOfOneImport) {
        ++iconsPastBound_;
        return;
    }
    const fs::path folder = fs::path(store_.setup_.dataFolder) / "images_favorites";
    std::error_code error;
    fs::create_directories(folder, error);
    // filename() drops any folders the file put before the name, so "a/b/pic.png" is reduced to
    // "pic.png" before the path is built.
    const std::string path = pathInFolder(folder.string(), fs::path(iconFile_).filename().string(), "");
    if (path.empty() || !writeFileAtomically(path, iconBytes_)) {
        return;
    }
    iconBytesStored_ += iconBytes_.size();
    // Set only after the bytes are written; on a failure the category keeps the icon it had.
    category_->icon = "/images_favorites/" + fs::path(path).filename().string();
}

// Icons that were too large are named one by one, those past the common bound are given as a
// single count.
std::string FavouritesDB::KmlImport::leftOut() const {
    if (iconsPastBound_ == 0) {
        return leftOut_;
    }
    return leftOut_ + " " +
           safeFormat(messageText(kTextIconsPastBound), {iconsPastBound_, int(kIconsOfOneImport / (1024 * 1024))});
}

void FavouritesDB::KmlImport::closeElement(const char* tag) {
    // Must come before the branches below, as it hands the collected text to the category or
    // favourite while they still exist.
    assignText();
    if (namesMatch(tag, "Placemark") && favourite_ != nullptr) {
        endPlacemark();
    } else if (namesMatch(tag, "Folder") && category_ != nullptr) {
        // A folder without placemarks has not been saved yet.
        if (!categorySaved_) {
            saveCategory();
        }
        category_.reset();
    } else if (namesMatch(tag, "icon") && inIcon_) {
        endIcon();
    }
    currentTag_.clear();
}

// Runs one file through KmlImport inside a transaction, then refreshes the visible categories and
// chooses the closing message. It commits only after a complete, uncancelled read; otherwise the
// rows are rolled back.
bool FavouritesDB::importKml(ProgressJob& job) {
    std::error_code error;
    const auto size = job.filePath.empty() ? 0 : fs::file_size(job.filePath, error);
    XmlFileSource source(job.filePath);
    if (error || size == 0 || !source.isOpen()) {
        finishJob(&job, messageText(kTextNotReadable));
        return false;
    }
    XmlWalker walker(source);
    SqlTransaction transaction(db_);
    job.setMessage(messageText(kTextImporting));
    KmlImport import(*this, job);
    const bool readWhole = import.run(walker, source, int64_t(size));
    bool committed = false;
    // An itinerary import commits even without a stored place. In the other modes a file that
    // brought only categories is rolled back.
    if (readWhole && !job.cancelled() && (job.mode == 1 || import.stored() > 0)) {
        committed = transaction.commit() == SQLITE_OK;
    }
    if (!committed) {
        transaction.rollback();
    }
    job.setMessage(messageText(kTextRebuilding));
    // Comes after the commit or rollback, so that it works on the final rows.
    refreshVisibleCategories();
    // Cancelling also makes readWhole false, so it is tested first; otherwise a cancelled job
    // would be reported as a damaged file.
    if (job.cancelled()) {
        finishJob(&job, messageText(kTextCancelled));
    } else if (!readWhole) {
        finishJob(&job, stoppedText(onLine(walker.line(), "the KML is damaged")));
    } else if (import.skippedItinerary()) {
        // Tested before the count, since a file whose only itinerary exists already also stores
        // nothing.
        finishJob(&job, messageText(kTextItineraryExists));
    } else if (import.stored() == 0) {
        finishJob(&job, messageText(kTextNothingToImport));
    } else {
        job.progress = 100;
        finishJob(&job, messageText(kTextImported) + import.leftOut());
    }
    // A file read to its end without anything to store is no failure.
    return committed || (readWhole && !job.cancelled());
}

}  // namespace korvel

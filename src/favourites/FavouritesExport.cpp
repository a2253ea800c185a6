// Favourites out of the store: KML files of a category, of every user
// category or of an itinerary, and the Folder and Placemark texts a category
// is published with.
#include <sqlite3.h>

#include <cstdio>

#include "core/text/TextFold.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "favourites/ImportSupport.h"
#include "favourites/KmlWriter.h"
#include "favourites/ScaleLevels.h"
#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {

namespace {

// The columns every export query reads, in this order.
constexpr const char* kExportColumns =
    "SELECT x, y, name, address, description, phone, fax, email, webpage, categoryId FROM favourites WHERE ";
// Complete condition without a trailing separator, so callers can join it with AND. It leaves out
// categories whose group is dynamic; the flag is compared as the text 'false', not as a number.
constexpr const char* kUserCategories =
    "categoryId IN (SELECT categoryId FROM categories WHERE groupId IN (SELECT groupId FROM groups WHERE dynamic = "
    "'false'))";

std::string folderAttributes(const CategoryRecord& category) {
    std::string text = "icon=\"" + KmlWriter::escape(category.icon) + "\"";
    if (category.readOnly) {
        text += " readOnlyId=\"" + std::to_string(category.categoryId) + "\"";
    }
    return text;
}

std::string visibilityAttributes(uint32_t minScale, uint32_t maxScale) {
    return "minScale=\"" + std::to_string(minScale) + "\" maxScale=\"" + std::to_string(maxScale) + "\"";
}

}  // namespace

// Folds the title, turns spaces into underscores and limits the result to 260 bytes, not
// characters. An empty title can give an empty name, so callers must be ready for that.
std::string FavouritesDB::fileNameForTitle(std::string_view title) {
    std::string name = foldText(title);
    for (char& c : name) {
        if (c == ' ') {
            c = '_';
        }
    }
    if (name.size() > 260) {
        name.resize(260);
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
            name.pop_back();  // no cut UTF-8 character
        }
        // The loop above removed only continuation bytes, so a lead byte may now stand alone at
        // the end. If the limit cuts E2 82 AC after 82, the loop drops 82 and this drops E2.
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) {
            name.pop_back();
        }
    }
    return name;
}

// Opens the target file, reads all matching rows into memory, then writes one folder per run of
// rows with the same category. Each way out calls finishJob with a message, and true is returned
// only once the writer has closed the file. A category without rows still produces a file, just
// without a folder.
bool FavouritesDB::exportKml(ProgressJob& job) {
    job.done = false;
    job.progress = 0;
    const int32_t categoryId = job.subject;
    // Subject 0 stands for all categories and has no group to look up, so it goes to the
    // favourites folder.
    const bool itinerary = categoryId != 0 && groupName(categoryGroupId(categoryId)).value_or("") == "itinerary";
    const std::string folder = itinerary ? setup_.itinerariesFolder : setup_.favouritesFolder;
    const std::string path = pathInFolder(folder, job.filePath, ".kml");
    KmlWriter writer;
    // An empty path stops here before the writer opens anything.
    if (path.empty() || !writer.open(path, "timestamp=\"" + std::to_string(now()) + "\"", setup_.cardFolder)) {
        finishJob(&job, notWrittenText(path, writer.failure()));
        return false;
    }
    job.setMessage(messageText(kTextExporting));

    std::string sql = kExportColumns;
    // With ?1 = 0 the IN test holds for every row; with ?1 = 7 it holds only where categoryId is
    // 7. The group condition applies in both cases, so a category of a dynamic group yields no
    // rows. Sorting by categoryId first matters when exporting all: the loop below opens a folder
    // at each change of category, and unsorted rows would open the same one repeatedly.
    sql += "?1 IN (0, categoryId) AND " + std::string(kUserCategories) + " ORDER BY " +
           (categoryId == 0 ? "categoryId, name ASC;"
            : itinerary     ? "range ASC;"
                            : "name ASC;");
    const int64_t total = queryBoundInt(db_,
                                        "SELECT count(1) FROM favourites WHERE " + std::string(kUserCategories) +
                                            (categoryId != 0 ? " AND categoryId = ?1;" : ";"),
                                        {categoryId}, 0);
    // The rows are read first, so that the statement is finished before the
    // categories are read.
    std::vector<FavouriteRecord> rows;
    bool queryFailed = false;
    {
        SqlStatement row(db_, sql, {categoryId});
        while (row.next()) {
            FavouriteRecord r;
            r.x = int32_t(row.integer(0));
            r.y = int32_t(row.integer(1));
            r.name = row.text(2);
            r.address = row.text(3);
            r.description = row.text(4);
            r.phone = row.text(5);
            r.fax = row.text(6);
            r.email = row.text(7);
            r.webpage = row.text(8);
            r.categoryId = int32_t(row.integer(9));
            rows.push_back(std::move(r));
        }
        // next() returns false both at the end of the rows and on an error, so the status tells
        // them apart. The flag is acted on after the write loop, where the partial file is
        // discarded.
        queryFailed = row.status() != SQLITE_OK;
    }
    // Category of the folder now open in the writer, 0 while none is.
    int32_t openCategory = 0;
    int64_t number = 0;
    for (const FavouriteRecord& r : rows) {
        if (job.cancelled()) {
            break;
        }
        // Counted before a row can be skipped, so the progress still reaches the total when a
        // category cannot be read.
        ++number;
        if (r.categoryId != openCategory) {
            std::unique_ptr<CategoryRecord> category = getCategory(r.categoryId);
            // The row is skipped and openCategory stays as it was, so the earlier folder remains
            // open until a readable category follows.
            if (category == nullptr) {
                continue;
            }
            if (openCategory != 0) {
                writer.popElement();
            }
            // A failed open leaves 0: the next row tries again, and popElement is not called for a
            // folder that was never opened.
            openCategory = writer.openFolder(category->title(), folderAttributes(*category), category->visible,
                                             visibilityAttributes(scaleLevelMetres(category->minScale, true),
                                                                  scaleLevelMetres(category->maxScale, true)))
                               ? r.categoryId
                               : 0;
        }
        writer.writePlacemark({unitsToDegreesD(r.x), unitsToDegreesD(r.y), r.name, r.address, r.description, r.phone,
                               r.fax, r.email, r.webpage});
        reportProgress(&job, number, total);
    }
    // Cancelling is tested again here because the loop may have ended by its break or on its last
    // row. Either condition drops the whole file, and cancelling takes precedence in the message.
    if (job.cancelled() || queryFailed) {
        writer.discard();
        finishJob(&job, job.cancelled() ? messageText(kTextCancelled) : stoppedText("the favourites cannot be read"));
        return false;
    }
    if (!writer.close()) {
        finishJob(&job, notWrittenText(path, writer.failure()));
        return false;
    }
    job.progress = 100;
    finishJob(&job, messageText(kTextImported));
    return true;
}

// Builds the folder's opening part; with close false the element stays open so that placemarks can
// be appended. On failure out is left empty.
bool FavouritesDB::folderText(int32_t categoryId, std::string& out, bool close) {
    out.clear();
    std::unique_ptr<CategoryRecord> category = getCategory(categoryId);
    if (category == nullptr || category->title().empty()) {
        return false;
    }
    const int count = countFavouritesInCategory(categoryId);
    // The lookup's result is ignored, so the initial 0 is what sid shows when no id is filled in.
    uint32_t serverId = 0;
    communityServerId(1, categoryId, serverId);
    out = "<Folder ";
    // A category without favourites gets a bare "<Folder >" with no attributes.
    if (count > 0) {
        out += "recordCount=\"" + std::to_string(count) + "\" cid=\"" + std::to_string(categoryId) + "\" sid=\"" +
               std::to_string(serverId) + "\" icon=\"" + KmlWriter::escape(category->icon) + "\"";
    }
    // The scale values are written here as the record holds them, whereas exportKml passes them
    // through scaleLevelMetres first.
    out += "><name>" + KmlWriter::escape(category->title()) + "</name><visibility " +
           visibilityAttributes(uint32_t(category->minScale), uint32_t(category->maxScale)) + ">" +
           (category->visible ? "1" : "0") + "</visibility>";
    if (!category->icon.empty()) {
        out += "<iconName>" + KmlWriter::escape(category->icon) + "</iconName>";
    }
    if (close) {
        out += "</Folder>";
    }
    return true;
}

// Fails with an empty out when the favourite is missing or has no name. Empty optional fields are
// left out entirely rather than written as empty elements.
bool FavouritesDB::placemarkText(int32_t favouriteId, std::string& out) {
    out.clear();
    std::unique_ptr<FavouriteRecord> r = getFavourite(favouriteId);
    if (r == nullptr || r->name.empty()) {
        return false;
    }
    uint32_t serverId = 0;
    communityServerId(2, favouriteId, serverId);
    out = "<Placemark fid=\"" + std::to_string(favouriteId) + "\" sid=\"" + std::to_string(serverId) + "\"><name>" +
          KmlWriter::escape(r->name) + "</name>";
    auto field = [&out](const char* tag, const std::string& text) {
        if (!text.empty()) {
            out += std::string("<") + tag + ">" + KmlWriter::escape(text) + "</" + tag + ">";
        }
    };
    field("address", r->address);
    // Handled apart from field() because the description goes through cdata() instead of escape().
    if (!r->description.empty()) {
        out += "<description>" + KmlWriter::cdata(r->description) + "</description>";
    }
    field("phoneNumber", r->phone);
    field("faxNumber", r->fax);
    field("emailAddress", r->email);
    field("webUrl", r->webpage);
    out += "<Point><coordinates>" + KmlWriter::coordinates(unitsToDegreesD(r->x), unitsToDegreesD(r->y)) +
           "</coordinates></Point></Placemark>";
    return true;
}

// Builds the text and measures it, so the length always matches folderText. It is in bytes and
// includes the closing tag; 0 means there is no text.
size_t FavouritesDB::folderTextLength(int32_t categoryId) {
    std::string text;
    return folderText(categoryId, text, true) ? text.size() : 0;
}

// Sums the bytes of the same texts placemarkText returns; favourites it refuses add nothing.
// Together with folderTextLength this gives the size of the folder with its placemarks inside.
size_t FavouritesDB::placemarksTextLength(int32_t categoryId) {
    size_t length = 0;
    std::string text;
    for (int32_t id : favouriteIdsInCategory(categoryId)) {
        if (placemarkText(id, text)) {
            length += text.size();
        }
    }
    return length;
}

}  // namespace korvel

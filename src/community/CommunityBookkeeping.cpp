// The community bookkeeping of CommunityClient: tables, detaching, votes and
// the stored answer of a publication. Every statement binds its values and
// runs under the database manager's lock; the publication's rows are written
// in one transaction on the HTTP worker.
#include <charconv>
#include <ctime>
#include <string_view>

#include "community/CommunityClient.h"
#include "community/CommunityPublishAnswer.h"
#include "core/io/CardFile.h"
#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {
namespace {

// The order matches kCreateTables, because prepareDatabase() uses one index for both arrays.
constexpr const char* kTables[] = {"communities_settings", "communities_items_info", "communities_items_votes"};
constexpr const char* kCreateTables[] = {
    "CREATE TABLE communities_settings (key VARCHAR(20), value VARCHAR(20));",
    ("CREATE TABLE communities_items_info (id INT, local_id INT, type INT, publisher_id INT, publisher_name "
     "VARCHAR(20), rating FLOAT, collaborative VARCHAR(1), last_update INT, expire_date INT);"),
    "CREATE TABLE communities_items_votes (id INT, type INT, publisher_id INT, rating FLOAT, date INT);",
};
// Values of the type column. They tell what local_id refers to: a categoryId for 1, a favouriteID
// for 2.
constexpr int kCategory = 1;
constexpr int kFavourite = 2;

// A publication's answer is a few lines; a larger file is no answer of ours.
constexpr size_t kLargestAnswer = 16 * 1024 * 1024;

// The bytes are handed out before the result is known, so a caller has to drop them when this
// returns false.
bool readAnswerFile(const std::string& path, std::string& out) {
    CardFileText file = readCardFile(path, kLargestAnswer);
    out = std::move(file.bytes);
    return file.read();
}

int64_t nowSeconds() {
    return int64_t(std::time(nullptr));
}

}  // namespace

bool CommunityClient::tablesExist(DBManager& database) {
    for (const char* table : kTables) {
        // A query without a result falls back to 0 and so counts as a missing table.
        if (queryBoundInt(database, "SELECT count(1) FROM sqlite_master WHERE name = ?1;", {table}, 0) != 1) {
            return false;
        }
    }
    return true;
}

bool CommunityClient::prepareDatabase(DBManager& database) {
    // The tables and the one "community" group are made together: a start
    // cut short leaves all of them or none.
    SqlTransaction transaction(database);
    // Tables that are already there are kept with their rows, so running this again creates
    // nothing new.
    for (size_t i = 0; i < std::size(kTables); ++i) {
        if (!database.tableExists(kTables[i]) && database.directQuery(kCreateTables[i]) != 0) {
            transaction.rollback();
            return false;
        }
    }
    // One group is the wanted state and needs just the commit. None leads to an insert; several,
    // say 3, are all deleted first and replaced by a single one. The fallback -1 stands for a
    // query that gave no count and ends in false.
    const int64_t groups =
        queryBoundInt(database, "SELECT count(1) FROM groups WHERE groupName = 'community';", {}, -1);
    if (groups < 0 || groups == 1) {
        return groups == 1 && transaction.commit() == 0;
    }
    const bool cleared =
        groups == 0 || executeBound(database, "DELETE FROM groups WHERE groupName = 'community';") == 0;
    const bool added =
        cleared &&
        executeBound(database, "INSERT INTO groups VALUES (NULL, 'community', 0, 'false', 'default', 0, 0, 'true');") ==
            0;
    return added && transaction.commit() == 0;
}

// Makes a community category an ordinary one of the user's. For category 12 with the favourites 40
// and 41, the info rows of type 1 with local id 12 and of type 2 with local ids 40 and 41 go, then
// the category moves to the "user" group. The id 0 is refused.
bool CommunityClient::detachItem(int32_t categoryId) {
    if (database_ == nullptr || favourites_ == nullptr || categoryId == 0) {
        return false;
    }
    // Held over both statements, so that no other holder of this mutex sees the category between
    // losing its rows and changing its group.
    std::lock_guard lock(database_->mutex());
    const int rc = executeBound(*database_,
                                "DELETE FROM communities_items_info WHERE (type = ?1 AND local_id = ?2) OR (type = ?3 "
                                "AND local_id IN (SELECT favouriteID FROM favourites WHERE categoryID = ?2));",
                                {kCategory, categoryId, kFavourite});
    if (rc != 0) {
        return false;
    }
    const int32_t userGroup = favourites_->groupIdByName("user");
    return executeBound(*database_, "UPDATE categories SET groupId = ?1 WHERE categoryId = ?2;",
                        {userGroup, categoryId}) == 0;
}

// Returns true when the category has an expiry date. Either pointer may be null; those given are
// written even when the result is false, with 0 and false for a category without a row. Without a
// database nothing is written. A date equal to the present second is not yet past.
bool CommunityClient::expireDate(int32_t categoryId, uint32_t* time, bool* past) {
    if (database_ == nullptr) {
        return false;
    }
    const int64_t expiry =
        queryBoundInt(*database_, "SELECT expire_date FROM communities_items_info WHERE local_id = ?1 AND type = ?2;",
                      {categoryId, kCategory}, 0);
    if (time != nullptr) {
        *time = uint32_t(expiry);
    }
    if (past != nullptr) {
        *past = expiry > 0 && expiry < nowSeconds();
    }
    return expiry > 0;
}

// Detaches each category whose id the statement selects in its first column. The statement takes
// two values: ?1 is the category type and ?2 the present time.
bool CommunityClient::detachWhere(const char* selectSql) {
    if (database_ == nullptr || favourites_ == nullptr) {
        return false;
    }
    // The ids are gathered first and the select ends with its block, because detachItem() deletes
    // from the very table being read.
    std::vector<int32_t> ids;
    {
        SqlStatement select(*database_, selectSql, {kCategory, nowSeconds()});
        while (select.next()) {
            ids.push_back(int32_t(select.integer(0)));
        }
    }
    bool all = true;
    for (int32_t id : ids) {
        // detachItem() stands on the left so that it runs for each id; with the operands swapped,
        // the first failure would keep the remaining categories attached.
        all = detachItem(id) && all;
    }
    return all;
}

void CommunityClient::detachExpiredItems() {
    detachWhere(
        "SELECT local_id FROM communities_items_info WHERE expire_date > 0 AND expire_date < ?2 AND type = ?1;");
}

void CommunityClient::detachTemporaryItems() {
    // "?2 > 0" holds for any present time and excludes no row; it uses the second value that
    // detachWhere() binds. Unlike detachExpiredItems(), this also takes categories whose date is
    // still to come.
    detachWhere("SELECT local_id FROM communities_items_info WHERE expire_date > 0 AND type = ?1 AND ?2 > 0;");
}

// Keeps one row per voter and item: the first vote inserts it, a later one changes its rating and
// date. It needs an account id other than 0.
bool CommunityClient::recordVote(uint32_t serverId, uint32_t rating) {
    const uint32_t voter = account_.accountId();
    if (database_ == nullptr || voter == 0) {
        return false;
    }
    // Counting and writing belong together: without the lock, two votes could both count 0 and
    // both insert a row.
    std::lock_guard lock(database_->mutex());
    const int64_t votes = queryBoundInt(
        *database_, "SELECT count(1) FROM communities_items_votes WHERE id = ?1 AND type = ?2 AND publisher_id = ?3;",
        {serverId, kCategory, voter}, -1);
    if (votes == 0) {
        return executeBound(*database_,
                            "INSERT INTO communities_items_votes (id, type, publisher_id, rating, date) VALUES (?1, "
                            "?2, ?3, ?4, ?5);",
                            {serverId, kCategory, voter, double(rating), nowSeconds()}) == 0;
    }
    // A count of -1 (no result) or above 1 changes nothing and returns false.
    return votes == 1 &&
           executeBound(*database_,
                        "UPDATE communities_items_votes SET rating = ?1, date = ?2 WHERE id = ?3 AND type = ?4 AND "
                        "publisher_id = ?5;",
                        {double(rating), nowSeconds(), serverId, kCategory, voter}) == 0;
}

// Returns whether the current account has voted on the item. The rating is written when a vote is
// found; a null pointer just asks for the vote's existence.
bool CommunityClient::votedRating(uint32_t serverId, float* rating) {
    if (database_ == nullptr) {
        return false;
    }
    SqlStatement select(*database_,
                        "SELECT rating FROM communities_items_votes WHERE id = ?1 AND type = ?2 AND publisher_id = ?3;",
                        {serverId, kCategory, account_.accountId()});
    if (!select.next()) {
        return false;
    }
    if (rating != nullptr) {
        *rating = float(select.real(0));
    }
    return true;
}

// Stores the ids the service gave to a published category and its items. The answer comes from
// memory or, when text is null, from the upload's answer file. It returns true after a successful
// commit; any other outcome runs through the failure part below.
bool CommunityClient::applyPublishAnswer(int32_t categoryId, const char* text, size_t received) {
    if (database_ == nullptr || favourites_ == nullptr) {
        return false;
    }
    std::string fromFile;
    // An unreadable file is treated as an empty answer, so it still goes through the parser and
    // the checks below.
    if (text == nullptr && !readAnswerFile(uploadAnswerPath_, fromFile)) {
        fromFile.clear();
    }
    const std::string_view answer = text != nullptr ? std::string_view(text, received) : std::string_view(fromFile);
    CommunityPublishAnswer parsed = CommunityPublishAnswer::parse(answer);
    // A publication with an expiry is recorded under publisher 0, a lasting one under the
    // account's id.
    const uint32_t publisher = parsed.expiry != 0 ? 0 : account_.accountId();
    SqlTransaction transaction(*database_);
    if (parsed.accepted() && transaction.active()) {
        for (const CommunityPublishAnswer::Entry& entry : parsed.entries) {
            favourites_->upsertCommunityItem(entry.type, entry.localId, entry.serverId, publisher, account_.userName(),
                                             0.0f, false, entry.lastUpdate, parsed.expiry);
        }
        if (transaction.commit() == 0) {
            publishFailed_ = false;
            return true;
        }
    }
    // Reached for a refused answer, an inactive transaction and a failed commit alike. The stamp
    // has to follow the rollback, which would otherwise undo it.
    transaction.rollback();
    publishFailed_ = true;
    favourites_->stampCategoryChange(categoryId, parsed.failureTime != 0 ? parsed.failureTime : uint32_t(nowSeconds()));
    // Detail 1 means that the answer named entries, 2 that it gave just a status. With neither,
    // the channel's error stays as it was.
    if (!parsed.entries.empty()) {
        upload_.setError(kCommunityPublishRejected, 1);
    } else if (parsed.statusGiven) {
        upload_.setError(kCommunityPublishRejected, 2);
    }
    return false;
}

}  // namespace korvel

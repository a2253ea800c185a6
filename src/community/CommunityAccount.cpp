/*
 * Loads and saves the community account as key/value rows in the user database. Loading fills the
 * fields after every row has been read and the id parsed, so the account is either complete or
 * empty; saving deletes and rewrites the rows inside one transaction.
 */
#include "community/CommunityAccount.h"

#include <charconv>

#include "core/text/Base64.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {
namespace {

constexpr const char* kReadValue = "SELECT value FROM communities_settings WHERE key = ?1;";

bool readValue(DBManager& database, const char* key, std::string& out) {
    return queryBoundText(database, kReadValue, {key}, out);
}

}  // namespace

bool CommunityAccount::load() {
    clear();
    if (database_ == nullptr) {
        return false;
    }
    std::string id;
    std::string name;
    std::string encoded;
    uint32_t number = 0;
    // The id has to begin with a decimal that fits uint32_t: "57" gives 57, while an empty text or
    // a larger number fails the whole load.
    const bool read = readValue(*database_, "id", id) && readValue(*database_, "username", name) &&
                      readValue(*database_, "password", encoded) &&
                      std::from_chars(id.data(), id.data() + id.size(), number).ec == std::errc();
    if (!read) {
        return false;
    }
    const std::vector<uint8_t> password = base64Decode(encoded);
    accountId_ = number;
    userName_ = name;
    password_.assign(password.begin(), password.end());
    return true;
}

bool CommunityAccount::save() {
    if (database_ == nullptr || userName_.empty() || password_.empty()) {
        return false;
    }
    const std::string encoded = base64Encode(password_.data(), password_.size());
    SqlTransaction transaction(*database_);
    if (!transaction.active()) {
        return false;
    }
    constexpr const char* kInsert = "INSERT INTO communities_settings (key, value) VALUES (?1, ?2);";
    // The chain stops at the first statement that fails, and the commit is reached when all four
    // returned 0.
    const bool written =
        executeBound(*database_,
                     "DELETE FROM communities_settings WHERE key='id' OR key='username' OR key='password';") == 0 &&
        executeBound(*database_, kInsert, {"id", std::to_string(accountId_)}) == 0 &&
        executeBound(*database_, kInsert, {"username", userName_}) == 0 &&
        executeBound(*database_, kInsert, {"password", encoded}) == 0;
    return written && transaction.commit() == 0;
}

// newAccount_ is left alone, so the flag also survives load(), which begins with this call.
void CommunityAccount::clear() {
    accountId_ = 0;
    userName_.clear();
    password_.clear();
}

}  // namespace korvel

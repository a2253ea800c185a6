// Helpers of the storage tests: user databases of older versions built from
// the fixture scripts, and the parts of a database the tests compare.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace korvel {

class DBManager;

namespace test {

// Tables with their (column, declared type) pairs, indexes with their
// columns; column order is left out because ALTER TABLE appends.
using Schema = std::map<std::string, std::vector<std::string>>;

// Builds a database of an older version from the fixture scripts.
void buildVersion(const std::string& path, int version);
Schema schemaOf(DBManager& db);
// Every key of "settings", sorted (a key stored twice is listed twice).
std::vector<std::string> settingKeys(DBManager& db);
std::string setting(DBManager& db, const char* key);

// A fresh version-34 database as a first start builds it for a new file,
// with the tables the other stores create from the fixture script.
struct FreshDatabase {
    Schema schema;
    std::vector<std::string> settingKeys;
};
FreshDatabase freshDatabase(const TempDir& dir);

}  // namespace test
}  // namespace korvel

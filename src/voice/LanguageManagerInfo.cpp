// The language tables' version in the user database's "info" table, apart
// from the rest of the language manager: a program without that database
// (the tools) links no database code.
#include "storage/DBManager.h"
#include "voice/LanguageManager.h"

namespace korvel {

bool LanguageManager::voiceVersionChanged(DBManager& database, float version) {
    float stored = 0.0f;
    if (database.queryFloat(stored, "SELECT MAX(voice_version) FROM info;") != 0) return true;
    return stored != version;
}

bool LanguageManager::storeVoiceVersion(DBManager& database, float version, int schemaVersion) {
    const std::string statement = DBManager::format(
        "UPDATE info SET voice_version = %f, voice_date = strftime('%%s', 'now') WHERE ( version = %d );",
        static_cast<double>(version), schemaVersion);
    return database.directQuery(statement) == 0;
}

}  // namespace korvel

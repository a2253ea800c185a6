// What the application publishes process-wide for code that has no
// application at hand (the map readers, the settings helpers, the search
// engine's favourites): the services its wings own. The application sets
// each one when its boot makes the service and clears it when its shutdown
// releases it; the tools and the tests publish their own. Null while none
// is published.
#pragma once

namespace korvel {

class DBManager;
class PageCache;
class SettingsStore;

struct Publications {
    // The map page cache, with PageCache::lock() around changes of it.
    PageCache* pageCache = nullptr;
    SettingsStore* settings = nullptr;
    // The user database.
    DBManager* database = nullptr;
};

Publications& published();

}  // namespace korvel

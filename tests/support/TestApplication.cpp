/*
 * Registers itself as the application for its lifetime and can put a settings database in place of
 * the full start. The stores own the database and the settings; what is published is a plain
 * pointer to them.
 */
#include "support/TestApplication.h"

#include "app/AppWings.h"
#include "core/Publications.h"
#include "core/threading/WindowTimer.h"
#include "platform/ConnectionManager.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"

namespace korvel::test {

TestApplication::TestApplication() {
    createLocks();
    setTheApplication(this);
}

TestApplication::~TestApplication() {
    // While this object is whole: a pane closed by the shutdown may still
    // answer through the platform operations.
    shutdown();
    setTheApplication(nullptr);
}

bool TestApplication::openSettingsDatabase(const std::string& path) {
    bool created = false;
    auto db = std::make_unique<DBManager>();
    // On either failure the local pointer frees the database, and the stores and published
    // settings stay unchanged.
    if (db->open(path, created) != 0 || SettingsStore::createSettingsTable(db.get()) != 0) return false;
    stores().mainDb = std::move(db);
    // The settings store is given a pointer to the database, so the database has to be in its
    // place first.
    stores().settings = std::make_unique<SettingsStore>(stores().mainDb.get());
    published().settings = stores().settings.get();
    return true;
}

std::unique_ptr<platform::RecursiveLock> TestApplication::createLock() {
    return std::make_unique<platform::RecursiveLock>();
}

int TestApplication::destroyMainWindow() {
    // restartProgram() ends up here too, so the count covers restarts as well.
    ++windowDestroyed;
    return 1;
}

}  // namespace korvel::test

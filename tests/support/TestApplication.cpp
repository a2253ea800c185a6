#include "support/TestApplication.h"

#include <unistd.h>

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

std::unique_ptr<platform::RecursiveLock> TestApplication::createLock() {
    return std::make_unique<platform::RecursiveLock>();
}

int TestApplication::destroyMainWindow() {
    ++windowDestroyed;
    return 1;
}

uint64_t TestApplication::freeVirtualMemory() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

void TestApplication::insertQueuedDialog(UIDialog* dialog, UIDialog* anchor) {
    insertedDialogs.emplace_back(dialog, anchor);
}

void TestApplication::postShowDialog(UIDialog* dialog, UIDialog* anchor) {
    postedDialogs.emplace_back(dialog, anchor);
}

}  // namespace korvel::test

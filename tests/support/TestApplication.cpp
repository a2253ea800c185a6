#include "support/TestApplication.h"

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

}  // namespace korvel::test

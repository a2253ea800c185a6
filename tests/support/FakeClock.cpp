/*
 * Installs the fake as the clock's source while it lives; destruction clears the source instead of
 * restoring an earlier one, so fakes don't nest.
 */
#include "support/FakeClock.h"

namespace korvel::test {

FakeClock::FakeClock(uint32_t startMs) : now_(startMs) {
    platform::Clock::setSource(this);
}

FakeClock::~FakeClock() {
    platform::Clock::setSource(nullptr);
}

}  // namespace korvel::test

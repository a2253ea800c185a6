// The hosts every test starts with: the fakes of every host, those screens
// find through a locator installed before each test and removed after it.
// A test installs its own host over a fake to stub a behaviour, and puts
// the fake back (not null) when it is done.
#pragma once

#include "fakes/FakeHosts.h"

namespace korvel::test {

// The running test's fakes.
FakeHosts& testHosts();

}  // namespace korvel::test

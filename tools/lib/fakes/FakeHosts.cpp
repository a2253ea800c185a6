/*
 * Installs the environment member and later clears the locator to null, without restoring an
 * earlier environment.
 */
#include "fakes/FakeHosts.h"

namespace korvel::test {

FakeHosts::FakeHosts() {
    setToolkitEnvironment(&environment);
}

FakeHosts::~FakeHosts() {
    setToolkitEnvironment(nullptr);
}

}  // namespace korvel::test

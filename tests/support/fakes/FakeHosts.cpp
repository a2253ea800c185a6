/*
 * Installs a host on construction and sets null on destruction, not the host that was installed
 * before.
 */
#include "support/fakes/FakeHosts.h"

namespace korvel::test {

FakeHosts::FakeHosts() {
    setUiHost(&ui);
}

FakeHosts::~FakeHosts() {
    setUiHost(nullptr);
}

}  // namespace korvel::test

#include "support/hosts/TestHosts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace korvel::test {
namespace {

std::optional<FakeHosts> running;

// Installs a fresh set of fakes for each test, so no test sees the hosts
// another one left behind.
class TestHostsListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { running.emplace(); }
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override { running.reset(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestHostsListener);
    return true;
}();

}  // namespace

FakeHosts& testHosts() {
    if (!running) {
        std::fprintf(stderr, "korvel: the test hosts are asked for outside a test\n");
        std::abort();
    }
    return *running;
}

}  // namespace korvel::test

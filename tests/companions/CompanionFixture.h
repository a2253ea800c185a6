// A fake device for the companions: KORVEL_ROOT set to a fresh folder for the
// test's life, the companion libraries opened from the build, and child
// processes run with that environment.
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::test {

inline const std::string kBin = std::string(KORVEL_BINARY_DIR) + "/bin";

struct TarEntry {
    std::string name;
    std::string data;
    char kind = '0';  // '0' file, '5' folder, '2' link
};
// A package (ustar) of the entries.
std::string makeTar(const std::vector<TarEntry>& entries);

// The device exists from the fixture's construction on, so that members of
// derived fixtures (registry stores) are made on it.
class DeviceFixture : public ::testing::Test {
protected:
    DeviceFixture();
    ~DeviceFixture() override;

    std::string root() const { return dir_.path().string(); }
    // An export of a companion library (opened once per test).
    void* symbol(const std::string& library, const char* name);
    // Runs a program of the build with arguments and answers its exit code
    // (-1 when it did not start or was killed).
    int run(const std::vector<std::string>& command);
    // Starts a program (its output into `output` when given) and answers its
    // id; finish() waits for it.
    int start(const std::vector<std::string>& command, const std::string& output = {});
    int finish(int pid);

private:
    TempDir dir_;
    std::vector<void*> libraries_;
};

}  // namespace korvel::test

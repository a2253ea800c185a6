// Reads arbitrary bytes as a key's file of the device registry (which the
// program and its companions share): the names and values of the key, each
// read as text and as a number.
#include "FuzzScratch.h"
#include "platform/linux/RegistryStore.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The scratch file "registry.<pid>.reg" is the file of the key
    // "Registry\<pid>" in the scratch folder.
    const char* path = korvel::fuzz::scratchPath("registry", ".reg");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    static const std::string key = "Registry\\" + std::to_string(getpid());
    korvel::platform::RegistryStore store(KORVEL_FUZZ_SCRATCH_DIR);
    if (!store.keyExists(key)) __builtin_trap();
    for (const std::string& name : store.valueNames(key)) {
        store.read(key, name);
        store.readString(key, name);
        store.readNumber(key, name);
    }
    store.readString(key, "DataPath");
    store.readNumber(key, "DPI");
    return 0;
}

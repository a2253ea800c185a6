// Reads arbitrary bytes as a CSV file of favourites.
#include "FavouritesFuzzStore.h"
#include "FuzzScratch.h"
#include "core/threading/ProgressJob.h"

// Saves the input as a .csv scratch file, imports it through a ProgressJob and then empties the
// store, so no imported favourites carry over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("favourites", ".csv");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    korvel::FavouritesDB& store = korvel::fuzz::fuzzStore();
    korvel::ProgressJob job(path);
    store.importFileJob(job);
    korvel::fuzz::emptyStore(store);
    return 0;
}

// Reads arbitrary bytes as a KML file of favourites and of an itinerary.
#include "FavouritesFuzzStore.h"
#include "FuzzScratch.h"
#include "core/threading/ProgressJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("favourites", ".kml");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    korvel::FavouritesDB& store = korvel::fuzz::fuzzStore();
    for (int mode : {0, 1}) {
        korvel::ProgressJob job(path, mode);
        store.importFileJob(job);
    }
    korvel::fuzz::emptyStore(store);
    return 0;
}

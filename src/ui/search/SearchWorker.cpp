/*
 * Keeps one borrowed worker pointer; a dialog picks it up in its reset.
 */
#include "ui/search/SearchWorker.h"

namespace korvel {
namespace {

SearchWorker* installedWorker = nullptr;

}  // namespace

SearchWorker* searchWorker() {
    return installedWorker;
}

void setSearchWorker(SearchWorker* worker) {
    installedWorker = worker;
}

}  // namespace korvel

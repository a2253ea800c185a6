// The creators of the user database's stores that the boot calls: recent
// destinations, favourites (converting the exchange files beside the data
// marker once) and the visibility of the points of interest; and the job
// that loads the speed cameras of a new country.
#pragma once

#include "app/BootServices.h"

#include <string>

namespace korvel {

class Application;

void fillStoreCreators(BootServices& services, Application& app);

// The folder "data" of the installed data when it holds the data marker
// "korv.kvr"; empty otherwise.
std::string dataMarkerFolder(const std::string& rootFolder);

}  // namespace korvel

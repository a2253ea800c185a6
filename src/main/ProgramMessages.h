// The dialog the program shows for a received location or category message.
#pragma once

#include "app/BootServices.h"

namespace korvel {

class Application;

void fillMessageCreators(BootServices& services, Application& app);

}  // namespace korvel

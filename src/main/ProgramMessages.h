// The dialog the program shows for a received location or category message.
#pragma once

#include "app/BootServices.h"

namespace korvel {

void fillMessageCreators(BootServices& services);

}  // namespace korvel

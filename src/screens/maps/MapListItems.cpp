#include "screens/maps/MapListItems.h"

namespace korvel {}  // namespace korvel

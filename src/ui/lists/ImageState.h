// Where a list item's picture file stands in the row container's
// background loading; the image cache reports Loaded or the failures.
#pragma once

#include <cstdint>

namespace korvel {

enum class ImageState : int32_t {
    None = 0,
    ToLoad = 1,
    Loading = 2,
    Shown = 3,
    Loaded = 4,
    LoadFailed = 6,
    ScaleFailed = 7,
};

}  // namespace korvel

// One row of the "groups" table: a dynamic feed group or one of the user's.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

struct GroupRecord {
    int32_t groupID = 0;
    std::string groupName;
    std::string groupIcon;
    int32_t resourceID = 0;
    bool dynamic = false;
    int32_t timestamp = 0;
    int32_t groupServerId = 0;
    bool visible = true;
};

}  // namespace korvel

// The application's community host installed for the life of this object,
// for the favourites screens that find it through its locator (sharing a
// category, the way to the registration).
#pragma once

namespace korvel {

class Application;

class ProgramCommunity {
public:
    explicit ProgramCommunity(Application& app);
    ~ProgramCommunity();
    ProgramCommunity(const ProgramCommunity&) = delete;
    ProgramCommunity& operator=(const ProgramCommunity&) = delete;
};

}  // namespace korvel

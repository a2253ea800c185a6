// The reset of all user data (event 66): the first asks again, with the
// warning that all data will be lost; the second deletes the user database
// and ends the program.
#pragma once

namespace korvel {

class Application;

class AppDataReset {
public:
    explicit AppDataReset(Application& app) : app_(app) {}

    void onResetAllData();

private:
    Application& app_;
    bool confirmed_ = false;
};

}  // namespace korvel

// Lets one program run per user and device: the running instance holds an
// exclusive lock on "korvel.lock" in the run folder. A second start asks
// the running one to come to the front and ends. The lock goes with the
// process, so one that died blocks nothing.
#pragma once

#include <functional>
#include <string>

namespace korvel::platform {

inline constexpr const char* kInstanceLockName = "korvel.lock";

class SingleInstance {
public:
    enum class Outcome {
        // This instance runs.
        Acquired,
        // Another instance runs (and was asked to come forward): end quietly.
        HandedOver,
        // The lock cannot be made.
        Failed,
    };
    static constexpr int kRounds = 25;
    static constexpr int kRoundPauseMs = 100;

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or, while another instance holds it, asks
    // `bringToFront` (true once the other instance answered) each round,
    // pausing between rounds while that instance cannot answer yet. After
    // the last round the other instance is taken to be starting.
    Outcome acquire(const std::string& runFolder, const std::function<bool()>& bringToFront, std::string& error);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace korvel::platform

// What every request to the web services says about the program and device.
#pragma once

#include <string>

namespace korvel {

struct RequestParameters {
    std::string model;
    std::string deviceId;
    std::string oemName;
    std::string appName;
    std::string version;
};

}  // namespace korvel

// The program's online content services: made at the boot over the device
// profile's "Services.BaseUrl", the one web-service address of the program.
#pragma once

#include <functional>
#include <memory>

namespace korvel {

class Application;
class OnlineContent;

std::function<std::unique_ptr<OnlineContent>()> programOnlineContent(Application& app);

}  // namespace korvel

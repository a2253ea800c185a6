// The program's notice of application events: the waiting notices of the
// storage card and of the data connection (screens/info/AppEventDialog).
#pragma once

namespace korvel {

class Application;
struct BootServices;

void fillEventNotice(BootServices& services, Application& app);

}  // namespace korvel

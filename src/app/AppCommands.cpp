// The commands the application offers from outside the screens: the launch
// requests of the companions and received location messages.
#include "app/Application.h"

namespace korvel {

namespace {

constexpr char kLocationMark[] = "<kv><location";
constexpr char kCategoryMark[] = "<kv><category";

}  // namespace

void Application::onKorvelMsg(uint32_t request) {
    switch (request) {
        case kRequestGpsView:
            launchAction = kLaunchGpsView;
            break;
        case kRequestFavourites:
            launchAction = kLaunchFavourites;
            break;
        case kRequestHome:
            launchAction = kLaunchHome;
            break;
        case kRequestRecent:
            launchAction = kLaunchRecent;
            break;
        default:
            break;
    }
}

bool Application::onLocationMessage(const std::string& sender, const std::string& text, bool defer) {
    if (defer || !bootServices.receivedMessage) {
        return false;
    }
    const bool location = text.find(kLocationMark) != std::string::npos;
    if (!location && text.find(kCategoryMark) == std::string::npos) {
        return false;
    }
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return false;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    UIDialog* dialog =
        bootServices.receivedMessage(*this, location ? kReceivedLocation : kReceivedCategory, sender, text);
    if (dialog == nullptr) {
        return false;
    }
    stack->show(dialog);
    return true;
}

}  // namespace korvel

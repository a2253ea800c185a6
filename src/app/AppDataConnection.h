// The program's data connection client as the gate of every web transfer:
// attached once the boot has made it, detached before it goes. Transfers
// ask one at a time, so that one attempt (with its "Connecting..." notice)
// serves those waiting behind it.
#pragma once

namespace korvel {

namespace platform {
class ConnectionManager;
}  // namespace platform

void attachDataConnection(platform::ConnectionManager& connection);
// A connection attempt still running is aborted and waited for; transfers
// after this go on without the gate.
void detachDataConnection(platform::ConnectionManager& connection);

}  // namespace korvel

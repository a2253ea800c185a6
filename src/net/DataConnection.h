// The device's data connection, made sure of before every web transfer. The
// program installs the connection client it made at its start; the client
// tells the user through application events 28 to 30 (connecting,
// connected, failed) and answers whether the transfer may go on. Without a
// client the transfer goes on and event 29 (with 0) says so.
#pragma once

#include <functional>
#include <string>

namespace korvel {

class AppEventPoster;

// Answers true when a connection that serves the address is there.
using DataConnectionGate = std::function<bool(const std::string& url)>;

// Installs the process-wide gate; an empty one removes it.
void setDataConnection(DataConnectionGate gate);
// Whether a transfer to the address may go on.
bool ensureDataConnection(const std::string& url, AppEventPoster& events);

}  // namespace korvel

/*
 * Installs a gate function that passes each URL to the attached connection manager, one call at a
 * time under connectLock.
 */
#include "app/AppDataConnection.h"

#include "net/DataConnection.h"
#include "platform/ConnectionManager.h"

#include <mutex>

namespace korvel {
namespace {

std::mutex connectLock;
platform::ConnectionManager* attached = nullptr;

}  // namespace

void attachDataConnection(platform::ConnectionManager& connection) {
    {
        std::lock_guard guard(connectLock);
        attached = &connection;
    }
    setDataConnection([](const std::string& url) {
        std::lock_guard guard(connectLock);
        return attached != nullptr && attached->connect(url);
    });
}

void detachDataConnection(platform::ConnectionManager& connection) {
    setDataConnection(nullptr);
    // The abort comes before the lock: a connect in progress holds connectLock, so locking first
    // would wait for the attempt to run out.
    connection.abort();
    std::lock_guard guard(connectLock);
    if (attached == &connection) {
        attached = nullptr;
    }
}

}  // namespace korvel

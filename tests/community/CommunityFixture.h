// A community client on a fresh user database with a favourites store, and
// a scripted community service on 127.0.0.1 that records every request and
// answers by the command in its path.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "community/CommunityClient.h"
#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace korvel::test {

// What the callbacks of one request heard, waited for across threads.
struct CommunityRecorder {
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool hasText = false;
    std::string text;
    size_t received = 0;
    std::vector<int> errors;
    std::vector<int32_t> completions;
    int lastProgress = -1;

    CommunityCallbacks callbacks();
    // Waits until an answer, an error or a completion arrived.
    bool waitDone();
};

class CommunityTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The client with this service address (the scripted server by default).
    void makeClient(const std::string& address);
    void makeClient() { makeClient(server->url("/")); }
    // A category of the group "user" with favourites named like the list.
    int32_t addCategory(const std::string& name, const std::vector<std::string>& places);
    void saveAccount(uint32_t id, const std::string& name, const std::string& password);
    std::vector<HttpTestRequest> requests();
    // A recorder that lives until the client is gone, so that no late
    // report of a transfer reaches a destroyed one.
    CommunityRecorder& recorder() { return recorders.emplace_back(); }
    int64_t count(const std::string& sql);

    std::list<CommunityRecorder> recorders;
    TempDir dir;
    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<FavouritesDB> store;
    std::unique_ptr<CommunityClient> client;

    // The service's answers by command ("publish", "vote", ...).
    std::map<std::string, HttpTestResponse> answers;
    std::mutex serverMutex;
    std::vector<HttpTestRequest> seen;
    std::unique_ptr<HttpTestServer> server;
};

}  // namespace korvel::test

/*
 * Builds the surroundings of a community client test: a user database, published settings, a
 * favourites store and a local HTTP server that answers by command. Tests script the answers,
 * create the client with makeClient() and pass it a recorder's callbacks. The recorder stores what
 * arrives under its mutex and wakes waitDone(), while the server's handler keeps the requests
 * under a mutex of its own.
 */
#include "community/CommunityFixture.h"

#include <chrono>

#include "core/Publications.h"
#include "storage/SqlStatement.h"
#include "storage/UserSchema.h"

namespace korvel::test {

CommunityCallbacks CommunityRecorder::callbacks() {
    CommunityCallbacks c;
    // The lambdas capture nothing and find their recorder through this pointer, so the recorder
    // must outlive the last report.
    c.context = this;
    c.answer = [](void* self, const char* text, size_t received) {
        auto* r = static_cast<CommunityRecorder*>(self);
        std::lock_guard guard(r->mutex);
        r->answered = true;
        // Tells a null text from an empty one, since both leave the text member empty.
        r->hasText = text != nullptr;
        r->text = text != nullptr ? text : "";
        r->received = received;
        r->changed.notify_all();
    };
    c.completion = [](void* self, int32_t localId) {
        auto* r = static_cast<CommunityRecorder*>(self);
        std::lock_guard guard(r->mutex);
        r->completions.push_back(localId);
        r->changed.notify_all();
    };
    c.error = [](void* self, int code) {
        auto* r = static_cast<CommunityRecorder*>(self);
        std::lock_guard guard(r->mutex);
        r->errors.push_back(code);
        r->changed.notify_all();
    };
    // Progress wakes no waiter, because waitDone() waits for an end result.
    c.progress = [](void* self, int, int percent) {
        auto* r = static_cast<CommunityRecorder*>(self);
        std::lock_guard guard(r->mutex);
        r->lastProgress = percent;
    };
    return c;
}

// Returns false after 20 seconds without a result. Nothing resets the recorded results, so a
// second wait on the same recorder returns at once; use a new recorder for a further request.
bool CommunityRecorder::waitDone() {
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(20),
                            [this] { return !errors.empty() || !completions.empty() || answered; });
}

void CommunityTest::SetUp() {
    bool created = false;
    ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
    ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
    settings = std::make_unique<SettingsStore>(&db);
    published().settings = settings.get();
    FavouritesSetup setup;
    setup.dataFolder = dir.path().string() + "/";
    store = std::make_unique<FavouritesDB>(db, std::move(setup));
    ASSERT_TRUE(CommunityClient::prepareDatabase(db));
    server = std::make_unique<HttpTestServer>([this](const HttpTestRequest& request) {
        std::lock_guard guard(serverMutex);
        seen.push_back(request);
        // The prefix "/community/" has 11 characters, so "/community/vote/812" leaves "vote/812",
        // and the part before the next slash, "vote", selects the answer. Without a further slash
        // the whole rest is the command.
        const std::string command = request.path.substr(request.path.find("/community/") + 11);
        const auto found = answers.find(command.substr(0, command.find('/')));
        if (found != answers.end()) {
            return found->second;
        }
        HttpTestResponse fine;
        fine.body = "ok";
        return fine;
    });
    ASSERT_TRUE(server->running());
}

// Goes from user to used: the client holds pointers to the store and the database, and the
// published settings pointer is cleared before its object is destroyed.
void CommunityTest::TearDown() {
    client.reset();
    server.reset();
    store.reset();
    published().settings = nullptr;
    settings.reset();
}

void CommunityTest::makeClient(const std::string& address) {
    // The old client goes first, so that two clients do not share the database and store.
    client.reset();
    CommunitySetup setup;
    setup.serviceAddress = address;
    setup.digestKey = "key";
    setup.deviceId = "dev";
    setup.dataFolder = dir.path().string();
    client = std::make_unique<CommunityClient>(&db, store.get(), std::move(setup));
}

int32_t CommunityTest::addCategory(const std::string& name, const std::vector<std::string>& places) {
    CategoryRecord category;
    category.name = name;
    category.groupId = FavouritesDB::kUserGroup;
    category.icon = "default";
    EXPECT_TRUE(store->saveCategory(category, false, false));
    double lat = 47.14;
    for (const std::string& place : places) {
        FavouriteRecord record;
        record.name = place;
        // Coordinates are degrees times 100000, so the step of 0.01 degrees puts neighbouring
        // places about 1000 units apart in y, with the same x.
        record.y = int32_t(lat * 100000);
        record.x = int32_t(9.52 * 100000);
        record.categoryId = category.categoryId;
        EXPECT_TRUE(store->addFavourite(record, 0, false));
        lat += 0.01;
    }
    return category.categoryId;
}

void CommunityTest::saveAccount(uint32_t id, const std::string& name, const std::string& password) {
    CommunityAccount account(&db);
    account.setAccountId(id);
    account.setUserName(name);
    account.setPassword(password);
    ASSERT_TRUE(account.save());
}

std::vector<HttpTestRequest> CommunityTest::requests() {
    std::lock_guard guard(serverMutex);
    return seen;
}

int64_t CommunityTest::count(const std::string& sql) {
    return queryBoundInt(db, sql, {}, -1);
}

}  // namespace korvel::test

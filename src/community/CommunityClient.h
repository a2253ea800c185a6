// The one object that speaks to the community service: it builds the request
// documents, posts them on its upload channel (publications, votes,
// validations, account requests) or download channel (lists, downloads),
// and keeps the community bookkeeping of the user database: the account,
// the ties of local categories to published ones, and the user's votes.
//
// Without a service address (or with a plain-http address that is not this
// machine) every request is refused with "not possible" (error 3).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "community/CommunityAccount.h"
#include "community/CommunityCallbacks.h"
#include "community/CommunityChannel.h"
#include "community/CommunityUploadChannel.h"

namespace korvel {

class DBManager;
class FavouritesDB;

struct CommunitySetup {
    // The web-service address of the device profile; "community/" is added.
    std::string serviceAddress;
    // The key shared with the service that goes into the password digest.
    std::string digestKey;
    // Any stable text that identifies the device.
    std::string deviceId;
    // Where the answer files go.
    std::string dataFolder;
    // Receives the HTTP clients' application events (may be null).
    platform::MessageSink* events = nullptr;
};

class CommunityClient {
public:
    // The settings key of the web-service address.
    static constexpr const char* kServiceAddressKey = "Services.BaseUrl";
    static constexpr const char* kDigestKeyKey = "Community.DigestKey";
    static constexpr const char* kUploadAnswer = "upload_response.tmp";
    static constexpr const char* kDownloadAnswer = "download_response.tmp";

    // Reads the service address and the digest key from the settings store.
    static CommunitySetup setupFromSettings(std::string deviceId, std::string dataFolder,
                                            platform::MessageSink* events);
    // "<address>/community/" for https, or for http on this machine; empty otherwise.
    static std::string communityBaseUrl(std::string_view serviceAddress);

    CommunityClient(DBManager* database, FavouritesDB* favourites, CommunitySetup setup);
    ~CommunityClient();
    CommunityClient(const CommunityClient&) = delete;
    CommunityClient& operator=(const CommunityClient&) = delete;

    // ---- requests: 1 when handed to the HTTP client, else 0 with the
    // channel's error code set
    int publishCategory(int32_t categoryId, const CommunityCallbacks& callbacks, bool temporary);
    int publishMedia(int32_t categoryId, const CommunityCallbacks& callbacks, bool temporary);
    int vote(const CommunityCallbacks& callbacks, uint32_t serverId, uint32_t rating);
    int createPublisher(std::string_view userName, std::string_view password, const CommunityCallbacks& callbacks,
                        std::string answerPath);
    // With a password a login check, without one whether the nickname exists.
    int check(std::string_view userName, std::string_view password, const CommunityCallbacks& callbacks,
              std::string answerPath);
    int listCategories(const CommunityCallbacks& callbacks, std::string_view filter, std::string_view sortKey,
                       std::string_view country, const std::vector<uint32_t>& ids, std::string answerPath);
    int getItem(const CommunityCallbacks& callbacks, uint32_t serverId, uint32_t lastUpdate, std::string answerPath);
    int validate(int32_t categoryId, const CommunityCallbacks& callbacks, bool fromCallback);
    // After a publication: validates it when that may run; false when the
    // completion callback is to be called at once.
    bool validateAfterPublish(int32_t categoryId, const CommunityCallbacks& callbacks);

    void buildUserElement();
    void updateReady();
    void cancelAll();

    // ---- bookkeeping (user database)
    static bool tablesExist(DBManager& database);
    static bool prepareDatabase(DBManager& database);
    bool detachItem(int32_t categoryId);
    // True when the category has a non-zero expiry time.
    bool expireDate(int32_t categoryId, uint32_t* time, bool* past);
    void detachExpiredItems();
    void detachTemporaryItems();
    bool recordVote(uint32_t serverId, uint32_t rating);
    bool votedRating(uint32_t serverId, float* rating);
    // Stores a publication's answer (memory text, else the upload answer file).
    bool applyPublishAnswer(int32_t categoryId, const char* text, size_t received);

    CommunityAccount& account() { return account_; }
    CommunityChannel& uploadChannel() { return upload_; }
    CommunityChannel& downloadChannel() { return download_; }
    bool ready() const { return ready_; }
    bool publishFailed() const { return publishFailed_; }
    bool available() const { return !baseUrl_.empty(); }
    const std::string& userElement() const { return userElement_; }
    const std::string& deviceId() const { return setup_.deviceId; }
    std::string dataPath(std::string_view name) const;

private:
    static void onPublishAnswer(void* self, const char* text, size_t received);
    CommunityChannel::Request request(const char* command, std::string body, size_t memoryLimit, std::string answerPath,
                                      const CommunityCallbacks& callbacks) const;
    bool detachWhere(const char* selectSql);

    DBManager* database_;
    FavouritesDB* favourites_;
    CommunitySetup setup_;
    std::string baseUrl_;
    CommunityAccount account_;
    std::string userElement_;
    std::string uploadAnswerPath_;
    std::string downloadAnswerPath_;
    bool ready_ = false;
    bool publishFailed_ = false;
    // Last: their workers stop before the members they report into go away.
    CommunityUploadChannel upload_;
    CommunityChannel download_;
};

}  // namespace korvel

/*
 * Each operation checks its preconditions, fills a Request and starts it on a channel; a failed
 * check goes through that channel's refuse(), so the error code is kept where the caller reads it.
 * Short bodies are built whole, while a category or an icon is streamed by the upload channel and
 * only its length is worked out here. The user element is built once from the account and shared
 * by the requests that name the user. A publication's answer comes back through onPublishAnswer,
 * after which validateAfterPublish may chain one more request before the caller hears of
 * completion.
 */
#include "community/CommunityClient.h"

#include <utility>

#include "community/CommunityDocuments.h"
#include "content/ServiceAddress.h"
#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"

namespace korvel {
namespace {

// Short answers stay in memory, longer ones go to the answer file.
constexpr size_t kSmallAnswer = 5;
// Used where an answer is expected to be read from memory: publications, account creation and
// checks. An answer of 1024 bytes still stays there, while one more byte sends it to the answer
// file.
constexpr size_t kAccountAnswer = 1024;
// The fixed pieces around a published category: declaration, KML root
// and "</kml>" (the folder's end is counted with the folder text).
constexpr size_t kPublicationFrame = kCommunityXmlDeclaration.size() + kCommunityKmlRoot.size() + 6;
// The fixed pieces of an icon document: declaration, "<cr>", protocol,
// "<mic><![CDATA[", "]]></mic>" and "</cr>".
constexpr size_t kMediaFrame = kCommunityXmlDeclaration.size() + 4 + kCommunityProtocol.size() + 14 + 9 + 5;

}  // namespace

// The settings are read only at this moment. The client keeps its own copy and derives its base
// URL once in the constructor, so a later change in the store does not reach a client that already
// exists.
CommunitySetup CommunityClient::setupFromSettings(std::string deviceId, std::string dataFolder,
                                                  platform::MessageSink* events) {
    CommunitySetup setup;
    setup.serviceAddress = getSettingString(kServiceAddressKey);
    setup.digestKey = getSettingString(kDigestKeyKey);
    setup.deviceId = std::move(deviceId);
    setup.dataFolder = std::move(dataFolder);
    setup.events = events;
    return setup;
}

// An empty result is the switch for the whole class: the request methods test baseUrl_ and refuse
// with it empty.
std::string CommunityClient::communityBaseUrl(std::string_view address) {
    const ServiceBase base = readServiceBase(address);
    return base.online() ? base.address + "/community/" : std::string();
}

// Members are initialised in their declaration order, so setup_ must stay declared before baseUrl_
// and the channels, which read it after the parameter has been moved from. The upload channel
// receives a reference to this client before the constructor body has run.
CommunityClient::CommunityClient(DBManager* database, FavouritesDB* favourites, CommunitySetup setup)
    : database_(database),
      favourites_(favourites),
      setup_(std::move(setup)),
      baseUrl_(communityBaseUrl(setup_.serviceAddress)),
      account_(database),
      upload_(*this, favourites, setup_.events),
      download_(CommunityChannel::kDownload, setup_.events) {
    // A database that did not exist before gets its tables here, ahead of the account being loaded
    // from it.
    if (database_ != nullptr && database_->existed() == 0) {
        prepareDatabase(*database_);
    }
    // The order matters: the user element is made from the loaded account, and updateReady() needs
    // that element and both answer paths, so it comes last.
    account_.load();
    buildUserElement();
    uploadAnswerPath_ = dataPath(kUploadAnswer);
    downloadAnswerPath_ = dataPath(kDownloadAnswer);
    updateReady();
}

CommunityClient::~CommunityClient() {
    // Both channels are stopped while they are whole: a report that is
    // still running (a channel is no longer busy while it hands its answer
    // over) would otherwise call into a channel being destroyed.
    download_.cancel();
    upload_.cancel();
}

std::string CommunityClient::dataPath(std::string_view name) const {
    return setup_.dataFolder + "/" + std::string(name);
}

// With no password or digest key the digest is empty, and then the user element is empty too.
// ready_ is not touched, so call updateReady() after this when the account changes.
void CommunityClient::buildUserElement() {
    const std::string digest = communityPasswordDigest(account_.password(), setup_.digestKey, setup_.deviceId);
    userElement_ = communityUserElement(account_.accountId(), account_.userName(), digest, setup_.deviceId);
}

// Takes a snapshot that does not follow later changes. The request methods do not consult it, as
// each tests just what it needs; validateAfterPublish does.
void CommunityClient::updateReady() {
    ready_ = favourites_ != nullptr && database_ != nullptr && !baseUrl_.empty() && !userElement_.empty() &&
             account_.hasCredentials() && !uploadAnswerPath_.empty() && !downloadAnswerPath_.empty();
}

void CommunityClient::cancelAll() {
    upload_.cancel();
    download_.cancel();
}

// Kind and local id stay 0 until the caller sets them. A streamed request passes an empty body,
// and its caller replaces the length of 0 afterwards.
CommunityChannel::Request CommunityClient::request(const char* command, std::string body, size_t memoryLimit,
                                                   std::string answerPath, const CommunityCallbacks& callbacks) const {
    CommunityChannel::Request r;
    r.url = baseUrl_ + command + "/";
    // The size must be taken before the next line moves the body away.
    r.length = int64_t(body.size());
    r.body = std::move(body);
    r.memoryLimit = memoryLimit;
    r.answerPath = std::move(answerPath);
    r.callbacks = callbacks;
    return r;
}

int CommunityClient::publishCategory(int32_t categoryId, const CommunityCallbacks& callbacks, bool temporary) {
    if (upload_.busy()) {
        return upload_.refuse(kCommunityBusy);
    }
    // A temporary publication needs no account, so an empty user element stops only a lasting one.
    if (baseUrl_.empty() || favourites_ == nullptr || categoryId == 0 || (!temporary && userElement_.empty())) {
        return upload_.refuse(kCommunityNotPossible);
    }
    // Both out pointers are null because only the presence of an expiry time counts here, not
    // whether it has passed. Such a category is detached before it is published for good.
    if (!temporary && expireDate(categoryId, nullptr, nullptr)) {
        detachItem(categoryId);
    }
    std::vector<int32_t> ids = favourites_->favouriteIdsInCategory(categoryId);
    if (ids.empty()) {
        return upload_.refuse(kCommunityCannotStart);
    }
    std::string wrapper = communityPublishWrapper(userElement_, temporary);
    CommunityChannel::Request r = request("publish", {}, kAccountAnswer, uploadAnswerPath_, callbacks);
    r.kind = temporary ? kCommunityPublishTemporary : kCommunityPublish;
    r.localId = categoryId;
    // The body is streamed, so its length is added up beforehand and must match the bytes sent.
    // The frame is 38 + 45 + 6 = 89 bytes; any change to the fixed pieces or to the folder and
    // placemark texts must be made in both the stream and this sum.
    r.length = int64_t(wrapper.size() + kPublicationFrame + favourites_->folderTextLength(categoryId) +
                       favourites_->placemarksTextLength(categoryId));
    // The handler gets a plain pointer to this client. It stays valid because the destructor
    // cancels the upload channel first.
    r.answer = &CommunityClient::onPublishAnswer;
    r.answerContext = this;
    return upload_.startPublication(std::move(r), std::move(wrapper), std::move(ids));
}

// The icon is attached to a published category, so the category must already have a non-zero
// server id in the favourites.
int CommunityClient::publishMedia(int32_t categoryId, const CommunityCallbacks& callbacks, bool temporary) {
    if (upload_.busy()) {
        return upload_.refuse(kCommunityBusy);
    }
    uint32_t serverId = 0;
    if (baseUrl_.empty() || favourites_ == nullptr || (!temporary && userElement_.empty()) ||
        !favourites_->communityServerId(1, categoryId, serverId) || serverId == 0) {
        return upload_.refuse(kCommunityNotPossible);
    }
    std::string path;
    uint64_t size = 0;
    std::string extension;
    if (!favourites_->categoryIconFile(categoryId, path, size, extension)) {
        return upload_.refuse(kCommunityCannotStart);
    }
    std::string item = communityMediaItem(temporary ? std::string() : userElement_, serverId, extension);
    CommunityChannel::Request r = request("publish", {}, kSmallAnswer, uploadAnswerPath_, callbacks);
    r.kind = kCommunityPublishMedia;
    r.localId = categoryId;
    // Base64 writes 4 characters for each started group of 3 bytes: an icon of 10 bytes gives 4 *
    // (12 / 3) = 16. The stream must therefore hold no line breaks, or the length would be too
    // small.
    r.length = int64_t(item.size() + kMediaFrame + 4 * ((size + 2) / 3));
    return upload_.startMedia(std::move(r), std::move(item), path);
}

int CommunityClient::vote(const CommunityCallbacks& callbacks, uint32_t serverId, uint32_t rating) {
    if (upload_.busy()) {
        return upload_.refuse(kCommunityBusy);
    }
    if (baseUrl_.empty() || userElement_.empty() || serverId == 0 || rating < 1 || rating > 5) {
        return upload_.refuse(kCommunityNotPossible);
    }
    // The local record is written before the request is posted, not when the answer arrives.
    recordVote(serverId, rating);
    CommunityChannel::Request r = request("vote", communityVoteDocument(userElement_, serverId, rating), kSmallAnswer,
                                          uploadAnswerPath_, callbacks);
    r.kind = kCommunityVote;
    return upload_.start(std::move(r), false);
}

int CommunityClient::createPublisher(std::string_view userName, std::string_view password,
                                     const CommunityCallbacks& callbacks, std::string answerPath) {
    if (upload_.busy()) {
        return upload_.refuse(kCommunityBusy);
    }
    if (baseUrl_.empty() || userName.empty() || password.empty() || setup_.deviceId.empty()) {
        return upload_.refuse(kCommunityNotPossible);
    }
    CommunityChannel::Request r = request("create", communityCreateDocument(userName, password, setup_.deviceId),
                                          kAccountAnswer, std::move(answerPath), callbacks);
    r.kind = kCommunityAccount;
    return upload_.start(std::move(r), false);
}

// The password selects the document, so an empty one is valid input here, not an error.
int CommunityClient::check(std::string_view userName, std::string_view password, const CommunityCallbacks& callbacks,
                           std::string answerPath) {
    if (upload_.busy()) {
        return upload_.refuse(kCommunityBusy);
    }
    const std::string digest = communityPasswordDigest(password, setup_.digestKey, setup_.deviceId);
    // A given password with an empty digest means that the digest key is empty; a login check
    // cannot be built then, while a nickname check still can.
    if (baseUrl_.empty() || userName.empty() || setup_.deviceId.empty() || (!password.empty() && digest.empty())) {
        return upload_.refuse(kCommunityNotPossible);
    }
    std::string body = password.empty() ? communityNicknameCheckDocument(userName)
                                        : communityLoginCheckDocument(userName, digest, setup_.deviceId);
    CommunityChannel::Request r = request("check", std::move(body), kAccountAnswer, std::move(answerPath), callbacks);
    r.kind = kCommunityAccount;
    return upload_.start(std::move(r), false);
}

int CommunityClient::listCategories(const CommunityCallbacks& callbacks, std::string_view filter,
                                    std::string_view sortKey, std::string_view country,
                                    const std::vector<uint32_t>& ids, std::string answerPath) {
    // The path is required because a list longer than 5 bytes goes to the answer file. There is no
    // busy test here; a transfer already running is left to start().
    if (baseUrl_.empty() || answerPath.empty()) {
        return download_.refuse(kCommunityNotPossible);
    }
    CommunityChannel::Request r = request("list", communityListDocument(filter, sortKey, country, ids), kSmallAnswer,
                                          std::move(answerPath), callbacks);
    r.kind = kCommunityList;
    return download_.start(std::move(r), false);
}

int CommunityClient::getItem(const CommunityCallbacks& callbacks, uint32_t serverId, uint32_t lastUpdate,
                             std::string answerPath) {
    if (baseUrl_.empty() || serverId == 0 || answerPath.empty()) {
        return download_.refuse(kCommunityNotPossible);
    }
    CommunityChannel::Request r =
        request("get", communityGetDocument(serverId, lastUpdate), kSmallAnswer, std::move(answerPath), callbacks);
    r.kind = kCommunityGet;
    return download_.start(std::move(r), false);
}

// The busy test is left to start(), which also needs fromCallback to accept a call made from
// within the channel's own report.
int CommunityClient::validate(int32_t categoryId, const CommunityCallbacks& callbacks, bool fromCallback) {
    uint32_t serverId = 0;
    if (baseUrl_.empty() || favourites_ == nullptr || !favourites_->communityServerId(1, categoryId, serverId) ||
        serverId == 0) {
        return upload_.refuse(kCommunityNotPossible);
    }
    CommunityChannel::Request r = request("validate", communityValidateDocument(userElement_, serverId), kSmallAnswer,
                                          uploadAnswerPath_, callbacks);
    // Validation shares its kind with votes. The local id tells them apart, as vote() leaves it 0.
    r.kind = kCommunityVote;
    r.localId = categoryId;
    return upload_.start(std::move(r), fromCallback);
}

// The answer handler has already run when this is called. A category with an expiry time may be
// validated without a ready account. False covers both a validation that may not run and one that
// start() or validate() refused, so the caller completes at once in either case.
bool CommunityClient::validateAfterPublish(int32_t categoryId, const CommunityCallbacks& callbacks) {
    const bool mayRun = (expireDate(categoryId, nullptr, nullptr) || ready_) && !upload_.busy() && !publishFailed_;
    return mayRun && validate(categoryId, callbacks, true) == 1;
}

// Static so that it fits the plain function pointer of the request. The answered id is the
// category that publishCategory stored as the local id.
void CommunityClient::onPublishAnswer(void* self, const char* text, size_t received) {
    auto* client = static_cast<CommunityClient*>(self);
    client->applyPublishAnswer(client->upload_.answeredLocalId(), text, received);
}

}  // namespace korvel

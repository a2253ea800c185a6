/*
 * Checks the rows the community functions keep in the local database: the group, the published
 * items, the votes and the account. The fixture supplies the database, the favourites store and
 * the client; makeClient builds a new client on the same database and so stands for the next
 * program start. Most tests call the client or the account and then count rows with plain SQL,
 * which shows what was stored and not only what was returned. The last test needs no database and
 * reads publish answers alone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "community/CommunityFixture.h"
#include "community/CommunityPublishAnswer.h"
#include "storage/SqlStatement.h"

namespace korvel::test {
namespace {

// Preparing has to be repeatable: a second run keeps the group's id, since categories refer to it
// through their groupId. A duplicate group is inserted by hand and must be reduced to one, and a
// dropped table must be made again. directQuery returns 0 on success.
TEST_F(CommunityTest, PreparingLeavesExactlyOneCommunityGroup) {
    const std::string groups = "SELECT count(1) FROM groups WHERE groupName = 'community'";
    ASSERT_EQ(count(groups), 1);
    const int64_t id = count("SELECT groupId FROM groups WHERE groupName = 'community'");
    EXPECT_TRUE(CommunityClient::prepareDatabase(db));
    EXPECT_EQ(count("SELECT groupId FROM groups WHERE groupName = 'community'"), id);
    ASSERT_EQ(db.directQuery("INSERT INTO groups VALUES (NULL, 'community', 0, 'false', 'default', 0, 0, 'true');"), 0);
    ASSERT_EQ(count(groups), 2);
    EXPECT_TRUE(CommunityClient::prepareDatabase(db));
    EXPECT_EQ(count(groups), 1);
    EXPECT_TRUE(CommunityClient::tablesExist(db));
    ASSERT_EQ(db.directQuery("DROP TABLE communities_items_votes;"), 0);
    EXPECT_FALSE(CommunityClient::tablesExist(db));
    EXPECT_TRUE(CommunityClient::prepareDatabase(db));
    EXPECT_TRUE(CommunityClient::tablesExist(db));
}

// The first argument of upsertCommunityItem is the type, 1 for a category and 2 for a favourite,
// followed by the local and the server id. The last one is the expiry: an hour ahead makes the
// first category temporary, while 0 leaves the other one lasting.
TEST_F(CommunityTest, TemporaryCategoriesAreDetachedAtTheNextStart) {
    makeClient();
    const int32_t temporary = addCategory("Ausflug", {"Malbun", "Steg"});
    const int32_t lasting = addCategory("Museen", {"Landesmuseum"});
    const int32_t plain = addCategory("Eigen", {"Garten"});
    const uint32_t future = uint32_t(std::time(nullptr)) + 3600;
    ASSERT_TRUE(store->upsertCommunityItem(1, temporary, 700, 0, "", 0, false, 900, future));
    for (int32_t favourite : store->favouriteIdsInCategory(temporary)) {
        ASSERT_TRUE(store->upsertCommunityItem(2, favourite, 700 + favourite, 0, "", 0, false, 900, 0));
    }
    ASSERT_TRUE(store->upsertCommunityItem(1, lasting, 701, 5, "bea", 0, false, 900, 0));
    const int32_t community = store->groupIdByName("community");
    const int32_t user = store->groupIdByName("user");
    ASSERT_EQ(store->categoryGroupId(temporary), community);

    makeClient();  // the next start
    // Compares the expiry with the clock and so leaves a category that has an hour to go.
    // detachTemporaryItems below does not wait for the expiry and detaches it at once.
    client->detachExpiredItems();
    EXPECT_EQ(store->categoryGroupId(temporary), community) << "not expired yet";
    client->detachTemporaryItems();
    EXPECT_EQ(store->categoryGroupId(temporary), user);
    // The rows of the favourites must go together with their category's, although they carry no
    // expiry of their own. Id 701 is left out because the lasting category holds it.
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info WHERE id >= 700 AND id <> 701"), 0);
    EXPECT_EQ(store->categoryGroupId(lasting), community);
    // Detaching removes the bookkeeping only; both favourites stay in the category.
    EXPECT_EQ(store->countFavouritesInCategory(temporary), 2);
    // Without any bookkeeping row the category still goes back to the user's.
    ASSERT_EQ(executeBound(db, "UPDATE categories SET groupId = ?1 WHERE categoryId = ?2;", {community, plain}), 0);
    EXPECT_TRUE(client->detachItem(plain));
    EXPECT_EQ(store->categoryGroupId(plain), user);
}

TEST_F(CommunityTest, SecondVoteReplacesRatingAndDate) {
    saveAccount(42, "anna", "secret");
    makeClient();
    // A null rating pointer is allowed and just asks whether there is a vote.
    EXPECT_FALSE(client->votedRating(812, nullptr));
    EXPECT_TRUE(client->recordVote(812, 2));
    // Sets the date back to 1, so that the new date shows even when both votes fall into the same
    // second.
    ASSERT_EQ(db.directQuery("UPDATE communities_items_votes SET date = 1;"), 0);
    EXPECT_TRUE(client->recordVote(812, 5));
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_votes"), 1);
    EXPECT_GT(count("SELECT date FROM communities_items_votes"), 1);
    float rating = 0;
    ASSERT_TRUE(client->votedRating(812, &rating));
    EXPECT_EQ(rating, 5.0f);
}

// The quotes in the name and the password would break a statement put together from text, so they
// must come back unchanged. The password is stored as base64: its ten bytes give 16 characters,
// two of them padding.
TEST_F(CommunityTest, AccountRoundTripsThroughItsRows) {
    saveAccount(42, "o'neil \"x\"", "pa'ss\"word");
    EXPECT_EQ(count("SELECT count(1) FROM communities_settings"), 3);
    std::string stored;
    ASSERT_TRUE(queryBoundText(db, "SELECT value FROM communities_settings WHERE key = 'password';", {}, stored));
    EXPECT_EQ(stored, "cGEnc3Mid29yZA==");
    CommunityAccount account(&db);
    ASSERT_TRUE(account.load());
    EXPECT_EQ(account.accountId(), 42u);
    EXPECT_EQ(account.userName(), "o'neil \"x\"");
    EXPECT_EQ(account.password(), "pa'ss\"word");
    // A second save replaces the rows.
    saveAccount(43, "bea", "pw");
    EXPECT_EQ(count("SELECT count(1) FROM communities_settings"), 3);
    // With one of the three rows missing the load fails as a whole. The object had loaded account
    // 42 before, so this also shows that a failed load does not keep the earlier credentials.
    ASSERT_EQ(db.directQuery("DELETE FROM communities_settings WHERE key = 'username';"), 0);
    EXPECT_FALSE(account.load());
    EXPECT_FALSE(account.hasCredentials());
}

TEST_F(CommunityTest, PublishAnswerStoresItsRowsInOneTransaction) {
    saveAccount(42, "anna", "secret");
    makeClient();
    const int32_t category = addCategory("Vaduz", {"Rathaus"});
    const int32_t favourite = store->favouriteIdsInCategory(category).at(0);
    // An entry is local id, server id and last update, closed by a semicolon. The category's entry
    // in "bc" becomes a row of type 1 and the favourite's in "bf" one of type 2; the trailing "x"
    // is no entry and must not spoil the others.
    const std::string answer = "<sr><cs>1,1,0,0</cs><bc>" + std::to_string(category) + ",812,900;</bc><bf>" +
                               std::to_string(favourite) + ",813,901;x</bf></sr>";
    EXPECT_TRUE(client->applyPublishAnswer(category, answer.c_str(), answer.size()));
    EXPECT_FALSE(client->publishFailed());
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info WHERE type = 1 AND id = 812 AND last_update = 900 "
                    "AND local_id = " +
                    std::to_string(category)),
              1);
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info WHERE type = 2 AND id = 813"), 1);
    EXPECT_EQ(store->categoryGroupId(category), store->groupIdByName("community"));
}

// The leading 0 in "cs" refuses the publication, so the entry in "bc" is dropped although it is
// well formed. The fourth number, 1234, becomes the category's last change, and the category stays
// in the user's group.
TEST_F(CommunityTest, RefusedPublishAnswerStoresNothingAndStampsTheCategory) {
    makeClient();
    const int32_t category = addCategory("Vaduz", {"Rathaus"});
    const std::string answer = "<sr><cs>0,0,0,1234</cs><bc>" + std::to_string(category) + ",812,900;</bc></sr>";
    EXPECT_FALSE(client->applyPublishAnswer(category, answer.c_str(), answer.size()));
    EXPECT_TRUE(client->publishFailed());
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info"), 0);
    EXPECT_EQ(store->categoryLastChange(category), 1234u);
    EXPECT_EQ(store->categoryGroupId(category), FavouritesDB::kUserGroup);
}

TEST(CommunityPublishAnswer, ReadsStatusAndEntries) {
    struct Case {
        const char* text;
        bool accepted;
        size_t entries;
        bool statusGiven;
    };
    // A refusal in "cs" or in "fs" empties the entries, and so does a status with too few numbers.
    // Without a status the entries alone make the answer accepted: of "x,1,2;5,812,900;6,1" only
    // the middle one has three numbers and counts. Outside "sr" nothing is read.
    const Case cases[] = {
        {"<sr><cs>1,0,0,0</cs><bc>5,812,900;</bc></sr>", true, 1, true},
        {"<sr><cs>0,0,0,0</cs><bc>5,812,900;</bc></sr>", false, 0, false},
        {"<sr><cs>1,1</cs><bc>5,812,900;</bc></sr>", false, 0, true},
        {"<sr><fs>0,0,1</fs><bc>5,812,900;</bc></sr>", false, 0, false},
        {"<sr><bc>x,1,2;5,812,900;6,1</bc></sr>", true, 1, false},
        {"<bc>5,812,900;</bc>", false, 0, false},
        {"<sr><cs>2,0,0,0</cs></sr>", false, 0, true},
        {"", false, 0, false},
    };
    for (const Case& c : cases) {
        const CommunityPublishAnswer answer = CommunityPublishAnswer::parse(c.text);
        EXPECT_EQ(answer.accepted(), c.accepted) << c.text;
        EXPECT_EQ(answer.entries.size(), c.entries) << c.text;
        EXPECT_EQ(answer.statusGiven, c.statusGiven) << c.text;
    }
    const CommunityPublishAnswer one = CommunityPublishAnswer::parse("<sr><bc>5,812,900;</bc></sr>");
    // Asserted and not just expected, since the lines below index the first entry.
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0].localId, 5);
    EXPECT_EQ(one.entries[0].serverId, 812u);
    EXPECT_EQ(one.entries[0].lastUpdate, 900u);
}

}  // namespace
}  // namespace korvel::test

// The service's answers to the account requests: nickname check, login
// check and creation, with the damaged and partial answers a real service
// may send.
#include "community/CommunityAccountAnswer.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(CommunityAccountAnswer, ReadsTheThreeAnswers) {
    struct Case {
        const char* text;
        bool nickname;
        int nicknameFlag;
        bool loginAccepted;
        bool loginRefused;
        uint32_t loginId;
        bool creationAccepted;
        uint32_t creationId;
    };
    const Case cases[] = {
        {"<sr><ck><pbxs>1</pbxs></ck></sr>", true, 1, false, true, 0, false, 0},
        {"<sr><ck><pbxs>0</pbxs></ck></sr>", true, 0, false, true, 0, false, 0},
        {"<sr><ck><ua>1,1,0,4711</ua></ck></sr>", false, 0, true, false, 4711, false, 0},
        {"<sr><ck><ua>1,0,0,0</ua></ck></sr>", false, 0, false, true, 0, false, 0},
        // Flags that are neither an acceptance nor a refused password.
        {"<sr><ck><ua>0,1,0,9</ua></ck></sr>", false, 0, false, false, 9, false, 0},
        {"<sr><ct><pb>1,0,4712</pb></ct></sr>", false, 0, false, true, 0, true, 4712},
        {"<sr><ct><pb>1,0,0</pb></ct></sr>", false, 0, false, true, 0, false, 0},
        {"<sr><ct><pb>1,1,5</pb></ct></sr>", false, 0, false, true, 0, false, 5},
        // Outside "sr", in the wrong group, or too few numbers: not read.
        {"<ck><pbxs>1</pbxs></ck>", false, 0, false, true, 0, false, 0},
        {"<sr><ct><ua>1,1,0,3</ua></ct></sr>", false, 0, false, true, 0, false, 0},
        {"<sr><ck><ua>1,1</ua></ck></sr>", false, 0, false, true, 0, false, 0},
        {"<sr><ck><pbxs>x</pbxs>", false, 0, false, true, 0, false, 0},
        {"", false, 0, false, true, 0, false, 0},
    };
    for (const Case& c : cases) {
        const CommunityAccountAnswer a = CommunityAccountAnswer::parse(c.text);
        EXPECT_EQ(a.hasNicknameFlag, c.nickname) << c.text;
        EXPECT_EQ(a.nicknameFlag, c.nicknameFlag) << c.text;
        EXPECT_EQ(a.loginAccepted(), c.loginAccepted) << c.text;
        EXPECT_EQ(a.loginRefused(), c.loginRefused) << c.text;
        EXPECT_EQ(a.loginAccountId, c.loginId) << c.text;
        EXPECT_EQ(a.creationAccepted(), c.creationAccepted) << c.text;
        EXPECT_EQ(a.creationAccountId, c.creationId) << c.text;
    }
}

TEST(CommunityAccountAnswer, AnUnreadableFileGivesAnEmptyAnswer) {
    const CommunityAccountAnswer a = CommunityAccountAnswer::parseFile("/nonexistent/uri.tmp");
    EXPECT_FALSE(a.hasNicknameFlag || a.hasLogin || a.hasCreation);
}

}  // namespace
}  // namespace korvel

// The links the detail screen hands to the desktop's opener.
#include "screens/poi/PoiLinks.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Runs two string checks, one on web addresses and one on mail addresses, over tables of accepted
// and refused inputs; a failing row prints its input.
TEST(PoiLinksTest, OnlyPlainHttpAndHttpsPagesOpen) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme matches in any letter case and needs a host right after its two slashes. A space
    // or tab refuses the whole string, however good its start is.
    const Case cases[] = {
        {"https://www.kunstmuseum.li/", true},
        {"http://example.li/a?b=c", true},
        {"HTTPS://EXAMPLE.LI", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"http://example.li --new-window", false},
        {"http://example.li\tx", false},
        {"https://", false},
        {"https:///etc", false},
        {"www.example.li", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableWebPage(c.url), c.opens) << c.url;
}

TEST(PoiLinksTest, OnlyAPlainAddressIsWrittenTo) {
    struct Case {
        const char* address;
        bool plain;
    };
    // The refusals cover a query after the domain, spaces, a second @, an empty local part, a
    // domain without a dot, a leading hyphen and a trailing newline.
    const Case cases[] = {
        {"mail@kunstmuseum.li", true},
        {"first.last+poi@post.example.li", true},
        {"a@b.c?subject=x", false},
        {"a b@c.li", false},
        {"a@b@c.li", false},
        {"@c.li", false},
        {"a@li", false},
        {"a@-c.li", false},
        {"a@c.li\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPlainMailAddress(c.address), c.plain) << c.address;
}

}  // namespace
}  // namespace korvel

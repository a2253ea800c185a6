// The fakes of the hosts: the toolkit's environment, which it finds through
// its locator, is installed for the life of this object; the others are
// handed to the stacks and screens a test builds. A tool, benchmark or test that draws screens
// without the program states so with one of these, and installs or hands
// over its own host where it stubs a behaviour.
#pragma once

#include "support/fakes/FakeCommunityHost.h"
#include "support/fakes/FakeFavouritesHost.h"
#include "support/fakes/FakeMapScreenHost.h"
#include "support/fakes/FakeMenuHost.h"
#include "support/fakes/FakePoiHost.h"
#include "support/fakes/FakeSearchHost.h"
#include "support/fakes/FakeStackHost.h"
#include "support/fakes/FakeToolkitEnvironment.h"

namespace korvel::test {

class FakeHosts {
public:
    FakeHosts();
    ~FakeHosts();
    FakeHosts(const FakeHosts&) = delete;
    FakeHosts& operator=(const FakeHosts&) = delete;

    FakeToolkitEnvironment environment;
    FakeStackHost stack;
    FakeMenuHost menu;
    FakeSearchHost search;
    FakePoiHost poi;
    FakeFavouritesHost favourites;
    FakeCommunityHost community;
    FakeMapScreenHost mapScreen;
};

}  // namespace korvel::test

// The fakes of the hosts: the toolkit's environment, which it finds through
// its locator, is installed for the life of this object; the others are
// handed to the stacks and screens a test builds. A tool, benchmark or test that draws screens
// without the program states so with one of these, and installs or hands
// over its own host where it stubs a behaviour.
#pragma once

#include "fakes/FakeCommunityHost.h"
#include "fakes/FakeFavouritesHost.h"
#include "fakes/FakeMapScreenHost.h"
#include "fakes/FakeMenuHost.h"
#include "fakes/FakePoiHost.h"
#include "fakes/FakeSearchHost.h"
#include "fakes/FakeStackHost.h"
#include "fakes/FakeToolkitEnvironment.h"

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

// The screens' tests over a real settings store: a user database in the
// test's folder with the default settings, published as the process-wide
// store, the menu host the screens under test are built with, and a map
// screen stand-in as the stack's root.
#pragma once

#include "core/Publications.h"
#include "screens/settings/SettingsHost.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/UserSchema.h"
#include "support/hosts/TestHosts.h"
#include "ui/UiFixtures.h"

#include <memory>

namespace korvel::test {

class SettingsStoreTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bool created = false;
        ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
        settings = std::make_unique<SettingsStore>(&db);
        published().settings = settings.get();
    }
    void TearDown() override {
        screen.destroyAll();
        published().settings = nullptr;
        settings.reset();
        UiTest::TearDown();
    }
    // Takes the menu host for the screens a test builds (context()) and
    // puts the map screen's stand-in at the root.
    void start(FakeMenuHost& host) {
        menuHost = &host;
        screen.show(new ProbeDialog("Map"));
    }
    MenuContext context() { return {*menuHost, screen}; }
    SettingsContext settingsContext() { return {*menuHost, *menuHost, *menuHost, screen}; }
    // A key on the question on top.
    void answer(int key) {
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
    }

    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    TestScreen screen{480, 800};
    FakeMenuHost* menuHost = &testHosts().menu;
};

}  // namespace korvel::test

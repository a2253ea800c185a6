// The screens' tests over a real settings store: a user database in the
// test's folder with the default settings, published as the process-wide
// store, a menu host, and a map screen stand-in as the stack's root.
#pragma once

#include "core/Publications.h"
#include "screens/menus/MenuHost.h"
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
        setMenuHost(&test::testHosts().menu);
        published().settings = nullptr;
        settings.reset();
        UiTest::TearDown();
    }
    // Installs the menu host and puts the map screen's stand-in at the root.
    void start(MenuHost& host) {
        setMenuHost(&host);
        screen.show(new ProbeDialog("Map"));
    }
    // A key on the question on top.
    void answer(int key) {
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
    }

    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    TestScreen screen{480, 800};
};

}  // namespace korvel::test

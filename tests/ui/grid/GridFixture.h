// Shared set-up of the icon grid and grid menu tests: a menu table like
// the main menu's, an images archive with its icons in every size, and a
// headless screen that runs the animation timer on a fake clock.
#pragma once

#include "../UiFixtures.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/grid/GridMenuTable.h"
#include "ui/grid/IconGrid.h"

#include <memory>
#include <vector>

namespace korvel::test {

// Dialogs the menu items open; each records its own opening.
inline int openedDialogs = 0;
inline UIDialog* openProbe() {
    ++openedDialogs;
    return new ProbeDialog("Opened");
}

// The main menu's shape: six items, two without a dialog, all pushed.
inline GridMenuTable mainMenuTable(uint8_t push = 1) {
    GridMenuTable t;
    t.header = {207, 79, 80, 68, 84, {24, 32, 48, 64, 96, 128}};
    const struct {
        const char* icon;
        int command;
        bool opens;
    } rows[] = {{"wheel", 52, true},  {"my_korvel", 308, true}, {"telescope", 53, true},
                {"error", 56, false}, {"wrench", 55, true},     {"information", 3, false}};
    for (const auto& r : rows) {
        GridMenuItem item;
        item.iconName = r.icon;
        item.commandId = r.command;
        item.secondString = r.command;
        item.cellFactory = &IconGridButton::create;
        item.push = push;
        item.dialogFactory = r.opens ? &openProbe : nullptr;
        t.items.push_back(item);
    }
    t.items.push_back(GridMenuItem{});
    return t;
}

// The first n items of the main menu.
inline GridMenuTable firstItems(int n) {
    GridMenuTable t = mainMenuTable();
    t.items.erase(t.items.begin() + n, t.items.end() - 1);
    return t;
}

// Adds the menu items the edition's configuration hides.
class MenuHost : public FakeToolkitEnvironment {
public:
    std::vector<std::pair<std::string, std::string>> hiddenMenuItems() override { return hidden; }

    std::vector<std::pair<std::string, std::string>> hidden;
};

class GridTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        setToolkitEnvironment(&menuHost);
        std::vector<tools::ZbiEntrySpec> entries;
        for (int size : {24, 32, 48, 64, 96, 128}) {
            for (const char* name : {"wheel", "my_korvel", "telescope", "error", "wrench", "information"}) {
                entries.push_back({std::to_string(size) + "/" + name, squarePng(size)});
            }
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
        ASSERT_TRUE(icons.open(writeFile(dir.file("icons.zbi"), bytes))) << icons.lastError();
        cache.setImagesArchive(&icons);
        loadTexts({{52, "Navigate to"},
                   {308, "My Korvel"},
                   {53, "Find"},
                   {56, "Exit"},
                   {55, "Settings"},
                   {3, "About"},
                   {207, "Main menu"},
                   {79, "Back"},
                   {80, "Bk"},
                   {68, "Map"},
                   {84, "Mp"},
                   {85, "%s %s"}});
        openedDialogs = 0;
        setAppTimer(&timer);
        timer.start();
    }
    void TearDown() override {
        setAppTimer(nullptr);
        UiTest::TearDown();
    }
    // Runs the timers for ms milliseconds.
    void after(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timer.tick();
        }
    }

    MenuHost menuHost;
    ZbiArchive icons;
    FakeClock clock;
    TestMessageLoop loop;
    WindowTimer timer{&loop};
};

}  // namespace korvel::test

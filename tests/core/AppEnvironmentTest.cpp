/*
 * Checks how an application environment turns a root folder, a database path and a few identity
 * texts into the values the program works with. The search folders link the larger part: setting
 * the root fills the first, others are set by index, and a lookup answers the folder that holds a
 * file, not the path of the file. The lookup cases share one folder layout and differ in the
 * files, the model code and the second folder. Tests that create files do so in temporary folders
 * or through the device fixture.
 */
#include <gtest/gtest.h>

#include "core/config/AppEnvironment.h"
#include "support/DeviceFixture.h"
#include "support/TempDir.h"

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

namespace korvel {
namespace {

TEST(AppEnvironmentTest, RootFolderGivesFontsAndFirstSearchFolder) {
    AppEnvironment env;
    env.setRootFolder("/card/App");
    EXPECT_EQ(env.rootFolder, "/card/App");
    EXPECT_EQ(env.fontsFolder, "/card/App/fonts");
    EXPECT_EQ(env.searchFolder(0), "/card/App/maps");
    // The first search folder is cut to the path limit.
    env.setRootFolder(std::string(300, 'r'));
    // The 300 characters of the root and the five of "/maps" make 305. The text is cut at the
    // limit rather than refused.
    EXPECT_EQ(env.searchFolder(0).size(), kMaxPathLength);
}

TEST(AppEnvironmentTest, DatabasePathAndDemoDatabase) {
    AppEnvironment env;
    env.setDatabasePath("/data/appdata");
    EXPECT_EQ(env.databasePath, "/data/appdata");
    // "Demo" is put directly behind the path, without a slash, so the demo database lies beside
    // the other one and not below it.
    EXPECT_EQ(env.demoDatabasePath, "/data/appdataDemo");
    // An empty path leaves the demo database where it was.
    env.setDatabasePath("");
    EXPECT_EQ(env.databasePath, "");
    EXPECT_EQ(env.demoDatabasePath, "/data/appdataDemo");
}

TEST(AppEnvironmentTest, IdentityCarriesTheProgramVersion) {
    AppEnvironment env;
    env.setIdentity("Model", "", "App", "App", "Second");
    const IdentityTexts& id = env.identity();
    EXPECT_EQ(id.model, "Model");
    EXPECT_EQ(id.deviceId, "");
    EXPECT_EQ(id.applicationName, "App");
    EXPECT_EQ(id.secondApplicationName, "App");
    // Not among the texts passed in above, so this literal has to follow the program's version.
    EXPECT_EQ(id.version, "10.1.15");
    EXPECT_EQ(id.secondDeviceText, "Second");
}

struct FindFileCase {
    const char* name;
    // This flag and the next say where "a.map" is written, whatever name the case looks for.
    bool inFirst;
    bool inSecond;
    int modelCode;
    bool secondSet;
    int expectedFolder;  // index of the search folder answered
};

class FindFileTest : public ::testing::TestWithParam<FindFileCase> {};

// "a.map inFirst inSecond model0 secondSet": the same text in every build,
// for the test's name and its parameter.
std::string describe(const FindFileCase& c) {
    std::string text = *c.name != '\0' ? c.name : "noName";
    if (c.inFirst) text += " inFirst";
    if (c.inSecond) text += " inSecond";
    text += " model" + std::to_string(c.modelCode);
    if (c.secondSet) text += " secondSet";
    return text;
}

// GoogleTest finds this by its name and uses it for the parameter. Without it the raw bytes of the
// struct would be printed, including a pointer that can change from build to build.
void PrintTo(const FindFileCase& c, std::ostream* out) {
    *out << describe(c) << " answers folder " << c.expectedFolder;
}

// Test names may hold only letters, digits and underscores: "a.map model0" becomes "a_map_model0".
// The expected folder is not part of the name, so two cases that differ only there would clash.
std::string findFileCaseName(const ::testing::TestParamInfo<FindFileCase>& info) {
    std::string name = describe(info.param);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

TEST_P(FindFileTest, AnswersTheFirstFolderHoldingTheFile) {
    const FindFileCase& c = GetParam();
    test::TempDir dir;
    AppEnvironment env;
    env.setRootFolder(dir.path().string());
    std::filesystem::create_directories(env.searchFolder(0));
    if (c.secondSet) {
        env.setSearchFolder(1, dir.path().string() + "/second");
    }
    // Index 2 is never set, so the search meets a gap before it gets to this folder.
    env.setSearchFolder(3, dir.path().string() + "/fourth");
    if (c.inFirst) dir.write("maps/a.map", "1");
    if (c.inSecond) dir.write("second/a.map", "2");
    dir.write("fourth/b.map", "4");
    env.setDeviceModelCode(c.modelCode);
    EXPECT_EQ(env.findFile(c.name), env.searchFolder(c.expectedFolder));
}

// When no folder holds the file, the first one is answered, except with model code 40, which gives
// the second if that is set. An empty name answers the first folder as well.
INSTANTIATE_TEST_SUITE_P(Cases, FindFileTest,
                         ::testing::Values(FindFileCase{"a.map", true, true, 0, true, 0},
                                           FindFileCase{"a.map", false, true, 0, true, 1},
                                           // The absent third folder is skipped.
                                           FindFileCase{"b.map", false, false, 0, true, 3},
                                           FindFileCase{"none.map", false, false, 0, true, 0},
                                           FindFileCase{"none.map", false, false, 40, true, 1},
                                           FindFileCase{"none.map", false, false, 40, false, 0},
                                           FindFileCase{"", true, true, 0, true, 0}),
                         findFileCaseName);

TEST(AppEnvironmentTest, CreatePathMakesEachMissingLevel) {
    test::TempDir dir;
    const std::string base = dir.path().string();
    // A folder that exists already counts as success.
    EXPECT_TRUE(AppEnvironment::createPath(base));
    EXPECT_TRUE(AppEnvironment::createPath(base + "/one//two/"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/one"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/one/two"));
    // A file in the way stops the walk.
    dir.write("blocker", "x");
    EXPECT_FALSE(AppEnvironment::createPath(base + "/blocker/five"));
    EXPECT_FALSE(AppEnvironment::createPath(""));
}

TEST(AppEnvironmentTest, ItinerariesFolderIsCreated) {
    test::TempDir dir;
    AppEnvironment env;
    // Setting this folder also creates it, while the data folder below is a plain field whose
    // assignment leaves the disk alone.
    env.setItinerariesFolder(dir.path().string() + "/itineraries/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "itineraries"));
    env.dataFolder = dir.path().string() + "/missing";
    EXPECT_FALSE(env.dataFolderExists());
    env.dataFolder = dir.path().string();
    EXPECT_TRUE(env.dataFolderExists());
}

TEST(AppEnvironmentTest, InstalledDataIsFoundBesideTheProgramOrOnACard) {
    test::DeviceFixture device;
    const std::string program = device.programFolder();
    // Nothing installed yet.
    EXPECT_EQ(findDataFolderOnCards(program, test::DeviceFixture::kApplicationName), "");
    device.writeInstalledData();
    EXPECT_EQ(findDataFolderOnCards(program, test::DeviceFixture::kApplicationName), device.installedFolder());
    EXPECT_EQ(findDataFolderOnCards(program, "OtherApp"), "");
    // The program folder wins when it holds the images archive itself.
    test::TempDir scratch;
    // An empty file is enough, so the name decides and not the content. The application name plays
    // no part here: "OtherApp" found nothing above.
    scratch.write("images.zbi", "");
    EXPECT_EQ(findDataFolderOnCards(scratch.path().string(), "OtherApp"), scratch.path().string());
}

}  // namespace
}  // namespace korvel

// The file chooser on real folders: the reported paths, the 100-entry
// limit, image names and the image size limit, going up and back, the
// texts of an empty folder, and the start folder as a limit that neither
// ".." nor a link crosses. Then an import chosen through it.
#include "FavouritesScreenFixture.h"
#include "graphics/ImageFixtures.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FileChooserDialog.h"
#include "screens/favourites/JobProgressPane.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Keeps the jobs until the test runs them, as a busy worker would.
class LaterHost : public test::RecordingFavouritesHost {
public:
    // Holding the job back lets a test look at a dialog between posting its work and having the
    // result.
    void postJob(WorkerJob job) override { jobs.push_back(std::move(job)); }
    void runJobs() {
        // The jobs are moved out first, so a job that posts another one adds to the emptied member
        // and does not disturb the vector being looped over. Such a new job waits for the next
        // call.
        auto pending = std::move(jobs);
        const std::atomic<bool> running{false};
        for (auto& job : pending) job(running);
    }
    std::vector<WorkerJob> jobs;
};

struct FileChooserTest : test::FavouritesScreenTest {
    void SetUp() override {
        test::FavouritesScreenTest::SetUp();
        // The start folder is one level below the temporary folder, which leaves room beside it
        // for files that the chooser must not reach.
        root = (dir.path() / "root").string();
        fs::create_directories(root + "/sub/deeper");
        // A dialog beneath the chooser makes its closing visible: the probe is then on top.
        screen.show(new test::ProbeDialog("Probe"));
    }
    // The path is relative to the start folder, and its folder must exist already, since opening a
    // stream creates no folders. The content matters only for images, so one byte is enough
    // elsewhere.
    void write(const std::string& relative, const std::vector<uint8_t>& bytes = {'x'}) {
        std::ofstream(root + "/" + relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    FileChooserDialog* open(int mode, const char* filter) {
        auto* chooser = new FileChooserDialog({favourites, screen}, mode, root, filter);
        // The callback is set before the chooser is shown. The paths of all choosers opened in one
        // test gather in the same vector, so later checks look at its size or its last entry.
        chooser->chosenCallback = [this](UIDialog*, const std::string& path) { chosen.push_back(path); };
        screen.show(chooser);
        return chooser;
    }
    int rowOf(const FileChooserDialog& chooser, const std::string& name) {
        for (size_t i = 0; i < chooser.rowCount(); ++i) {
            if (chooser.row(i).text == name) return int(i);
        }
        return -1;
    }
    void pick(FileChooserDialog& chooser, const std::string& name, int command = ENKey_Soft2) {
        const int row = rowOf(chooser, name);
        // A failed assertion here leaves only this helper, not the test, but it does keep row -1
        // from being selected.
        ASSERT_GE(row, 0) << name;
        chooser.selectRow(row);
        chooser.handleCommand(command);
    }

    std::string root;
    std::vector<std::string> chosen;
};

TEST_F(FileChooserTest, ReportsPathsBelowTheStartFolderAndGoesBackUpToIt) {
    write("home.kml");
    write("sub/deeper/far.kml");
    write("notes.txt");
    // The space after the comma must not end up in the second pattern. notes.txt matches neither
    // pattern and so gets no row.
    FileChooserDialog* chooser = open(FileChooserDialog::kModeImport, "*.kml, *.csv");
    EXPECT_EQ(chooser->patterns(), (std::vector<std::string>{"*.kml", "*.csv"}));
    EXPECT_EQ(rowOf(*chooser, "notes.txt"), -1);
    EXPECT_EQ(chooser->row(0).text, "sub");  // folders first
    pick(*chooser, "home.kml");
    EXPECT_EQ(chosen, std::vector<std::string>{"/home.kml"});

    chooser = open(FileChooserDialog::kModeImport, "*.kml");
    pick(*chooser, "sub", ENKey_Enter);
    pick(*chooser, "deeper", ENKey_Enter);
    EXPECT_EQ(chooser->currentFolder(), root + "/sub/deeper");
    // Up twice reaches the root; back there closes without a choice.
    chooser->handleCommand(ENKey_Soft1);
    EXPECT_EQ(chooser->currentFolder(), root + "/sub");
    chooser->handleCommand(ENKey_Left);
    EXPECT_EQ(chooser->currentFolder(), root);
    // At the start folder the two keys differ: left does nothing and the chooser stays, while the
    // left soft key closes it.
    chooser->handleCommand(ENKey_Left);
    EXPECT_EQ(screen.top(), chooser);
    chooser->handleCommand(ENKey_Soft1);
    // The probe being on top also shows that the first chooser closed when home.kml was chosen.
    // The size of 1 is that earlier choice, so going back reported nothing.
    EXPECT_EQ(topName(), "Probe");
    EXPECT_EQ(chosen.size(), 1u);

    chooser = open(FileChooserDialog::kModeImport, "*.kml");
    pick(*chooser, "sub", ENKey_Enter);
    pick(*chooser, "deeper", ENKey_Enter);
    pick(*chooser, "far.kml");
    // The reported path has the start folder cut off and begins with a slash, even when the file
    // lies two folders down.
    EXPECT_EQ(chosen.back(), "/sub/deeper/far.kml");
}

TEST_F(FileChooserTest, NeitherDotsNorALinkLeaveTheStartFolder) {
    fs::create_directories(dir.path() / "secret");
    std::ofstream(dir.path() / "secret" / "keys.kml") << "x";
    // Two links that differ in where they lead: one to a folder beside the start folder, one to a
    // folder inside it. Only the second may be listed, so the target decides and not the fact of
    // being a link.
    fs::create_directory_symlink(dir.path() / "secret", root + "/outside");
    fs::create_directory_symlink(root + "/sub", root + "/inside");
    FileChooserDialog* chooser = open(FileChooserDialog::kModeImport, nullptr);
    EXPECT_EQ(rowOf(*chooser, ".."), -1);
    EXPECT_EQ(rowOf(*chooser, "outside"), -1);
    EXPECT_GE(rowOf(*chooser, "inside"), 0);
    chooser->handleCommand(ENKey_Left);
    EXPECT_EQ(chooser->currentFolder(), root);
}

TEST_F(FileChooserTest, AFolderOfManyFilesShowsTheFirstHundred) {
    // With the folder made in SetUp there are 151 entries to list, well above the limit.
    for (int i = 0; i < 150; ++i) write("place" + std::to_string(i) + ".kml");
    FileChooserDialog* chooser = open(FileChooserDialog::kModeImport, "*.kml");
    EXPECT_EQ(chooser->rowCount(), FolderListing::kMaxEntries);
}

TEST_F(FileChooserTest, AnEmptyFolderShowsLoadingThenNoItems) {
    LaterHost later;
    later.db = store.get();
    fs::create_directories(root + "/empty");
    auto* chooser = new FileChooserDialog({later, screen}, FileChooserDialog::kModeImport, root + "/empty", "*.kml");
    screen.show(chooser);
    // The job that reads the folder has been posted but not run, so the chooser cannot know yet
    // whether the folder is empty.
    EXPECT_EQ(chooser->emptyListText(), "Loading...");
    later.runJobs();
    // The text is checked after a tick that follows the finished job, since the dialog picks up
    // the result there.
    chooser->onTick();
    EXPECT_EQ(chooser->emptyListText(), "0 items");
}

TEST_F(FileChooserTest, ImageNamesAndTheImageSizeLimit) {
    struct Case {
        const char* name;
        bool image;
    };
    // The ending counts in either case, but a name with a second dot is refused: photo.small.png
    // is no image name here although it ends in .png.
    for (const Case& c : {Case{"photo.PNG", true}, Case{"photo.jpg", true}, Case{"photo.small.png", false},
                          Case{"photo", false}, Case{"photo.kml", false}}) {
        EXPECT_EQ(FileChooserDialog::isImageFileName(c.name), c.image) << c.name;
    }
    // 128 by 128 is 16384 pixels, exactly the limit set below, and is accepted. One more column
    // gives 129 by 128, or 16512, and is refused. The buffers hold four bytes per pixel.
    write("fits.png", test::encodePng(test::png(128, 128, 6, 8, std::vector<uint8_t>(128 * 128 * 4, 0x80))));
    write("wide.png", test::encodePng(test::png(129, 128, 6, 8, std::vector<uint8_t>(129 * 128 * 4, 0x80))));
    write("broken.png", {'n', 'o', 't'});
    const std::pair<const char*, int> refusals[] = {{"wide.png", kTextImageTooLarge},
                                                    {"broken.png", kTextImageUnreadable}};
    for (const auto& [name, text] : refusals) {
        FileChooserDialog* chooser = open(FileChooserDialog::kModeImage, "*.png,*.jpg");
        // The limit is set after the chooser is shown and before the pick, because the image is
        // measured when it is chosen.
        chooser->imagePixelLimit = 16384;
        pick(*chooser, name);
        ASSERT_EQ(topName(), "OptionPane") << name;
        EXPECT_EQ(static_cast<OptionPane*>(screen.top())->messageText(), screenText(text));
        // A refusal leaves the chooser open beneath the message, so the two are closed from the
        // top down before the next file is tried.
        screen.close(screen.top(), false);
        screen.close(chooser, false);
    }
    EXPECT_TRUE(chosen.empty());
    FileChooserDialog* chooser = open(FileChooserDialog::kModeImage, "*.png,*.jpg");
    chooser->imagePixelLimit = 16384;
    pick(*chooser, "fits.png");
    EXPECT_EQ(chosen, std::vector<std::string>{"/fits.png"});
}

TEST_F(FileChooserTest, AFileChosenFromTheCategoriesIsImported) {
    // The chooser opened from the categories starts in the store's favourites folder, so the file
    // has to lie there to get a row.
    const std::string folder = store->setup().favouritesFolder;
    std::ofstream(folder + "bridges.kml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
           "<Folder><name>Bridges</name><Placemark><name>Alte Rheinbruecke</name><Point>"
           "<coordinates>9.5106,47.1418,0</coordinates></Point></Placemark></Folder></Document></kml>\n";
    auto* categories =
        new FavouritesCategoriesDialog({favourites, screen}, FavouritesCategoriesDialog::kModeManage,
                                       FavouritesCategoriesDialog::kUserKind, nullptr, 0, nullptr, nullptr);
    screen.show(categories);
    categories->itemChosen(FavouritesCategoriesDialog::kCommandImport);
    ASSERT_EQ(topName(), "FileChooserDialog");
    // The cast relies on the name check just before it, which ends the test if another dialog is
    // on top.
    auto* chooser = static_cast<FileChooserDialog*>(screen.top());
    pick(*chooser, "bridges.kml");
    ASSERT_EQ(topName(), "JobProgressPane");
    auto* pane = static_cast<JobProgressPane*>(screen.top());
    // Nothing is run or waited for here: with this host the import has finished by the time the
    // pane is looked at.
    EXPECT_TRUE(pane->job().done.load()) << pane->job().message();
    screen.close(pane, false);
    int32_t id = 0;
    // The category takes its name from the Folder element, Bridges, not from the file name
    // bridges.kml, and it goes into the user group.
    ASSERT_TRUE(store->findCategoryByName("Bridges", store->groupIdByName("user"), id)) << pane->job().message();
    EXPECT_EQ(store->countFavouritesInCategory(id), 1);
    ASSERT_EQ(screen.top(), categories);
    bool listed = false;
    // The categories dialog was opened before the import, so this row can appear only if it reads
    // its list again afterwards.
    for (size_t i = 0; i < categories->rowCount(); ++i) listed = listed || categories->row(i).text == "Bridges";
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace korvel

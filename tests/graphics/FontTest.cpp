/*
 * Exercises the canvas's fonts: opening built-in faces and font files, choosing a face by family
 * and style, turning text and measuring it. Each test has its own canvas and temporary folder, and
 * a Font needs that canvas as its owner before it can open a face. Several tests need the DejaVu
 * files to be installed at the path below. Many widths are compared with each other instead of
 * with fixed numbers, so they do not depend on exact glyph sizes.
 */
#include "graphics/CanvasFixture.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontSet.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace korvel::test {
namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

class FontTest : public CanvasTest {
protected:
    Font* font() { return canvas.currentFont(); }
    // Gives an empty name for a null font or one without a face, so a failed open shows as a
    // mismatch and not as a crash.
    std::string familyOf(Font* f) { return f && f->face() ? f->face()->family_name : ""; }
    TempDir dir;
};

TEST_F(FontTest, BuiltInFacesServePathsEndingInTheirName) {
    struct Case {
        const char* path;
        bool opens;
    };
    // The slash is part of the match: a bare "vera.ttf" fails, and so does "/xvera.ttf", although
    // it ends in the same letters.
    for (const Case& c : {Case{"/vera.ttf", true}, Case{"fonts/vera.ttf", true}, Case{"/verab.ttf", true},
                          Case{"vera.ttf", false}, Case{"/verai.ttf", false}, Case{"/xvera.ttf", false}}) {
        Font f;
        f.setOwner(&canvas);
        EXPECT_EQ(f.openFace(c.path), c.opens) << c.path;
    }
    Font orphan;
    EXPECT_FALSE(orphan.openFace("/vera.ttf"));  // no owner library
}

TEST_F(FontTest, FontFilesOpenThroughTheFileLayer) {
    Font f;
    f.setOwner(&canvas);
    ASSERT_TRUE(f.openFace(std::string(kDejaVu) + "DejaVuSans.ttf"));
    EXPECT_EQ(familyOf(&f), "DejaVu Sans");
    EXPECT_TRUE(f.setPixelSize(12));
    EXPECT_GT(f.textWidth("Vaduz", true, false), 20);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // font opens it.
    std::ofstream(dir.file("broken.ttf")) << "not a font";
    // A failed open also drops the face held before: DejaVu Sans is gone, and the width falls to
    // 0.
    EXPECT_FALSE(f.openFace(dir.file("broken.ttf")));
    EXPECT_EQ(f.face(), nullptr);
    EXPECT_EQ(f.textWidth("Vaduz", true, false), 0);
}

TEST_F(FontTest, FamilyFallsBackToVeraWithoutItsBoldFace) {
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSansCondensed.ttf", dir.file("DejaVuSansCondensed.ttf"));
    canvas.setFontFolder(dir.path().string());
    // The regular file alone is not enough; without its bold partner the family is passed over.
    EXPECT_EQ(familyOf(font()), "Bitstream Vera Sans");
    // The bold file is looked for under the regular name with a "b" added, hence the new name for
    // the copy.
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSansCondensed-Bold.ttf",
                               dir.file("DejaVuSansCondensedb.ttf"));
    // Setting the same folder again has to load the fonts anew, or the added bold file would go
    // unnoticed.
    canvas.setFontFolder(dir.path().string());
    EXPECT_EQ(familyOf(font()), "DejaVu Sans");  // the condensed style of the family
    FontSet* set = canvas.fontSet();
    EXPECT_EQ(set->getFace(0, 12, true, true), set->defaultFont());   // both flags: regular
    EXPECT_EQ(set->getFace(0, 12, false, true), set->defaultFont());  // no italic file: regular
    EXPECT_NE(set->getFace(0, 12, true, false), set->defaultFont());
    EXPECT_EQ(set->getFace(0, 12, true, false)->pixelSize(), 12);
    EXPECT_EQ(set->getFace(1, 12, false, false), nullptr);
    EXPECT_EQ(set->getFace(3, 12, false, false), nullptr);
    canvas.setFontFolder("");
    EXPECT_EQ(familyOf(font()), "Bitstream Vera Sans");
    EXPECT_TRUE(canvas.fontSet()->folder().empty());
}

// A family name from a scheme or a card never opens a face outside the
// font folder.
TEST_F(FontTest, AFamilyNameStaysInTheFontFolder) {
    std::filesystem::create_directories(dir.path() / "fonts");
    // The file really exists one level above the font folder, so "../Outside" must be refused for
    // its name and not because nothing is there.
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSansCondensed.ttf", dir.file("Outside.ttf"));
    FontSet set;
    set.init(dir.file("fonts"), &canvas);
    for (const char* family : {"../Outside", "..", "", "a/b", "..\\Outside"}) {
        EXPECT_EQ(set.openStyleFace(family, false, false), nullptr) << family;
        EXPECT_FALSE(set.loadFamily(family)) << family;
    }
    // The same font opens by a plain name inside the folder, which shows that the refusals above
    // do not come from a set that opens nothing.
    std::filesystem::copy_file(std::string(kDejaVu) + "DejaVuSansCondensed.ttf", dir.file("fonts/Inside.ttf"));
    EXPECT_NE(set.openStyleFace("Inside", false, false), nullptr);
}

TEST_F(FontTest, DirectionAndAngleMatrices) {
    Font* f = font();
    f->setDirection(5, 0, 0);
    EXPECT_FALSE(f->rotated());
    // Straight down is a quarter turn. The matrix is in 16.16 fixed point, where 65536 is 1.0, so
    // the length 5 has dropped out. FreeType's y axis points up, so yx = -1.0 sends the advance
    // down the screen.
    f->setDirection(0, 5, 0);
    EXPECT_TRUE(f->rotated());
    EXPECT_EQ(f->matrix().xx, 0);
    EXPECT_EQ(f->matrix().yy, 0);
    EXPECT_EQ(f->matrix().xy, 65536);
    EXPECT_EQ(f->matrix().yx, -65536);
    f->setAngle(0);
    EXPECT_FALSE(f->rotated());
    EXPECT_EQ(f->matrix().xx, 65536);
}

TEST_F(FontTest, CentredBaselineAtTheDefaultSize) {
    font()->setPixelSize(13);
    int16_t top = 0, bottom = 0;
    // The UTF-8 bytes spell É and ç, whose accent and cedilla reach well above and below the
    // baseline.
    font()->verticalExtent("\xC3\x89\xC3\xA7", top, bottom, false);
    ASSERT_EQ(top, 12);
    ASSERT_EQ(bottom, -3);
    // With 12 rows above the baseline and 3 below, a baseline at 15 puts the text on rows 3 to 17
    // of 0 to 19.
    EXPECT_EQ(font()->centredBaseline({0, 0, 99, 19}), 15);
    EXPECT_EQ(font()->centredBaseline({0, -1, 0, -1}), 0);
}

TEST_F(FontTest, MeasuringTexts) {
    Font* f = font();
    f->setPixelSize(13);
    EXPECT_EQ(f->textWidth("", false, true), 0);
    EXPECT_EQ(f->textWidth("\xE2\x80\xAF\xEF\xBF\xBF", true, true), 0);  // no glyphs in the face
    // With the second argument true the width is the sum of the advances, otherwise that of the
    // ink, which may pass the advances by a pixel here.
    const int advances = f->textWidth("Schaan", true, false);
    const int ink = f->textWidth("Schaan", false, false);
    EXPECT_GT(advances, 0);
    EXPECT_LE(ink, advances + 1);
    // The first word up to the ink edge of its last glyph, from its origin.
    EXPECT_EQ(f->wordWidth("Schaan Vaduz"), f->wordWidth("Schaan"));
    EXPECT_GE(f->wordWidth("Schaan Vaduz"), ink);
    EXPECT_LE(f->wordWidth("Schaan Vaduz"), advances + 1);
    EXPECT_EQ(f->charAdvance('W'), f->textWidth("W", true, false));
    // The g reaches below the baseline, so the height depends on the glyphs and not on the font
    // size alone.
    EXPECT_GT(f->textHeight("Hg"), f->textHeight("H"));

    int count = 0, top = 0, bottom = 0, width = 0;
    // Not even the first letter fits into a width of 0. The count is then -1, yet the width
    // includes the letter that overflowed.
    f->fitChars("ab", count, 0, top, bottom, width, false);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(width, f->charAdvance('a'));
    // The width is passed by reference and goes back to 0 before each call, so that no call starts
    // from the last result.
    width = 0;
    f->fitChars("Vaduz", count, 1000, top, bottom, width, false);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(width, f->textWidth("Vaduz", true, false)) << f->textWidth("Vaduz", false, false);
    EXPECT_GT(top, 0);
    width = 0;
    f->fitChars("ab cd", count, f->textWidth("ab c", true, false) - 1, top, bottom, width, false);
    EXPECT_EQ(count, -1);  // overflow inside "cd" without a trim
    width = 0;
    // One pixel past "ab" has no room for the space, but with the last argument true the space is
    // still counted, giving 3 instead of -1.
    f->fitChars("ab cd", count, f->textWidth("ab", true, false) + 1, top, bottom, width, true);
    EXPECT_EQ(count, 3);  // up to and including the space
}

TEST_F(FontTest, FitPixelSizeFindsTheLargestFittingSize) {
    Font* f = font();
    f->setPixelSize(13);
    const int size = f->fitPixelSize("Triesenberg", 120, 40);
    ASSERT_GT(size, 0);
    // Set explicitly, so the measurements do not rely on the size the search leaves behind.
    f->setPixelSize(size);
    EXPECT_LE(f->textWidth("Triesenberg", true, true), 120);
    EXPECT_LE(f->textHeight("Triesenberg"), 40);
    f->setPixelSize(size + 1);
    // One size up must reach or pass at least one of the two limits; otherwise the size found was
    // not the largest.
    EXPECT_TRUE(f->textWidth("Triesenberg", true, true) >= 120 || f->textHeight("Triesenberg") >= 40);
    EXPECT_EQ(f->fitPixelSize("", 100, 100), 0);
    EXPECT_EQ(f->fitPixelSize("x", 0, 100), 0);
    EXPECT_EQ(f->fitPixelSize("Triesenberg", 1, 1), 1);  // stops at the smallest size
    EXPECT_GT(f->fitPixelSize("   ", 50, 50), 0);        // no ink: ends all the same
}

}  // namespace
}  // namespace korvel::test

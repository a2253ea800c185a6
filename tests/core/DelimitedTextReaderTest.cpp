#include "core/io/DelimitedTextReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using Fields = std::vector<std::string>;

std::vector<Fields> readAll(const std::string& path,
                            DelimitedTextReader::Layout layout = DelimitedTextReader::Layout::Terminated) {
    DelimitedTextReader reader(path, layout);
    std::vector<Fields> lines;
    Fields fields;
    while (reader.readLine(fields)) {
        lines.push_back(fields);
        fields.clear();
    }
    EXPECT_EQ(reader.lineNumber(), lines.size());
    return lines;
}

TEST(DelimitedTextReaderTest, SplitsLinesAtSeparatorsAndSkipsComments) {
    test::TempDir dir;
    std::string longField(3000, 'x');  // also crosses buffer refills
    std::string path = dir.write("alerts.lst",
                                 "a;b;;c\n"
                                 "# comment;with;fields\n"
                                 "#\n"
                                 "9.5;47.1;" +
                                     longField +
                                     ";\n"
                                     "\n"
                                     "last;line");
    std::vector<Fields> lines = readAll(path);
    ASSERT_EQ(lines.size(), 4u);
    // Messages name the file's lines, comments counted.
    DelimitedTextReader reader(path);
    Fields fields;
    std::vector<uint32_t> fileLines;
    while (reader.readLine(fields)) {
        fileLines.push_back(reader.fileLine());
    }
    EXPECT_EQ(fileLines, (std::vector<uint32_t>{1, 4, 5, 6}));
    EXPECT_EQ(lines[0], (Fields{"a", "b", ""}));  // c ends no field
    EXPECT_EQ(lines[1], (Fields{"9.5", "47.1", std::string(254, 'x')}));
    EXPECT_EQ(lines[2], Fields{});
    EXPECT_EQ(lines[3], (Fields{"last"}));  // the line cut by the end of the file still counts
}

TEST(DelimitedTextReaderTest, SeparatedLayoutKeepsTheLastFieldAndTakesTheFirstLinesSeparator) {
    struct Case {
        const char* text;
        std::vector<Fields> lines;
    };
    const Case cases[] = {
        // The last field ends with the line; a closing separator adds none.
        {"a;b;c\nd;e;\n", {{"a", "b", "c"}, {"d", "e"}}},
        // The first line's separator holds for the file: commas later on
        // stay inside their fields.
        {"# x,y\na;b,c\nd,e;f", {{"a", "b,c"}, {"d,e", "f"}}},
        {"a,b;c\n1,2;3\n", {{"a", "b;c"}, {"1", "2;3"}}},
        // Quoted fields hold separators and "" for a quote; CR LF ends a line.
        {"\"a,1\",\"say \"\"hi\"\"\",\"\"\r\nx,\"open\n", {{"a,1", "say \"hi\"", ""}, {"x", "open"}}},
        // A blank line has no field; a lone line has one.
        {"\r\nlone", {{}, {"lone"}}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(dir.write("places.csv", c.text), DelimitedTextReader::Layout::Separated), c.lines) << c.text;
    }
    const std::string wide = "\"" + std::string(300, 'q') + "\",b";
    EXPECT_EQ(readAll(dir.write("wide.csv", wide), DelimitedTextReader::Layout::Separated),
              (std::vector<Fields>{{std::string(254, 'q'), "b"}}));
}

TEST(DelimitedTextReaderTest, MissingFileAndTrailingCommentGiveNoLines) {
    test::TempDir dir;
    DelimitedTextReader missing(dir.file("absent.csv"));
    Fields fields;
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.readLine(fields));
    EXPECT_TRUE(readAll(dir.write("c.csv", "# only a comment")).empty());
    EXPECT_TRUE(readAll(dir.write("e.csv", "")).empty());
}

}  // namespace
}  // namespace korvel

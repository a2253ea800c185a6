// The walk over a document: starts with their attributes and depth, the
// pieces of text, whole sections, ends, a stop and its resumption, and the
// malformed inputs that end a walk.
#include "core/io/XmlWalker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using ::testing::ElementsAre;

// One line per part: "S2:name a=v b=w", "E2:name", "W:word", "B:blank",
// "D:cdata", "C:comment", "X:declaration"; stopAt stops the walk after the
// part of that line.
class Recorder : public XmlVisitor {
public:
    bool startElement(const XmlStart& element) override {
        std::string line = "S" + std::to_string(element.depth) + ":" + std::string(element.name);
        for (const XmlAttribute& attribute : element.attributes) {
            line += " " + attribute.name + "=" + attribute.value;
        }
        return record(line);
    }
    bool endElement(std::string_view name, int depth) override {
        return record("E" + std::to_string(depth) + ":" + std::string(name));
    }
    bool text(std::string_view text, XmlText kind) override {
        static constexpr const char* kKinds[] = {"W:", "B:", "D:", "C:", "X:"};
        return record(kKinds[static_cast<int>(kind)] + std::string(text));
    }

    std::vector<std::string> parts;
    std::string stopAt;

private:
    bool record(const std::string& line) {
        parts.push_back(line);
        return line != stopAt;
    }
};

XmlWalker::Outcome walk(const std::string& xml, Recorder& recorder) {
    XmlStringSource source(xml.data(), xml.size());
    XmlWalker walker(source);
    return walker.walk(recorder);
}

TEST(XmlWalker, HandsOnStartsWithAttributesTextsSectionsAndEnds) {
    Recorder recorder;
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<a x='1' y=\"a&amp;b\"><b/>two words<![CDATA[<raw>]]><!-- note -->"
        "<!ENTITY e \"v\"><c z=3>t</c></a>";
    EXPECT_EQ(walk(xml, recorder), XmlWalker::Outcome::Finished);
    EXPECT_THAT(recorder.parts,
                ElementsAre("S1:?xml version=1.0 ?=", "B:\n", "S1:a x=1 y=a&b", "S2:b", "E2:b", "W:two",
                            "B: ", "W:words", "D:<raw>", "C: note ", "X: e \"v\"", "S2:c z=3", "W:t", "E2:c", "E1:a"));
}

TEST(XmlWalker, AStoppedWalkGoesOnWhereItStopped) {
    const std::string xml = "<r><p n='1'>x</p><p n='2'/></r>";
    XmlStringSource source(xml.data(), xml.size());
    XmlWalker walker(source);
    Recorder recorder;
    recorder.stopAt = "S2:p n=1";
    EXPECT_EQ(walker.walk(recorder), XmlWalker::Outcome::Stopped);
    EXPECT_THAT(walker.path(), ElementsAre("r", "p"));
    recorder.stopAt = "E2:p";
    EXPECT_EQ(walker.walk(recorder), XmlWalker::Outcome::Stopped);
    EXPECT_EQ(walker.walk(recorder), XmlWalker::Outcome::Stopped);
    EXPECT_EQ(walker.walk(recorder), XmlWalker::Outcome::Finished);
    EXPECT_EQ(walker.walk(recorder), XmlWalker::Outcome::Finished);
    EXPECT_THAT(recorder.parts, ElementsAre("S1:r", "S2:p n=1", "W:x", "E2:p", "S2:p n=2", "E2:p", "E1:r"));
}

TEST(XmlWalker, MalformedInputEndsTheWalkAfterWhatCameBefore) {
    struct Case {
        std::string xml;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"<a><![CDATA[never closed", {"S1:a"}},
        {"<a><!-- never closed", {"S1:a"}},
        {"<a b='1' c=", {"S1:a b=1"}},
        {"<a></b", {"S1:a"}},
        {"<a", {}},
    };
    for (const Case& each : cases) {
        Recorder recorder;
        EXPECT_EQ(walk(each.xml, recorder), XmlWalker::Outcome::Malformed) << each.xml;
        EXPECT_EQ(recorder.parts, each.parts) << each.xml;
    }
}

// End tags are not matched: a stray one closes the innermost element, and
// one with nothing open has depth 0.
TEST(XmlWalker, StrayEndTagsCloseTheInnermostElement) {
    Recorder recorder;
    EXPECT_EQ(walk("</x><a><b></c></a><?pi/>", recorder), XmlWalker::Outcome::Finished);
    EXPECT_THAT(recorder.parts, ElementsAre("E0:x", "S1:a", "S2:b", "E2:c", "E1:a", "S1:?pi"));
}

}  // namespace
}  // namespace korvel

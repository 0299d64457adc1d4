/*
 * Reads XML text into an XmlParser tree and checks the XmlReader byte cursor beneath it. Malformed
 * input must fail with an exact message carrying the line and column where reading stopped and
 * where the failing tag began; well-formed input is checked for tree shape, attribute order and
 * values, and the node types given to text, comments, CDATA, processing instructions and '<!'
 * tags. parsed and parseError run one parse and hand back the tree or the error text, while at
 * rebuilds the positioned message so the cases stay short.
 */
#include "xml_parser.h"
#include "xml_reader.h"

#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolvane::xml;
using zolvane::test::LogCapture;
using zolvane::xml::test::errorOf;
using zolvane::xml::test::parsed;
using zolvane::xml::test::parseError;

namespace {

// Builds the positioned error text: where reading stopped, the inner message, then where the
// failing tag started.
std::string at(int line, int column, const std::string& message, int tagLine, int tagColumn)
{
    return "(error at line " + std::to_string(line) + ", col " + std::to_string(column) + "); " + message +
           " (when reading tag at " + std::to_string(tagLine) + ":" + std::to_string(tagColumn) + ")";
}

// depth nested e elements with no blanks, so each opening tag spans three columns; for depth 1001
// the last one starts at column 3001.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

} // namespace

TEST(XmlReaderTest, MalformedInputFailsWithItsPosition)
{
    struct Case {
        const char* name;
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty input", "", at(1, 1, "EOF", 1, 1)},
        {"only white space", "  \n\t ", at(2, 6, "EOF", 1, 1)},
        {"root never ends", "<r>", at(1, 4, "EOF", 1, 4)},
        {"foreign end tag becomes a child", "<r></x>", at(1, 8, "EOF", 1, 8)},
        {"end inside a tag", "<r><a b='1'", at(1, 12, "EOF", 1, 4)},
        {"unquoted value stops at the point", "<r><a b=1.5/></r>", at(1, 11, "'=' expected!", 1, 4)},
        {"double-quoted value over a line end", "<r>\n<a b=\"x\ny\"/></r>",
         at(2, 8, "You must close the value using \"", 1, 4)},
        {"apostrophe value over a line end", "<r><a b='x\n'/></r>",
         at(1, 11, "You must close the value using '", 1, 4)},
        {"empty comment", "<r><!----></r>", at(1, 9, "Xml: Ill formatted comment!", 1, 4)},
        {"comment ending in a dash", "<r><!-- a ---></r>", at(1, 13, "Xml: Ill formatted comment!", 1, 4)},
        {"comment never ends", "<r><!-- abc", at(1, 12, "EOF", 1, 4)},
        {"instruction closed by '>'", "<r><?pi a='1'></r>",
         at(1, 14, "Xml: Ill formed <?xml?> tag, forgot to close it using '?>'?", 1, 4)},
        {"instruction with '?' not before '>'", "<r><?pi a='1'?x></r>", at(1, 14, "Xml: Ill formed <?xml?> tag", 1, 4)},
        {"'<!' tag with a byte that starts nothing", "<r><!DOCTYPE (x)></r>",
         at(1, 14, "Xml: Unexpected character 0x28 in a <! tag!", 1, 4)},
        {"CDATA never ends", "<r><![CDATA[abc", at(1, 13, "EOF", 1, 13)},
        {"tabs count four columns, carriage returns none", "\t\r\n\t<r>\r\n\t<a b=1.5/>",
         at(3, 12, "'=' expected!", 2, 8)},
        {"CDATA content is not counted", "<r><![CDATA[\n\tx]]><a b=1.5/></r>", at(1, 20, "'=' expected!", 1, 13)},
        {"nesting deeper than 1000 elements", nested(1001),
         at(1, 3004, "Xml: Elements nested deeper than 1000 levels!", 1, 3001)},
        {"closed root", "<r x='1'/>", "Root tag is closed!"},
        {"end tag as root", "<!-- c --></r>", "Root tag is closed!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseError(c.input), c.message) << c.name;
}

TEST(XmlReaderTest, ReaderErrorLogsInnerAndPositionedMessage)
{
    // LogCapture gathers log lines while it lives; one reader failure logs twice, the bare inner
    // message first and then the positioned one.
    LogCapture capture;
    XmlParser document;
    EXPECT_THROW(document.parse(std::string("<r><a b=1.5/></r>")), zolvane::Exception);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_NE(capture.lines()[0].find("[error][Exception], '=' expected! ("), std::string::npos);
    EXPECT_NE(capture.lines()[1].find("[error][Exception], (error at line 1, col 11); '=' expected!"),
              std::string::npos);
}

TEST(XmlReaderTest, NestingUpTo1000ElementsIsRead)
{
    // Exactly 1000 levels are accepted; depth counts the root as 1, and the innermost element,
    // having no children, is closed.
    auto document = parsed(nested(1000));
    const XmlNode* node = document.get();
    int depth = 1;
    while (node->getNumChildren() == 1) {
        node = node->getChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, 1000);
    EXPECT_TRUE(node->isClosed());
}

TEST(XmlReaderTest, DocumentParsesOnceUntilCleared)
{
    XmlParser document;
    document.parse(std::string("<demo><time start='1'/></demo>"));
    // A second parse without clear() throws and leaves the first tree in place, still holding its
    // one child.
    EXPECT_EQ(errorOf([&] { document.parse(std::string("<demo></demo>")); }),
              "Parser has already parsed a xml-file, use clear() first!");
    EXPECT_EQ(document.getNumChildren(), 1);

    // clear() resets the name so the same object can parse again.
    document.clear();
    EXPECT_EQ(document.getName(), "");
    document.parse(std::string("<effect></effect>"));
    EXPECT_EQ(document.getName(), "effect");
    EXPECT_EQ(document.getNumChildren(), 0);
}

TEST(XmlReaderTest, DeclarationIsKeptAndOtherTagsBeforeTheRootAreDropped)
{
    // Only instructions named xml before the root go into the declaration; comments, stray text,
    // DOCTYPE and other instructions there leave nothing in the tree.
    auto document = parsed("<?xml version='1.0'?>\n<!-- about -->\nstray text <!DOCTYPE demo>"
                           "<?other a='1'?><?xml encoding=\"utf-8\" version='1.1'?><demo></demo>");
    const XmlTag& declaration = document->getDeclaration();
    EXPECT_EQ(declaration.getType(), XmlTag::TAGTYPE_PROCESSING);
    EXPECT_EQ(declaration.getName(), "xml");
    // A later declaration sets its attributes on the first one.
    const XmlTag::Attributes expected = {{"version", "1.1"}, {"encoding", "utf-8"}};
    // version keeps its first slot with the new value 1.1 and encoding is appended after it,
    // though the later tag lists encoding first.
    EXPECT_EQ(declaration.getAttributes(), expected);
    EXPECT_EQ(document->getName(), "demo");
    EXPECT_EQ(document->getNumChildren(), 0);
    EXPECT_TRUE(document->isClosed());

    // A '>' right after the target belongs to its name, so this is no declaration.
    auto notDeclaration = parsed("<?xml> a='1'?><r></r>");
    EXPECT_EQ(notDeclaration->getDeclaration().getName(), "");
    auto none = parsed("<r></r>");
    // With no declaration at all the returned tag has an empty name.
    EXPECT_EQ(none->getDeclaration().getName(), "");
}

TEST(XmlReaderTest, AnyClosedTagWithoutAttributesNamedLikeTheParentEndsIt)
{
    // The self-closed inner a ends the outer a; the end tag of a then becomes an empty child of r.
    auto document = parsed("<r><a><a/></a></r>");
    ASSERT_EQ(document->getNumChildren(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(document->getChild(i)->getName(), "a");
        EXPECT_EQ(document->getChild(i)->getNumChildren(), 0);
        EXPECT_TRUE(document->getChild(i)->isClosed());
    }

    // A comment whose text is the parent's name ends it too; one with attributes does not.
    auto comment = parsed("<r><a><!--a--><b/></a><a x='1'/></r>");
    // The outer a ends at the comment and stays empty, b then becomes a child of r, the end tag of
    // a turns into an empty a, and the a with x follows.
    ASSERT_EQ(comment->getNumChildren(), 4);
    EXPECT_EQ(comment->getChild(0)->getNumChildren(), 0);
    EXPECT_EQ(comment->getChild(1)->getName(), "b");
    EXPECT_EQ(comment->getChild(2)->getName(), "a");
    EXPECT_EQ(comment->getChild(3)->getAttribute("x"), "1");

    // Trailing text after the root's end is never read.
    auto trailing = parsed("<r></r> <<< '");
    EXPECT_EQ(trailing->getNumChildren(), 0);
}

TEST(XmlReaderTest, ClosedFlagIsSetExactlyOnNodesWithoutChildren)
{
    // Closed here means childless: the root and plugin have children, key is self-closed, and
    // <empty></empty> reads as closed as well.
    auto document = parsed("<effect>\n\t<plugin type='color'>\n\t\t<key/>\n\t</plugin>\n\t<empty></empty>\n</effect>");
    EXPECT_FALSE(document->isClosed());
    const XmlNode* plugin = document->getChild(0);
    EXPECT_FALSE(plugin->isClosed());
    EXPECT_TRUE(plugin->getChild(0)->isClosed());
    EXPECT_TRUE(document->getChild(1)->isClosed());
    EXPECT_EQ(plugin->getParent(), document.get());
}

TEST(XmlReaderTest, AttributesInEveryQuotingForm)
{
    // An unquoted value is a word after optional blanks: "e= f" gives e the value f.
    auto document = parsed("<r><a b=1 c = 'x y' d=\"z\" e= f g='it\"s' h=\"it's\" i='&amp;' a-b_c:d='n'\n"
                           "   b='replaced' j=/></r>");
    const XmlTag::Attributes expected = {{"b", "replaced"}, {"c", "x y"},     {"d", "z"},
                                         {"e", "f"},        {"g", "it\"s"},   {"h", "it's"},
                                         {"i", "&amp;"},    {"a-b_c:d", "n"}, {"j", ""}};
    EXPECT_EQ(document->getChild(0)->getAttributes(), expected);

    // Tabs in values become four blanks and carriage returns go.
    auto tabs = parsed("<r><a v='1\t2\r3'/></r>");
    EXPECT_EQ(tabs->getChild(0)->getAttribute("v"), "1    23");

    // Attributes may follow the slash, and blanks may surround it.
    auto slash = parsed("<r>< a / x='1' ></r>");
    // The slash may stand apart from the name and before attributes, and the tag still counts as
    // self-closed.
    EXPECT_TRUE(slash->getChild(0)->isClosed());
    EXPECT_EQ(slash->getChild(0)->getAttribute("x"), "1");
}

TEST(XmlReaderTest, ManyAttributesWithRepeatedNamesKeepFirstPlaces)
{
    // Forty attributes, then repeats of n3 and n30 that replace values in place, so the count
    // stays 40 and n3 ends with its last value z.
    std::string tag = "<r><a";
    for (int i = 0; i < 40; ++i)
        tag += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
    tag += " n3='x' n30='y' n3='z'/></r>";
    auto document = parsed(tag);
    const XmlTag::Attributes& attributes = document->getChild(0)->getAttributes();
    ASSERT_EQ(attributes.size(), 40u);
    EXPECT_EQ(attributes[3], XmlTag::Attribute("n3", "z"));
    EXPECT_EQ(attributes[30], XmlTag::Attribute("n30", "y"));
    EXPECT_EQ(attributes[39], XmlTag::Attribute("n39", "39"));
}

TEST(XmlReaderTest, TextCommentCDataAndExclaimBodies)
{
    // Text loses its leading blanks but keeps inner and trailing ones, a tab in text becomes four
    // blanks and a carriage return is dropped; comment and CDATA bodies stay byte for byte, and
    // CDATA ends only at ]]>, so a lone ] or > stays inside.
    auto document = parsed("<r>  hello\tworld  <!-- a -- b --><!--\tkeep\r--><![CDATA[a]b]c>d]]>"
                           "<![CDATA[\t<x>\r]]><!DOCTYPE demo SYSTEM \"x y.dtd\"><?pi v=\"1\"?>"
                           "two\r\nlines\n</r>");
    struct Expected {
        XmlTag::TagType type;
        std::string name;
    };
    const std::vector<Expected> expected = {
        {XmlTag::TAGTYPE_TEXT, "hello    world  "}, {XmlTag::TAGTYPE_COMMENT, " a -- b "},
        {XmlTag::TAGTYPE_COMMENT, "\tkeep\r"},      {XmlTag::TAGTYPE_CDATA, "a]b]c>d"},
        {XmlTag::TAGTYPE_CDATA, "\t<x>\r"},         {XmlTag::TAGTYPE_SPECIAL_EXCLAIM, "SPECIAL_EXCLAIM"},
        {XmlTag::TAGTYPE_PROCESSING, "pi"},         {XmlTag::TAGTYPE_TEXT, "two\nlines\n"},
    };
    ASSERT_EQ(document->getNumChildren(), static_cast<int>(expected.size()));
    for (int i = 0; i < document->getNumChildren(); ++i) {
        const XmlNode* child = document->getChild(i);
        EXPECT_EQ(child->getType(), expected[i].type) << i;
        EXPECT_EQ(child->getName(), expected[i].name) << i;
        EXPECT_TRUE(child->isClosed()) << i;
    }
    // A '<!' tag is named SPECIAL_EXCLAIM and its words become attributes: a bare word takes the
    // next word or quoted string as its value, so DOCTYPE gets demo and SYSTEM the quoted path.
    const XmlTag::Attributes words = {{"DOCTYPE", "demo"}, {"SYSTEM", "x y.dtd"}};
    EXPECT_EQ(document->getChild(5)->getAttributes(), words);
    EXPECT_EQ(document->getChild(6)->getAttribute("v"), "1");
}

TEST(XmlReaderTest, ReadsOnlyTheGivenBytes)
{
    // No terminator after the bytes: a read past them would be caught by the sanitizer.
    const std::string complete = "<r><a/></r>";
    std::vector<char> bytes(complete.begin(), complete.end());
    XmlParser document;
    document.parse(bytes.data(), bytes.size());
    EXPECT_EQ(document.getNumChildren(), 1);

    // The first nine bytes, "<r><a/></", end inside the end tag that began at column 8, so EOF is
    // reported at column 10.
    std::vector<char> cut(complete.begin(), complete.begin() + 9);
    EXPECT_EQ(errorOf([&] {
                  XmlParser partial;
                  partial.parse(cut.data(), cut.size());
              }),
              at(1, 10, "EOF", 1, 8));
    EXPECT_EQ(errorOf([] {
                  XmlParser none;
                  // A null pointer with zero length reads as empty input.
                  none.parse(nullptr, 0);
              }),
              at(1, 1, "EOF", 1, 1));
}

TEST(XmlByteCursorTest, WhiteSpaceMinimumAndCounting)
{
    const std::string text = " \t\r\nx";
    // XmlReader takes a pointer and a length and tracks line and column as it consumes bytes.
    XmlReader reader(text.data(), text.size());
    reader.skipWhiteSpace(3); // blank, tab and line feed count; the carriage return does not
    EXPECT_EQ(reader.peek(), 'x');
    EXPECT_EQ(reader.line(), 2);
    EXPECT_EQ(reader.column(), 1);

    XmlReader few(text.data(), text.size());
    // Four were demanded but only three counting bytes precede x, so stopping at a non-blank
    // fails; running out of input gives a different message.
    EXPECT_EQ(errorOf([&] { few.skipWhiteSpace(4); }), "Not enough spaces!");
    const std::string blanks = "  ";
    XmlReader end(blanks.data(), blanks.size());
    EXPECT_EQ(errorOf([&] { end.skipWhiteSpace(3); }), "Eof before enough spaces were found");
    // With the blanks used up, take() at the end of input throws EOF.
    EXPECT_EQ(errorOf([&] { end.take(); }), "EOF");
}

/*
 * Checks how XmlParser trees are written back to text and read again. Trees come from parsed text
 * or from nodes inserted through iterators, and the shared helpers written, parsed and
 * expectSameTree turn them into text, back into trees, and compare them node by node. lineOf
 * checks the single line one node writes, while expectRoundTrip and the repeated writes in the
 * text test check that reading the output gives the same tree and that writing again gives the
 * same bytes. The four k-constants are files whose written form must equal their input exactly.
 */
#include "xml_parser.h"

#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace zolvane::xml;
using zolvane::xml::test::errorOf;
using zolvane::xml::test::expectSameTree;
using zolvane::xml::test::parsed;
using zolvane::xml::test::written;

namespace {

// Captures what XmlTag::write gives for one tag, so a test can check the line each kind of node
// produces; as the element case shows, selfClose false gives a bare start tag.
std::string lineOf(const XmlTag& tag, bool selfClose = true)
{
    std::ostringstream out;
    tag.write(out, selfClose);
    return out.str();
}

// Parse, write, parse again: the second tree must equal the first, and writing it again
// must give the same text.
void expectRoundTrip(const std::string& text)
{
    auto first = parsed(text);
    const std::string once = written(*first);
    auto second = parsed(once);
    expectSameTree(*first, *second);
    // The declaration is reached only through getDeclaration, which the tree comparison does not
    // visit, so its attributes are compared separately here.
    EXPECT_EQ(first->getDeclaration().getAttributes(), second->getDeclaration().getAttributes());
    EXPECT_EQ(written(*second), once);
}

// Declaration, a blank line, then self-closed elements indented by one tab; the apostrophes inside
// the title value stay bare because the value sits in double quotes.
const char kSetup[] = "<?xml version=\"1.0\"?>\n"
                      "\n"
                      "<demo>\n"
                      "\t<time start=\"12.50\" length=\"180\" loop=\"off\" mode=\"vsync\"/>\n"
                      "\t<archive path=\"data.zip\"/>\n"
                      "\t<display width=\"1280\" height=\"720\" fullscreen=\"off\" title=\"Demo: \'part two\'\"/>\n"
                      "\t<music filename=\"tune.ogg\" mute=\"off\"/>\n"
                      "\t<osd show=\"on\" location=\"bottom\" delay=\"2.00\"/>\n"
                      "\t<log console=\"on\"/>\n"
                      "</demo>\n";

// Plugins with children get an end tag on their own line, while the childless camera plugin closes
// itself.
const char kScript[] = "<effect>\n"
                       "\t<option inactive=\"0\" locked=\"1\"/>\n"
                       "\t<time start=\"12.5\" end=\"20\"/>\n"
                       "\t<plugin type=\"color\" name=\"color\">\n"
                       "\t\t<key time=\"0\" r=\"1\" g=\"0.5\" b=\"0.25\" a=\"1\"/>\n"
                       "\t\t<key time=\"0.75\" r=\"0\" g=\"0\" b=\"1\" a=\"0.5\"/>\n"
                       "\t</plugin>\n"
                       "\t<plugin type=\"camera\" name=\"camera\"/>\n"
                       "\t<plugin type=\"trigger\" name=\"beat\">\n"
                       "\t\t<trigger time=\"1.25\" action=\"beat it\"/>\n"
                       "\t</plugin>\n"
                       "</effect>\n";

// Four levels deep, so the tab indentation must repeat once per level for the text to come back
// unchanged.
const char kLayout[] = "<velloria>\n"
                       "\t<workspace style=\"style.xml\" font=\"fonthelvete2.png\">\n"
                       "\t\t<child>\n"
                       "\t\t\t<window caption=\"Timeline\" class=\"tool\">\n"
                       "\t\t\t\t<area x=\"10\" y=\"20\" width=\"100\" h=\"5\"/>\n"
                       "\t\t\t\t<child>\n"
                       "\t\t\t\t\t<layoutstack id=\"effects\" direction=\"horisontal\" reverse=\"on\"/>\n"
                       "\t\t\t\t\t<slider id=\"zoom\" min=\"0\" max=\"1\" percent=\"0.5\"/>\n"
                       "\t\t\t\t</child>\n"
                       "\t\t\t</window>\n"
                       "\t\t</child>\n"
                       "\t</workspace>\n"
                       "</velloria>\n";

const char kStyle[] = "<velloria>\n"
                      "\t<window>\n"
                      "\t\t<color name=\"back.color\" first=\"202020ff\" second=\"303030ff\"/>\n"
                      "\t\t<color name=\"text.highlight\" first=\"ffffff\" second=\"ff0000\"/>\n"
                      "\t</window>\n"
                      "</velloria>\n";

} // namespace

TEST(XmlWriterTest, EffectScriptBuiltThroughCursorsIsWrittenWithTabs)
{
    XmlParser document;
    document.setName("effect");
    XmlParser::Iterator it = document.getChildren();
    XmlTag option("option");
    option.setAttribute("inactive", 0);
    option.setAttribute("locked", 0);
    // Both inserts go through the same children iterator it, so option and time become siblings in
    // the order inserted.
    it.insert(option);
    XmlTag time("time");
    // Doubles are written without trailing zeros: 0.0 becomes "0" and 10.0 becomes "10".
    time.setAttribute("start", 0.0);
    time.setAttribute("end", 10.0);
    it.insert(time);
    EXPECT_EQ(written(document), "<effect>\n"
                                 "\t<option inactive=\"0\" locked=\"0\"/>\n"
                                 "\t<time start=\"0\" end=\"10\"/>\n"
                                 "</effect>\n");
}

TEST(XmlWriterTest, DeclarationAndEmptyRoot)
{
    // The comment before the root is not kept, the doubled space before a collapses to one,
    // apostrophe-quoted values come out in double quotes, and the declaration is followed by a
    // blank line.
    auto document = parsed("<?xml version='1.0'?><!-- dropped --><r  a='1'></r>");
    EXPECT_EQ(written(*document), "<?xml version=\"1.0\"?>\n\n<r a=\"1\">\n</r>\n");

    // A root without children is still a start tag and an end tag.
    XmlParser fresh;
    fresh.setName("demo");
    EXPECT_TRUE(fresh.isClosed());
    EXPECT_EQ(written(fresh), "<demo>\n</demo>\n");
}

TEST(XmlWriterTest, IndentRepeatsPerLevelAndOpenEmptyNodesGetEndTags)
{
    XmlParser document;
    document.setName("a");
    // insert returns an iterator into the new node's children: inserting through b places c under
    // b, and inserting through c places d under c.
    XmlParser::Iterator b = document.getChildren().insert(XmlTag("b"));
    XmlParser::Iterator c = b.insert(XmlTag("c"));
    c.insert(XmlTag("d"));
    XmlTag open("e");
    // An element marked open gets an end tag on its own line even without children, unlike the
    // closed childless d, which closes itself.
    open.setClosed(false);
    b.insert(open);
    // With "  " as the indent each level adds two spaces, so d at depth three starts with six.
    EXPECT_EQ(written(document, "  "), "<a>\n"
                                       "  <b>\n"
                                       "    <c>\n"
                                       "      <d/>\n"
                                       "    </c>\n"
                                       "    <e>\n"
                                       "    </e>\n"
                                       "  </b>\n"
                                       "</a>\n");
}

TEST(XmlWriterTest, EveryKindHasItsLine)
{
    // One child of each kind; the text node keeps its own trailing newline, and <open></open>
    // reads back as a closed element.
    auto document = parsed("<r><!-- note --><?pi a='1' b=\"2\"?><!DOCTYPE demo SYSTEM><![CDATA[x<y]]>text here\n"
                           "<open></open><closed/></r>");
    // The DOCTYPE line gains a space before '>', the processing instruction's values are requoted
    // with double quotes, and the text line ends with its own newline plus the writer's.
    const std::vector<std::string> expected = {
        "<!-- note -->\n",
        "<?pi a=\"1\" b=\"2\"?>\n",
        "<!DOCTYPE demo SYSTEM >\n",
        "<![CDATA[x<y]]>\n",
        "text here\n\n",
        "<open/>\n",
        "<closed/>\n",
    };
    ASSERT_EQ(document->getNumChildren(), static_cast<int>(expected.size()));
    for (int i = 0; i < document->getNumChildren(); ++i)
        EXPECT_EQ(lineOf(*document->getChild(i)), expected[i]) << i;

    XmlTag element("time");
    element.setAttribute("start", 1);
    // With selfClose false an element gives only its start tag; an element marked open does the
    // same even when selfClose is true.
    EXPECT_EQ(lineOf(element, false), "<time start=\"1\">\n");
    element.setClosed(false);
    EXPECT_EQ(lineOf(element, true), "<time start=\"1\">\n");
}

TEST(XmlWriterTest, CDataIsWrittenAndReadsBackAsTheSameNode)
{
    // The CDATA content keeps its tab, the lone ]] and the carriage return and line feed, since
    // only ]]> ends the section.
    auto document = parsed("<demo><![CDATA[\tif (a < b && c) ]]\r\n]]><time start='1'/></demo>");
    const std::string text = written(*document);
    EXPECT_EQ(text, "<demo>\n\t<![CDATA[\tif (a < b && c) ]]\r\n]]>\n\t<time start=\"1\"/>\n</demo>\n");
    auto again = parsed(text);
    expectSameTree(*document, *again);
    EXPECT_EQ(again->getChild(0)->getType(), XmlTag::TAGTYPE_CDATA);
}

TEST(XmlWriterTest, ValuesAreWrittenUnescapedInQuotesThatReadBack)
{
    // Each value is set on one attribute inside a root r, written, and, where readsBack is set,
    // parsed again and compared.
    struct Case {
        std::string value;
        std::string written;
        bool readsBack;
    };
    // Values are written without escaping: double quotes unless the value holds a double quote,
    // then apostrophes; &amp; stays as those five characters both ways. The last case is only
    // checked as written, because its parse is skipped.
    const std::vector<Case> cases = {
        {"plain", "\"plain\"", true},
        {"it's", "\"it's\"", true},
        {"say \"hi\"", "'say \"hi\"'", true},
        {"a<b&amp;c>", "\"a<b&amp;c>\"", true},
        {"", "\"\"", true},
        {"both \" and '", "\"both \" and '\"", false}, // no form reads back without escaping
    };
    for (const Case& c : cases) {
        XmlParser document;
        document.setName("r");
        XmlTag tag("a");
        tag.setAttribute("v", c.value);
        document.getChildren().insert(tag);
        const std::string text = written(document);
        EXPECT_EQ(text, "<r>\n\t<a v=" + c.written + "/>\n</r>\n") << c.value;
        if (c.readsBack) {
            EXPECT_EQ(parsed(text)->getChild(0)->getAttribute("v"), c.value);
        }
    }
}

// The texts of one element after reading.
std::vector<std::string> textsOf(const XmlNode& node)
{
    // Text nodes keep their text as their name, so the names of the TEXT-type children are the
    // element's texts in document order.
    std::vector<std::string> texts;
    for (int i = 0; i < node.getNumChildren(); ++i)
        if (node.getChild(i)->getType() == XmlTag::TAGTYPE_TEXT)
            texts.push_back(node.getChild(i)->getName());
    return texts;
}

TEST(XmlWriterTest, TextReadsBackAsWrittenAtEveryWrite)
{
    // writtenOnce shows where text goes: right after the indentation of its depth, with the next
    // tag or end tag following on the same line. Leading whitespace is dropped on the first read
    // while trailing whitespace stays, as "  two\nlines\n  " becomes "two\nlines\n  ", and a tab
    // inside text is written as four spaces.
    struct Case {
        const char* input;
        const char* writtenOnce;
    } cases[] = {
        {"<demo><note>hello</note></demo>", "<demo>\n\t<note>\n\t\thello</note>\n</demo>\n"},
        {"<r>  two\nlines\n  </r>", "<r>\n\ttwo\nlines\n  </r>\n"},
        {"<r>a<b x='1'/>c<d></d>e</r>", "<r>\n\ta<b x=\"1\"/>\n\tc<d/>\n\te</r>\n"},
        {"<r>it's \"quoted\" &amp; tabbed\tout</r>", "<r>\n\tit's \"quoted\" &amp; tabbed    out</r>\n"},
        {"<r><a>x</a><b>'y'</b></r>", "<r>\n\t<a>\n\t\tx</a>\n\t<b>\n\t\t'y'</b>\n</r>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto first = parsed(c.input);
        std::string text = written(*first);
        EXPECT_EQ(text, c.writtenOnce);
        // An exit writes the file it read at start: nothing may grow from one run to the next.
        for (int run = 0; run < 3; ++run) {
            // Three more parse-write passes must each give the same tree and the same text.
            auto again = parsed(text);
            expectSameTree(*first, *again);
            EXPECT_EQ(written(*again), text);
            text = written(*again);
        }
    }
}

TEST(XmlWriterTest, TextsInTheOldWrittenFormReadAsTheirText)
{
    // Earlier versions wrote each text between apostrophes on a line of its own.
    auto old = parsed("<demo>\n\t<note>\n\t\t'hello world'\n\t</note>\n\t'top'\n\t<log/>\n</demo>\n");
    // The apostrophes and the tabs and newlines around that form are removed on reading, and the
    // tree is then written in the current form, with text directly after its indentation.
    EXPECT_EQ(textsOf(*old->getChild(0)), std::vector<std::string>{"hello world"});
    EXPECT_EQ(textsOf(*old), std::vector<std::string>{"top"});
    EXPECT_EQ(written(*old), "<demo>\n\t<note>\n\t\thello world</note>\n\ttop<log/>\n</demo>\n");

    // Only that exact form: apostrophes inside a line of text are the author's.
    const std::vector<std::string> kept = textsOf(*parsed("<r>'a' and 'b'</r>"));
    EXPECT_EQ(kept, std::vector<std::string>{"'a' and 'b'"});
    // A leading quoted word followed by more lines is not that form either, so the text stays
    // whole.
    EXPECT_EQ(textsOf(*parsed("<r>'a'\nb\n</r>")), std::vector<std::string>{"'a'\nb\n"});
}

TEST(XmlWriterTest, StringFormReplacesContentAndMatchesStreamForm)
{
    auto document = parsed(kScript);
    std::string text = "previous content";
    // Writing into a string replaces what it held, so "previous content" must not remain in front.
    document->write(text, "\t");
    EXPECT_EQ(text, kScript);
    std::ostringstream stream;
    document->write(stream, "\t");
    EXPECT_EQ(stream.str(), text);
}

TEST(XmlWriterTest, SystemFilesRoundTripUnchanged)
{
    for (const char* text : {kSetup, kScript, kLayout, kStyle}) {
        // The written form must equal the input byte for byte before the round trip is checked.
        EXPECT_EQ(written(*parsed(text)), text);
        expectRoundTrip(text);
    }
}

TEST(XmlWriterTest, EmptyChildNamedLikeItsParentKeepsItsSiblings)
{
    // The inner end tag must close the inner child, not the outer one, so button stays the outer
    // child's second child; this empty child is written with an end tag.
    auto document = parsed("<child><child></child><button caption='ok'/></child>");
    ASSERT_EQ(document->getNumChildren(), 2);
    const std::string text = written(*document);
    EXPECT_EQ(text, "<child>\n\t<child>\n\t</child>\n\t<button caption=\"ok\"/>\n</child>\n");
    expectRoundTrip(text);
}

TEST(XmlWriterTest, ExclaimTagsReadBackWithTheSameWords)
{
    // Words are kept and quoted parts are requoted: '' becomes "", and a part holding a double
    // quote keeps its apostrophes; the spacing in the expected lines, such as two spaces before a
    // quoted part, is exactly what the writer produces.
    auto document = parsed(
        "<r><!ENTITY x \"a (b)\"><! --x><!c '' d e><!q 'say \"hi\"'><!a b \"e\"><!DOCTYPE demo></r>");
    const std::vector<std::string> expected = {
        "<!ENTITY x  \"a (b)\">\n", "<! --x >\n",      "<!c \"\" d e>\n",
        "<!q 'say \"hi\"'>\n",      "<!a b  \"e\">\n", "<!DOCTYPE demo>\n",
    };
    ASSERT_EQ(document->getNumChildren(), static_cast<int>(expected.size()));
    for (int i = 0; i < document->getNumChildren(); ++i)
        EXPECT_EQ(lineOf(*document->getChild(i)), expected[i]) << i;
    // Reading those lines back and writing them again must give the same words and text.
    expectRoundTrip(written(*document));
}

TEST(XmlWriterTest, DeepestReadableNestingRoundTrips)
{
    std::string text;
    // 1000 nested e elements, each with a set to its index from 0 to 999, which the round trip
    // writes with one more tab per level.
    for (int i = 0; i < 1000; ++i)
        text += "<e a='" + std::to_string(i) + "'>";
    for (int i = 0; i < 1000; ++i)
        text += "</e>";
    expectRoundTrip(text);
}

/*
 * Exercises the in-memory XML model: XmlTag holds a type, name, closed flag and ordered attribute
 * list, XmlNode adds a parent link and children, XmlParser serves as the root node, and the cursor
 * classes walk one parent's children. Trees are built by hand through rootWith or addChild, then
 * checked for attribute conversions, the order children and attributes end up in, the exact
 * messages thrown on misuse, and how nodes leave their parent when deleted, detached or cleared.
 * errorOf turns a thrown message into a string (or "<no error>"), so each message is compared
 * whole.
 */
#include "xml_parser.h"

#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zolvane::xml;
using zolvane::xml::test::errorOf;

namespace {

// Collects the names of the node's direct children in index order, the form most assertions
// compare against.
std::vector<std::string> namesOf(const XmlNode& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.getNumChildren(); ++i)
        names.push_back(node.getChild(i)->getName());
    return names;
}

// A root "r" with one child per name.
std::unique_ptr<XmlParser> rootWith(const std::vector<std::string>& names)
{
    auto document = std::make_unique<XmlParser>();
    document->setName("r");
    // A fresh cursor stands before the first child; the first insert goes to the front and becomes
    // current, and each later one goes after the current child, so the names keep call order.
    XmlParser::Iterator it = document->getChildren();
    for (const std::string& name : names)
        it.insert(XmlTag(name));
    return document;
}

} // namespace

TEST(XmlTagTest, DefaultAndClearedTagIsAClosedElementWithoutNameOrAttributes)
{
    XmlTag tag("option");
    EXPECT_EQ(tag.getType(), XmlTag::TAGTYPE_ELEMENT);
    EXPECT_TRUE(tag.isClosed());
    EXPECT_EQ(tag.getName(), "option");

    // Open the tag and give it an attribute so clear() has something to undo.
    tag.setClosed(false);
    tag.setAttribute("inactive", 1);
    // clear() empties name and attributes and sets the closed flag back, while the type stays an
    // element.
    tag.clear();
    EXPECT_EQ(tag.getType(), XmlTag::TAGTYPE_ELEMENT);
    EXPECT_TRUE(tag.isClosed());
    EXPECT_EQ(tag.getName(), "");
    EXPECT_TRUE(tag.getAttributes().empty());
}

TEST(XmlTagTest, MissingAndEmptyAttributesReadAlike)
{
    XmlTag tag("a");
    tag.setAttribute("empty", "");
    XmlTag other("b");
    EXPECT_EQ(tag.getAttribute("absent"), "");
    EXPECT_EQ(&tag.getAttribute("absent"), &other.getAttribute("x")); // one shared empty string
    EXPECT_FALSE(tag.hasAttribute("absent"));
    // An attribute set to an empty string counts as absent, just like one never set.
    EXPECT_FALSE(tag.hasAttribute("empty"));
    tag.setAttribute("full", "x");
    EXPECT_TRUE(tag.hasAttribute("full"));
    // Names match whole and case-sensitively.
    EXPECT_FALSE(tag.hasAttribute("Full"));
    EXPECT_FALSE(tag.hasAttribute("ful"));
}

TEST(XmlTagTest, NumericGettersConvertLikeTheCLibrary)
{
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // The int column follows strtol with base 0 (a 0x prefix means hex, a leading 0 octal) and the
    // float column follows strtod: "010" gives 8 as an int but 10.0 as a float, and "2e3" stops at
    // the e for the int but reads as 2000 for the float. Leading blanks and a sign are accepted,
    // trailing junk is ignored.
    const Case cases[] = {
        {"0x10", 16, 16.0f}, {"010", 8, 10.0f},   {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},     {"  -7", -7, -7.0f},
        {"+3", 3, 3.0f},     {"12.5", 12, 12.5f}, {"2e3", 2, 2000.0f},  {"-0.25", 0, -0.25f}, {"", 0, 0.0f},
    };
    for (const Case& c : cases) {
        XmlTag tag("t");
        tag.setAttribute("v", c.text);
        EXPECT_EQ(tag.getAttributeInt("v"), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(tag.getAttributeFloat("v"), c.asFloat) << c.text;
    }
    XmlTag tag("t");
    // A missing attribute reads as the empty string, so both getters give zero.
    EXPECT_EQ(tag.getAttributeInt("missing"), 0);
    EXPECT_EQ(tag.getAttributeFloat("missing"), 0.0f);
}

TEST(XmlTagTest, IntegersOutsideTheIntRangeClampToIt)
{
    const int kMax = std::numeric_limits<int>::max();
    const int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* text;
        int asInt;
    };
    // Values one past either bound, 2147483648 or -2147483649, must give INT_MAX or INT_MIN;
    // 0xFFFFFFFF is 4294967295 and so also clamps to the maximum.
    const Case cases[] = {
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999", kMax},
        {"0xFFFFFFFF", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"-99999999999", kMin},
        // Beyond what strtol itself can hold.
        {"123456789012345678901234567890", kMax},
        {"-123456789012345678901234567890", kMin},
    };
    for (const Case& c : cases) {
        XmlTag tag("t");
        tag.setAttribute("v", c.text);
        EXPECT_EQ(tag.getAttributeInt("v"), c.asInt) << c.text;
    }
}

TEST(XmlTagTest, NumericSettersUseTheirFormats)
{
    struct Case {
        std::string expected;
        void (*set)(XmlTag&);
    };
    // Integers print in decimal; the floating expectations are what printf's %g gives with six
    // significant digits, so 3.14159265 becomes "3.14159", 1.0 loses its point and 1200000.0 turns
    // into "1.2e+06". The float 0.1f, not exactly 0.1, still prints as "0.1" at that precision.
    const Case cases[] = {
        {"-5", [](XmlTag& t) { t.setAttribute("v", -5); }},
        {"0", [](XmlTag& t) { t.setAttribute("v", 0); }},
        {"7", [](XmlTag& t) { t.setAttribute("v", 7u); }},
        {"0.1", [](XmlTag& t) { t.setAttribute("v", 0.1); }},
        {"0.1", [](XmlTag& t) { t.setAttribute("v", 0.1f); }},
        {"0.5", [](XmlTag& t) { t.setAttribute("v", 0.5); }},
        {"1", [](XmlTag& t) { t.setAttribute("v", 1.0); }},
        {"1e+08", [](XmlTag& t) { t.setAttribute("v", 100000000.0); }},
        {"1.2e+06", [](XmlTag& t) { t.setAttribute("v", 1200000.0); }},
        {"12.5", [](XmlTag& t) { t.setAttribute("v", 12.5f); }},
        {"3.14159", [](XmlTag& t) { t.setAttribute("v", 3.14159265); }},
    };
    for (const Case& c : cases) {
        XmlTag tag("t");
        c.set(tag);
        EXPECT_EQ(tag.getAttribute("v"), c.expected);
    }
}

TEST(XmlTagTest, SettingAnExistingNameKeepsItsPlace)
{
    XmlTag tag("time");
    tag.setAttribute("start", 0.0);
    tag.setAttribute("end", 10.0);
    tag.setAttribute("start", 12.5);
    tag.setAttribute("loop", "on");
    // Setting start again replaced its value in slot 0 instead of moving it behind end.
    const XmlTag::Attributes expected = {{"start", "12.5"}, {"end", "10"}, {"loop", "on"}};
    EXPECT_EQ(tag.getAttributes(), expected);
}

TEST(XmlCursorTest, CriteriaVisitOnlyMatchingChildrenThenEnd)
{
    auto document = rootWith({"a", "b", "c", "b"});
    // The cast selects the const overload, giving an IteratorConst; a named cursor skips
    // non-matching children, so its two stops are indices 1 and 3.
    IteratorConst it = static_cast<const XmlParser&>(*document).getChildren("b");
    ASSERT_TRUE(++it);
    EXPECT_EQ(&*it, document->getChild(1));
    ASSERT_TRUE(++it);
    EXPECT_EQ(&*it, document->getChild(3));
    // ++ returns false once no match is left, and any further ++ throws.
    EXPECT_FALSE(++it);
    EXPECT_EQ(errorOf([&] { ++it; }), "IteratorConst::operator++; Called after last tag!");

    // Names match whole and case-sensitively.
    IteratorConst none = document->getChildren("B");
    EXPECT_FALSE(++none);
    // Without criteria every child is visited, in the same order getChild indexes them.
    IteratorConst all = document->getChildren();
    std::vector<std::string> seen;
    while (++all)
        seen.push_back(all->getName());
    EXPECT_EQ(seen, namesOf(*document));
}

TEST(XmlCursorTest, CursorsWithoutChildrenOrParentFindNothing)
{
    XmlParser empty;
    IteratorConst it = empty.getChildren();
    // A parser with no children yields nothing on the first step, and so does a default-built
    // cursor with no parent.
    EXPECT_FALSE(++it);
    IteratorConst detached;
    EXPECT_FALSE(++detached);
    EXPECT_EQ(detached.getParent(), nullptr);
}

TEST(XmlCursorTest, AccessOutsideTheChildrenThrowsTheMessageOfEachClass)
{
    auto document = rootWith({"a"});
    IteratorConst readOnly = static_cast<const XmlParser&>(*document).getChildren();
    XmlParser::Iterator writable = document->getChildren();
    // Before the first ++ the cursor is on no child, so access throws, with different wording per
    // class; getChildren on a cursor goes through operator-> and so throws the same message.
    EXPECT_EQ(errorOf([&] { readOnly->getName(); }), "IteratorConst::operator->; Can't access before first element!");
    EXPECT_EQ(errorOf([&] { writable->getName(); }),
              "XmlParser::Iterator::operator->; Can't access before first element, try operator++ first!");
    EXPECT_EQ(errorOf([&] { readOnly.getChildren(); }),
              "IteratorConst::operator->; Can't access before first element!");
    ASSERT_TRUE(++readOnly);
    ASSERT_TRUE(++writable);
    // Each cursor had a single child, so the second step runs off the end and access now reports
    // the after-last case.
    EXPECT_FALSE(++readOnly);
    EXPECT_FALSE(++writable);
    EXPECT_EQ(errorOf([&] { readOnly->getName(); }), "IteratorConst::operator->; Can't access after last element!");
    EXPECT_EQ(errorOf([&] { writable->getName(); }),
              "XmlParser::Iterator::operator->; Can't access after last element, no Tags matching searchCriteria?");
}

TEST(XmlCursorTest, WritableCursorCopiesIntoReadOnlyOneAndDescends)
{
    XmlParser document;
    document.setName("velloria");
    XmlParser::Iterator root = document.getChildren();
    // insert returns a cursor over the new node's children, which window.insert uses to put area
    // beneath the window.
    XmlParser::Iterator window = root.insert(XmlTag("window"));
    XmlTag area("area");
    area.setAttribute("x", 10);
    window.insert(area);

    IteratorConst copy = root; // same position: on the window
    EXPECT_EQ(copy->getName(), "window");
    // getChildren on a cursor descends into the child it is on, so areas walks the window's
    // children and reports the window as parent.
    IteratorConst areas = copy.getChildren("area");
    ASSERT_TRUE(++areas);
    EXPECT_EQ(areas->getAttributeInt("x"), 10);
    EXPECT_EQ(areas.getParent(), document.getChild(0));

    // The writable cursor descends the same way and gives mutable access, so the change shows up
    // in the document.
    XmlParser::Iterator writableAreas = root.getChildren("area");
    ASSERT_TRUE(++writableAreas);
    writableAreas->setAttribute("x", 20);
    EXPECT_EQ(document.getChild(0)->getChild(0)->getAttribute("x"), "20");
}

TEST(XmlCursorTest, InsertGoesFirstOnAFreshCursorAndAfterTheCurrentChildOtherwise)
{
    auto document = rootWith({"a", "b", "c"}); // inserted in call order
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"a", "b", "c"}));

    // Criteria that match nothing do not hinder insertion at the front, and the new tag becomes
    // current.
    XmlParser::Iterator fresh = document->getChildren("nomatch");
    fresh.insert(XmlTag("first")); // criteria play no part in insertion
    EXPECT_EQ(fresh->getName(), "first");
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"first", "a", "b", "c"}));

    XmlParser::Iterator stepped = document->getChildren();
    ASSERT_TRUE(++stepped);
    ASSERT_TRUE(++stepped); // on "a"
    // Inserting while on "a" places "x" right after it and makes it current, so the next step
    // lands on "b".
    stepped.insert(XmlTag("x"));
    EXPECT_EQ(stepped->getName(), "x");
    ASSERT_TRUE(++stepped);
    EXPECT_EQ(stepped->getName(), "b");
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"first", "a", "x", "b", "c"}));

    // After the end the new child goes last and becomes current.
    while (++stepped) {
    }
    stepped.insert(XmlTag("last"));
    EXPECT_EQ(stepped->getName(), "last");
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"first", "a", "x", "b", "c", "last"}));
}

TEST(XmlCursorTest, InsertCopiesTheTagAndOpensTheParent)
{
    XmlParser document;
    document.setName("effect");
    XmlTag time("time");
    time.setAttribute("start", 1);
    XmlParser::Iterator it = document.getChildren();
    // The tag is copied, so later changes to time never reach the stored child.
    XmlParser::Iterator below = it.insert(time);
    time.setAttribute("start", 2);
    time.setName("changed");
    EXPECT_EQ(document.getChild(0)->getName(), "time");
    EXPECT_EQ(document.getChild(0)->getAttribute("start"), "1");
    // Gaining a child opens the parent, while the new childless node stays closed.
    EXPECT_FALSE(document.isClosed());
    EXPECT_TRUE(document.getChild(0)->isClosed());

    below.insert(XmlTag("key"));
    EXPECT_FALSE(document.getChild(0)->isClosed());
    EXPECT_EQ(document.getChild(0)->getChild(0)->getName(), "key");
    EXPECT_EQ(document.getChild(0)->getChild(0)->getParent(), document.getChild(0));
}

TEST(XmlCursorTest, SetParentTagReplacesTagDataButKeepsChildren)
{
    auto document = rootWith({"a", "b"});
    XmlParser::Iterator it = document->getChildren();
    XmlTag replacement("plugin");
    replacement.setAttribute("type", "color");
    // setParentTag swaps the root's name and attributes for the tag's, while the children and
    // their parent links stay.
    it.setParentTag(replacement);
    EXPECT_EQ(document->getName(), "plugin");
    EXPECT_EQ(document->getAttribute("type"), "color");
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(document->getChild(0)->getParent(), document.get());
}

TEST(XmlNodeTest, AddChildInsertsAtTheGivenPositionAndRejectsOthers)
{
    // A node built with a null parent stands alone; it starts closed and opens with its first
    // child.
    XmlNode root(nullptr);
    root.setName("r");
    EXPECT_TRUE(root.isClosed());
    root.addChild(XmlTag("b"));
    EXPECT_FALSE(root.isClosed());
    // Position 0 inserts first, a position equal to the count appends, and -1 appends: b, then a
    // b, a b d, a b c d, then e last. With five children, 6 and -2 are rejected, and getChild
    // accepts only 0 to 4.
    root.addChild(XmlTag("a"), 0);
    root.addChild(XmlTag("d"), 2);
    root.addChild(XmlTag("c"), 2);
    root.addChild(XmlTag("e"), -1);
    EXPECT_EQ(namesOf(root), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(errorOf([&] { root.addChild(XmlTag("x"), 6); }), "addChild(6); Position out of range in 'r'");
    EXPECT_EQ(errorOf([&] { root.addChild(XmlTag("x"), -2); }), "addChild(-2); Position out of range in 'r'");
    EXPECT_EQ(errorOf([&] { root.getChild(5); }), "getChild(5); Index out of range in 'r'");
    EXPECT_EQ(root.getNumChildren(), 5);
}

TEST(XmlNodeTest, DeletingAChildRemovesItFromItsParent)
{
    auto document = rootWith({"a", "b", "c"});
    document->getChild(1)->addChild(XmlTag("grandchild"));
    // Deleting the child through its raw pointer also removes it from the parent's list.
    delete document->getChild(1);
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"a", "c"}));
}

TEST(XmlNodeTest, DetachChildKeepsTheChildAndThrowsForStrangers)
{
    auto document = rootWith({"a", "b", "c"});
    // detachChild returns the former index, 1, and clears the parent link, after which b stands on
    // its own.
    std::unique_ptr<XmlNode> b(document->getChild(1));
    EXPECT_EQ(document->detachChild(b.get()), 1);
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->getName(), "b");
    EXPECT_EQ(b->getParent(), nullptr);

    XmlNode stranger(nullptr);
    const std::string message = errorOf([&] { document->detachChild(&stranger); });
    // rfind from position 0 tests for a prefix; the address after "detachChild(" differs per run,
    // so only the fixed tail is matched after it.
    EXPECT_EQ(message.rfind("detachChild(0x", 0), 0u) << message;
    EXPECT_NE(message.find("); No such child in 'r'"), std::string::npos) << message;

    // The detached child outlives its old parent.
    document.reset();
    b.reset();
}

TEST(XmlNodeTest, NodeNeverAddedToItsParentLeavesQuietly)
{
    XmlNode parent(nullptr);
    parent.setName("demo");
    parent.addChild(XmlTag("time"));
    {
        XmlNode orphan(&parent); // linked to the parent, but not among its children
        orphan.setName("orphan");
        EXPECT_EQ(orphan.getParent(), &parent);
        // detachChild looks the node up in the child list, not by its parent link, so the orphan
        // is not found.
        EXPECT_NE(errorOf([&] { parent.detachChild(&orphan); }).find("No such child in 'demo'"), std::string::npos);

        // clear() on a node its parent does not list must not throw, yet it still drops the parent
        // link and empties the name.
        auto cleared = std::make_unique<XmlNode>(XmlTag("other"), &parent);
        EXPECT_EQ(errorOf([&] { cleared->clear(); }), "<no error>");
        EXPECT_EQ(cleared->getParent(), nullptr);
        EXPECT_EQ(cleared->getName(), "");
    } // the orphan's destructor must neither throw nor touch the parent's children
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"time"}));
}

TEST(XmlNodeTest, ClearEmptiesTheNodeAndLeavesTheParent)
{
    auto document = rootWith({"a", "b"});
    XmlNode* a = document->getChild(0);
    a->setAttribute("x", 1);
    a->addChild(XmlTag("inner"));
    // clear() empties name, attributes and children and detaches the node, which is why owned
    // takes it over.
    a->clear();
    std::unique_ptr<XmlNode> owned(a); // clearing detached it; we own it now
    EXPECT_EQ(namesOf(*document), (std::vector<std::string>{"b"}));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getNumChildren(), 0);
    EXPECT_TRUE(a->getAttributes().empty());
    EXPECT_TRUE(a->isClosed());
}

TEST(XmlNodeTest, AssigningATagKeepsChildrenAndParent)
{
    auto document = rootWith({"a"});
    XmlNode* a = document->getChild(0);
    a->addChild(XmlTag("inner"));
    XmlTag tag("renamed");
    tag.setAttribute("k", "v");
    *a = tag;
    // Assigning an XmlTag copies only tag data: name and attributes change, while the parent and
    // the single child stay.
    EXPECT_EQ(a->getName(), "renamed");
    EXPECT_EQ(a->getAttribute("k"), "v");
    EXPECT_EQ(a->getParent(), document.get());
    EXPECT_EQ(a->getNumChildren(), 1);
}

TEST(XmlNodeTest, StreamOperatorsWriteOneTagLine)
{
    auto document = rootWith({"a"});
    document->getChild(0)->setAttribute("v", 2);
    XmlTag open("panel");
    open.setClosed(false);

    std::ostringstream out;
    // Each tag prints as one line with a newline: a closed tag as <name/>, an open one as <name>,
    // and a cursor prints the child it is on with its attributes.
    out << XmlTag("time") << open;
    IteratorConst it = document->getChildren();
    ASSERT_TRUE(++it);
    out << it;
    EXPECT_EQ(out.str(), "<time/>\n<panel>\n<a v=\"2\"/>\n");
}

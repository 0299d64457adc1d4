// Shared by the XML tests: error capture, parsing shortcuts and a tree comparison.
#pragma once

#include "xml_parser.h"
#include "zlv_system.h"

#include "ts_log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zolvane::xml::test {

// The message of the zolvane::Exception the call throws, or "<no error>".
inline std::string errorOf(const std::function<void()>& call)
{
    zolvane::test::LogCapture quiet;
    try {
        call();
    } catch (const zolvane::Exception& e) {
        return e.what();
    }
    return "<no error>";
}

inline std::string parseError(const std::string& text)
{
    return errorOf([&] {
        XmlParser document;
        document.parse(text);
    });
}

inline std::unique_ptr<XmlParser> parsed(const std::string& text)
{
    auto document = std::make_unique<XmlParser>();
    document->parse(text);
    return document;
}

inline std::string written(const XmlParser& document, const std::string& indent = "\t")
{
    std::string text;
    document.write(text, indent);
    return text;
}

// Kind, closed flag, name, attributes and children, recursively; also checks parent links.
inline void expectSameTree(const XmlNode& expected, const XmlNode& actual, const std::string& path = "")
{
    const std::string here = path + "/" + expected.getName();
    EXPECT_EQ(expected.getType(), actual.getType()) << here;
    EXPECT_EQ(expected.isClosed(), actual.isClosed()) << here;
    EXPECT_EQ(expected.getName(), actual.getName()) << here;
    EXPECT_EQ(expected.getAttributes(), actual.getAttributes()) << here;
    ASSERT_EQ(expected.getNumChildren(), actual.getNumChildren()) << here;
    for (int i = 0; i < expected.getNumChildren(); ++i) {
        EXPECT_EQ(actual.getChild(i)->getParent(), &actual) << here;
        expectSameTree(*expected.getChild(i), *actual.getChild(i), here);
    }
}

} // namespace zolvane::xml::test

// Captures the console lines of the log sink while a test runs.
#pragma once

#include <string>
#include <vector>

namespace zolvane::test {

// While one of these lives, every log line goes into it instead of standard output.
// Captures nest: the innermost one receives the lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return mLines; }
    // True when some captured line contains the text.
    bool contains(const std::string& text) const;
    void clear() { mLines.clear(); }

    void append(const std::string& line) { mLines.push_back(line); }

private:
    std::vector<std::string> mLines;
    LogCapture* mOuter;
};

} // namespace zolvane::test

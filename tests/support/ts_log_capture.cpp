#include "ts_log_capture.h"

#include "zlv_system.h"

#include <cstdio>

namespace zolvane::test {

namespace {
LogCapture* gActiveCapture = nullptr;
} // namespace

LogCapture::LogCapture() : mOuter(gActiveCapture)
{
    gActiveCapture = this;
}

LogCapture::~LogCapture()
{
    gActiveCapture = mOuter;
}

bool LogCapture::contains(const std::string& text) const
{
    for (const std::string& line : mLines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace zolvane::test

// The sink of every test binary: lines go to the active capture, else to standard output.
void zolvane::writeLogRecord(const LogRecord& record)
{
    std::string line = formatLogLine(record);
    if (test::gActiveCapture)
        test::gActiveCapture->append(line);
    else
        std::fwrite(line.data(), 1, line.size(), stdout);
}

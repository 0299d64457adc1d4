#include <cstdio>
#include <string>

#include "zlv_system.h"

// The engine's console: one line per log call on standard output.
void zolvane::writeLogRecord(const LogRecord& record)
{
    const std::string line = formatLogLine(record);
    std::fwrite(line.data(), 1, line.size(), stdout);
}

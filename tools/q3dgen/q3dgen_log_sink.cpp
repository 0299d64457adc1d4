// The generator's log lines go to standard error.
#include "zlv_system.h"

#include <cstdio>

void zolvane::writeLogRecord(const LogRecord& record)
{
    std::string line = formatLogLine(record);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

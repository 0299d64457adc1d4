#include <cstdio>
#include <cstring>
#include <string>

#include "zlv_system.h"

// The engine's console: one line per log call on standard output. An error line is flushed
// at once: the exception that carries it may end the process before stdio's buffer is
// written out when standard output is a file or a pipe.
void zolvane::writeLogRecord(const LogRecord& record)
{
    const std::string line = formatLogLine(record);
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (record.level != nullptr && std::strcmp(record.level, "error") == 0)
        std::fflush(stdout);
}

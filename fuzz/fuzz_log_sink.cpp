// Fuzz inputs make the libraries throw constantly; their log lines would drown the
// fuzzer's own output, so the sink of the fuzz binaries drops them.
#include "zlv_system.h"

void zolvane::writeLogRecord(const LogRecord&)
{
}

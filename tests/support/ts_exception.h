// The message of the zolvane::Exception a call throws, with its log line captured.
#pragma once

#include "ts_log_capture.h"
#include "zlv_system.h"

#include <string>

namespace zolvane::test {

// "<no exception>" when the call returns normally.
template <typename Call>
std::string exceptionMessage(Call&& call)
{
    LogCapture capture;
    try {
        call();
    } catch (const zolvane::Exception& e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace zolvane::test

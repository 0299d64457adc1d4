// System unit: the one exception type of the engine and the log entry point.
#pragma once

#include <exception>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define ZLV_PRINTF_LIKE(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define ZLV_PRINTF_LIKE(fmtIndex, firstArg)
#endif

namespace zolvane {

// Every failure that cannot be handled on the spot. The message lives inline so
// throwing never allocates a string; constructing one logs the message.
class Exception : public std::exception {
public:
    static constexpr int kBufferSize = 8000;
    static constexpr int kStringLimit = 2047;

    // printf-style; the formatted text is cut to kBufferSize - 1 characters.
    explicit Exception(const char* format, ...) ZLV_PRINTF_LIKE(2, 3);
    // Keeps at most the first kStringLimit characters.
    explicit Exception(const std::string& message);
    ~Exception() override;

    const char* what() const noexcept override;

private:
    char mMessage[kBufferSize];
};

// Called from a catch block while reading the named file: throws the error again as the
// Exception "name: message", or rethrows it unchanged when its message names the file already
// (at its start so, or as "(name)").
[[noreturn]] void throwForFile(const std::string& name, const std::exception& error);

// One log call, valid only while the sink runs.
struct LogRecord {
    const char* level;
    const char* message;
    const char* file;
    const char* function;
    const char* component;
    int line;
};

// Formats into one shared static buffer (2048 bytes) and hands the record to the sink.
void logMessage(const char* level, const char* component, const char* file, int line, const char* function,
                const char* format, ...) ZLV_PRINTF_LIKE(6, 7);

// The sink. Declared here, defined by the application that links the libraries.
void writeLogRecord(const LogRecord& record);

// A log call kept whole, to reach the sink later on another thread.
struct DeferredLogRecord {
    std::string level;
    std::string message;
    std::string file;
    std::string function;
    std::string component;
    int line;
};

// While one lives on a thread, the log calls of that thread (exceptions' included) are kept in
// it instead of reaching the sink, which belongs to the main thread. Deferrals on one thread
// nest: the innermost one keeps the calls.
class LogDeferral {
public:
    LogDeferral();
    ~LogDeferral();
    LogDeferral(const LogDeferral&) = delete;
    LogDeferral& operator=(const LogDeferral&) = delete;

    // The calls kept so far, in their order; the deferral starts over empty.
    std::vector<DeferredLogRecord> take();
    // Hands the records to the sink on the calling thread, in order.
    static void replay(const std::vector<DeferredLogRecord>& records);

private:
    friend void logMessage(const char*, const char*, const char*, int, const char*, const char*, ...);
    std::vector<DeferredLogRecord> mRecords;
    LogDeferral* mOuter;
};

// The console line the sink prints: "[level][function], message (file:line)\n" with the
// directories dropped from the file and a leading "zolvane::" dropped from the function.
std::string formatLogLine(const LogRecord& record);

} // namespace zolvane

// Call-site helper: passes the caller's file, line and function name.
#define ZLV_LOG(level, component, ...)                                                                                 \
    ::zolvane::logMessage((level), (component), __FILE__, __LINE__, __func__, __VA_ARGS__)

/*
 * Exception formats its message into its own fixed buffer and logs it as soon as it is
 * constructed. throwForFile adds a file name to an error unless the message already carries it.
 * logMessage either formats into one global buffer and calls the sink writeLogRecord at once, or,
 * while a LogDeferral is active on the thread, stores an owned copy of the call. Deferrals form a
 * per-thread stack through tDeferral and mOuter: construction pushes and destruction pops, so they
 * must end in reverse order of creation. replay later feeds the stored records to the sink, and
 * formatLogLine renders one record as a console line.
 */
#include "zlv_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zolvane {

namespace {
constexpr int kLogBufferSize = 2048;
char gLogBuffer[kLogBufferSize];
// The innermost live deferral of this thread, or null when log calls go straight to the sink.
thread_local LogDeferral* tDeferral = nullptr;
const char kNamespacePrefix[] = "zolvane::";
} // namespace

Exception::Exception(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(mMessage, kBufferSize, format, args);
    va_end(args);
    // A negative result means formatting failed and the buffer contents are unspecified, so the
    // message is made empty.
    if (written < 0)
        mMessage[0] = '\0';
    mMessage[kBufferSize - 1] = '\0';
    logMessage("error", "system", __FILE__, __LINE__, "Exception", "%s", mMessage);
}

Exception::Exception(const std::string& message)
{
    // Copies at most 2048 characters; a longer message gets no terminator from strncpy, so the
    // next line cuts it to 2047.
    std::strncpy(mMessage, message.c_str(), kStringLimit + 1);
    mMessage[kStringLimit] = '\0';
    logMessage("error", "system", __FILE__, __LINE__, "Exception", "%s", mMessage);
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return mMessage;
}

void throwForFile(const std::string& name, const std::exception& error)
{
    // Named already: at its start, or in the "(name)" that ends many of the system's messages.
    const char* message = error.what();
    // With name "a.xml", the message "a.xml: bad tag" is rethrown unchanged, while "a.xml bad tag"
    // is not. A bare throw rethrows the exception being handled, so this must run inside a catch
    // block.
    if (std::strncmp(message, name.c_str(), name.size()) == 0 && std::strncmp(message + name.size(), ": ", 2) == 0)
        throw;
    if (std::strstr(message, ("(" + name + ")").c_str()) != nullptr)
        throw;
    // The new Exception logs itself on construction, so the wrapped message reaches the log once
    // with the name in front.
    throw Exception("%s: %s", name.c_str(), message);
}

void logMessage(const char* level, const char* component, const char* file, int line, const char* function,
                const char* format, ...)
{
    // A deferred call formats on its own stack: the shared buffer is the main thread's.
    char local[kLogBufferSize];
    // When deferring, the text is formatted into this stack buffer, leaving the shared global
    // buffer untouched.
    char* buffer = tDeferral ? local : gLogBuffer;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, kLogBufferSize, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    buffer[kLogBufferSize - 1] = '\0';

    if (tDeferral) {
        // Null pointers become empty strings, because std::string cannot be built from a null
        // pointer.
        auto text = [](const char* value) { return std::string(value ? value : ""); };
        tDeferral->mRecords.push_back(
            DeferredLogRecord{text(level), buffer, text(file), text(function), text(component), line});
        return;
    }
    LogRecord record{level, buffer, file, function, component, line};
    writeLogRecord(record);
}

// Pushes this deferral on the thread's stack; the previous innermost one is restored when this one
// is destroyed.
LogDeferral::LogDeferral() : mOuter(tDeferral)
{
    tDeferral = this;
}

LogDeferral::~LogDeferral()
{
    tDeferral = mOuter;
}

std::vector<DeferredLogRecord> LogDeferral::take()
{
    std::vector<DeferredLogRecord> records;
    // The swap leaves mRecords empty, so the next take returns only calls logged after this one.
    records.swap(mRecords);
    return records;
}

void LogDeferral::replay(const std::vector<DeferredLogRecord>& records)
{
    for (const DeferredLogRecord& kept : records) {
        // These pointers borrow from the kept strings and are valid only while records is alive,
        // which covers the sink call.
        LogRecord record{kept.level.c_str(),    kept.message.c_str(),   kept.file.c_str(),
                         kept.function.c_str(), kept.component.c_str(), kept.line};
        writeLogRecord(record);
    }
}

std::string formatLogLine(const LogRecord& record)
{
    std::string file = record.file ? record.file : "";
    // Cuts at the last slash, backslash or colon, so "src/am/x.cpp" becomes "x.cpp".
    std::string::size_type separator = file.find_last_of("\\/:");
    if (separator != std::string::npos)
        file = file.substr(separator + 1);

    std::string function = record.function ? record.function : "";
    // sizeof counts the terminator, hence the minus one; "zolvane::am::read" becomes "am::read".
    if (!function.empty() && function.compare(0, sizeof(kNamespacePrefix) - 1, kNamespacePrefix) == 0)
        function = function.substr(sizeof(kNamespacePrefix) - 1);

    const char* level = record.level ? record.level : "";
    const char* message = record.message ? record.message : "";

    std::string line;
    line.reserve(file.size() + function.size() + std::strlen(message) + 32);
    line += '[';
    line += level;
    line += "][";
    line += function;
    line += "], ";
    line += message;
    line += " (";
    line += file;
    line += ':';
    line += std::to_string(record.line);
    line += ")\n";
    return line;
}

} // namespace zolvane

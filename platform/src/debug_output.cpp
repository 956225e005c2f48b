/*
 * Sends NKDbgPrintfW text to a replaceable sink, or to standard error as UTF-8 when no sink is
 * set; one mutex guards the sink and keeps outputs whole.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <mutex>
#include <string>

#include <windows.h>

#include "platform/unicode.h"
#include "wide_format.h"

namespace platform {

namespace {

struct Output {
    std::mutex mutex;
    DebugSink sink;
};

Output& TheOutput() {
    static Output output;
    return output;
}

} // namespace

void SetDebugSink(DebugSink sink) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    output.sink = std::move(sink);
}

} // namespace platform

void NKDbgPrintfW(LPCWSTR format, ...) {
    std::u16string text;
    va_list args;
    va_start(args, format);
    // Formatted before the lock is taken, so formatting never holds up other writers.
    platform::FormatWide(text, format, args);
    va_end(args);
    platform::Output& output = platform::TheOutput();
    // The lock is held while the sink runs, and std::mutex is not recursive: a sink that calls
    // NKDbgPrintfW or SetDebugSink deadlocks.
    std::lock_guard lock(output.mutex);
    if (output.sink) {
        output.sink(text);
        return;
    }
    const std::string bytes = platform::Utf16ToUtf8(text);
    fwrite(bytes.data(), 1, bytes.size(), stderr);
    fflush(stderr);
}

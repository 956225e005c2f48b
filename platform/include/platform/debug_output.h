// Where NKDbgPrintfW writes: the standard error stream, or a sink that a test or the simulator
// installs.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using DebugSink = std::function<void(std::u16string_view line)>;

// Installs a sink (an empty function restores the standard error stream).
void SetDebugSink(DebugSink sink);

} // namespace platform

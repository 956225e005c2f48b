// Waiting, in real time, for what another process or thread is to bring about.
#pragma once

#include <functional>

namespace testing_support {

// How long a wait for another process may last before the test gives up.
inline constexpr int kPatienceMs = 30000;

// Polls a condition until it holds or the patience runs out; whether it held.
bool WaitUntil(const std::function<bool()>& condition, int patienceMs = kPatienceMs,
               int pollMs = 10);

} // namespace testing_support

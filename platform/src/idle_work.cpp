#include "platform/idle_work.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

thread_local std::vector<std::function<void()>> idleWork;

} // namespace

void DeferUntilIdle(std::function<void()> work) {
    if (!work || idleWork.size() >= kIdleQueue) {
        return;
    }
    idleWork.push_back(std::move(work));
}

void RunIdleWork() {
    // Taken out first: work that defers more runs at the next sleep, not in this loop.
    std::vector<std::function<void()>> due = std::exchange(idleWork, {});
    for (auto& work : due) {
        work();
    }
}

} // namespace platform

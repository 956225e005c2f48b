// Threads, Sleep, GetTickCount and WaitForSingleObject.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/idle_work.h"
#include "waitable.h"

namespace platform {

namespace {

// State shared by a thread and the handles that name it.
struct ThreadState {
    // Guards done, terminate, exitCode, terminateCode and priority; changed is notified when done
    // or terminate is set.
    std::mutex mutex;
    std::condition_variable changed;
    // Set once, after the start routine returns or unwinds on termination; ThreadObject::Wait
    // completes on it.
    bool done = false;
    bool terminate = false;
    // Stays STILL_ACTIVE until the thread ends, so GetExitCodeThread reports that value for a
    // running thread.
    DWORD exitCode = STILL_ACTIVE;
    DWORD terminateCode = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD id = 0;
    std::mutex section; // held across non-cancellable steps
};

// Set only on threads started by CreateThread. Other threads, such as the main one, have it null,
// so the termination checks below do nothing there.
thread_local std::shared_ptr<ThreadState> currentThread;

// A slice for waits that must notice termination while they wait on another object.
constexpr clock::Millis kTerminationPoll = 20;

class ThreadObject : public Waitable {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}

    // The deadline is an absolute clock time; the object is signalled once done is set.
    DWORD Wait(clock::Millis deadline) override {
        std::unique_lock lock(state_->mutex);
        return clock::WaitUntil(lock, state_->changed, deadline, [&] { return state_->done; })
                   ? WAIT_OBJECT_0
                   : WAIT_TIMEOUT;
    }

    ThreadState& State() { return *state_; }

private:
    std::shared_ptr<ThreadState> state_;
};

DWORD CurrentTid() {
    return DWORD(syscall(SYS_gettid));
}

} // namespace

// A cancellation point: the exception unwinds to the wrapper in CreateThread, which ends the
// thread with the requested code.
void CheckTerminated() {
    if (currentThread && TerminationRequested()) {
        throw ThreadTerminated{};
    }
}

bool TerminationRequested() {
    if (!currentThread) {
        return false;
    }
    std::lock_guard lock(currentThread->mutex);
    return currentThread->terminate;
}

// Taking section before checking the flag means a TerminateThread that briefly locks section waits
// until the step in progress ends. A request made before entry throws here instead, so the step
// never starts.
NonCancellableSection::NonCancellableSection() {
    if (currentThread) {
        currentThread->section.lock();
        if (TerminationRequested()) {
            currentThread->section.unlock();
            throw ThreadTerminated{};
        }
    }
}

NonCancellableSection::~NonCancellableSection() {
    if (currentThread) {
        currentThread->section.unlock();
    }
}

} // namespace platform

using platform::ThreadState;
namespace clk = platform::clock;

void Sleep(DWORD milliseconds) {
    platform::CheckTerminated();
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // A long sleep first does the thread's deferred work; it still ends at its deadline unless
    // that work took longer.
    if (milliseconds >= platform::kIdleSleep) {
        const clk::Millis deadline = clk::Now() + milliseconds;
        platform::RunIdleWork();
        const clk::Millis now = clk::Now();
        milliseconds = now < deadline ? DWORD(deadline - now) : 0;
        if (milliseconds == 0) {
            platform::CheckTerminated();
            return;
        }
    }
    // A terminable thread sleeps on its own condition variable, so TerminateThread's notify wakes
    // it early. A false result is taken as termination, and the lock is released before throwing.
    if (platform::currentThread) {
        auto state = platform::currentThread;
        std::unique_lock lock(state->mutex);
        const bool slept =
            clk::SleepFor(milliseconds, lock, state->changed, [&] { return state->terminate; });
        lock.unlock();
        if (!slept) {
            throw platform::ThreadTerminated{};
        }
        return;
    }
    // Other threads sleep on a private condition variable that nothing notifies, so only the time
    // ends the wait.
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    clk::SleepFor(milliseconds, lock, never, [] { return false; });
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count wraps around at 2^32 milliseconds.
    return DWORD(clk::Now() & 0xFFFFFFFFu);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
    // Only flags 0 is accepted; stack size and security attributes are ignored.
    if (start == nullptr || flags != 0) {
        SetLastError(flags != 0 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>();
    std::mutex started;
    std::condition_variable idKnown;
    bool haveId = false;
    // The creator's locals are captured by reference. This holds because the creator blocks until
    // haveId is set, and the thread touches them only before that, under the lock. The state copy
    // keeps the shared state alive after all handles are closed.
    std::thread([state, start, parameter, &started, &idKnown, &haveId] {
        platform::currentThread = state;
        {
            // Notified under the lock: the creator's locals must not be touched once it returns.
            std::lock_guard lock(started);
            state->id = platform::CurrentTid();
            haveId = true;
            idKnown.notify_one();
        }
        DWORD code;
        // ThreadTerminated from any cancellation point ends the thread with the code
        // TerminateThread stored.
        try {
            code = start(parameter);
        } catch (const platform::ThreadTerminated&) {
            std::lock_guard lock(state->mutex);
            code = state->terminateCode;
        }
        {
            std::lock_guard lock(state->mutex);
            state->exitCode = code;
            state->done = true;
        }
        // Notified after the lock is released; every waiter in ThreadObject::Wait then sees done.
        state->changed.notify_all();
        platform::currentThread.reset();
    }).detach();
    std::unique_lock lock(started);
    idKnown.wait(lock, [&] { return haveId; });
    if (threadId != nullptr) {
        *threadId = state->id;
    }
    return platform::AddHandle(std::make_shared<platform::ThreadObject>(state));
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto object = platform::LookupHandle<platform::ThreadObject>(thread);
    if (!object) {
        return FALSE;
    }
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(object->State().mutex);
    object->State().priority = priority; // recorded; Linux threads keep the process's scheduling
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto object = platform::LookupHandle<platform::ThreadObject>(thread);
    if (!object) {
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard lock(object->State().mutex);
    return object->State().priority;
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode) {
    auto object = platform::LookupHandle<platform::ThreadObject>(thread);
    if (!object) {
        return FALSE;
    }
    ThreadState& state = object->State();
    {
        std::lock_guard lock(state.mutex);
        // Terminating a finished thread succeeds and leaves its exit code unchanged.
        if (state.done) {
            return TRUE;
        }
        state.terminate = true;
        state.terminateCode = exitCode;
    }
    state.changed.notify_all();
    // A thread terminating itself unwinds at once.
    if (platform::currentThread.get() == &state) {
        throw platform::ThreadTerminated{};
    }
    // A thread in the middle of starting a process finishes that step first.
    { std::lock_guard section(state.section); }
    // Give a thread that waits at a cancellation point the moment to leave (real time: the thread
    // reacts to the notification, not to the clock).
    std::unique_lock lock(state.mutex);
    // Waits up to two seconds for the thread to finish, and returns TRUE even when it has not.
    state.changed.wait_for(lock, std::chrono::seconds(2), [&] { return state.done; });
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto object = platform::LookupHandle<platform::ThreadObject>(thread);
    if (!object || exitCode == nullptr) {
        return FALSE;
    }
    std::lock_guard lock(object->State().mutex);
    *exitCode = object->State().exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    return platform::CurrentTid();
}

DWORD GetCurrentProcessId() {
    return DWORD(getpid());
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    platform::CheckTerminated();
    auto waitable = platform::LookupHandle<platform::Waitable>(object);
    if (!waitable) {
        return WAIT_FAILED;
    }
    const clk::Millis deadline =
        milliseconds == INFINITE ? clk::kForever : clk::Now() + milliseconds;
    // Threads not started by CreateThread cannot be terminated, so they wait in one piece.
    if (!platform::currentThread) {
        return waitable->Wait(deadline);
    }
    // A thread that may be terminated waits in slices so that it notices in time.
    for (;;) {
        const clk::Millis now = clk::Now();
        // Example: a 50 ms wait begun at 1000 waits in slices ending at 1020, 1040 and then 1050.
        const clk::Millis slice = std::min(deadline, now + platform::kTerminationPoll);
        const DWORD result = waitable->Wait(slice);
        // A signalled or failed result returns at once. A timeout returns only once the real
        // deadline has passed; otherwise termination is checked and another slice begins.
        if (result != WAIT_TIMEOUT || (deadline != clk::kForever && clk::Now() >= deadline)) {
            return result;
        }
        platform::CheckTerminated();
    }
}

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/idle_work.h"

namespace {

class VirtualClock : public testing::Test {
protected:
    void SetUp() override { platform::clock::UseVirtual(); }
    void TearDown() override { platform::clock::UseReal(); }
};

TEST_F(VirtualClock, SleepAndTickCountFollowVirtualTime) {
    const DWORD start = GetTickCount();
    Sleep(1700);
    EXPECT_EQ(GetTickCount() - start, 1700u);
    platform::clock::Advance(300);
    EXPECT_EQ(GetTickCount() - start, 2000u);
}

DWORD WINAPI ReturnParameter(LPVOID parameter) {
    return DWORD(reinterpret_cast<uintptr_t>(parameter));
}

TEST_F(VirtualClock, ThreadsRunAndReportTheirExitCode) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(7), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_FALSE(SetThreadPriority(thread, 42));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(thread));
}

std::atomic<int> stepsTaken{0};
std::atomic<bool> reachedEnd{false};

DWORD WINAPI PollForever(LPVOID) {
    for (int i = 0; i < 1000000; ++i) {
        stepsTaken++;
        Sleep(500); // another thread's Sleep waits for the driver to move time on
    }
    reachedEnd = true; // never: the thread is terminated while it polls
    return 1;
}

TEST_F(VirtualClock, TerminateThreadEndsAThreadAtItsNextWait) {
    HANDLE thread = CreateThread(nullptr, 0, PollForever, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (stepsTaken == 0) {
        Sleep(1);
    }
    Sleep(1200); // the driver moves time on; the worker follows
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateThread(thread, 5));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(reachedEnd);
    CloseHandle(thread);
}

TEST(Waits, WaitingOnANonObjectFails) {
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

} // namespace

namespace {

// Deferred work runs at the start of the thread's next long sleep, which still ends at its
// deadline; work that outlasts the sleep makes it end with the work.
TEST_F(VirtualClock, ALongSleepFirstDoesTheThreadsDeferredWork) {
    const struct {
        DWORD sleep;
        platform::clock::Millis work; // virtual time the work takes
        bool runs;
        DWORD elapsed;
    } cases[] = {
        {500, 120, true, 500},
        {500, 700, true, 700},
        {platform::kIdleSleep - 1, 10, false, platform::kIdleSleep - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Sleep(" << c.sleep << ") with " << c.work << " ms");
        int ran = 0;
        platform::DeferUntilIdle([&] {
            ++ran;
            platform::clock::Advance(c.work);
        });
        const DWORD start = GetTickCount();
        Sleep(c.sleep);
        EXPECT_EQ(GetTickCount() - start, c.elapsed);
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        platform::RunIdleWork(); // nothing left for the next case
    }
}

TEST_F(VirtualClock, DeferredWorkStaysWithItsThreadAndIsBounded) {
    std::atomic<int> ran{0};
    for (size_t i = 0; i < platform::kIdleQueue + 5; ++i) {
        platform::DeferUntilIdle([&] { ++ran; });
    }
    // Another thread does not run this thread's work.
    std::thread other([] { platform::RunIdleWork(); });
    other.join();
    EXPECT_EQ(ran, 0);
    Sleep(500);
    EXPECT_EQ(ran, int(platform::kIdleQueue)); // the work beyond the bound was dropped
    // Work deferred by deferred work waits for the sleep after.
    platform::DeferUntilIdle([&] { platform::DeferUntilIdle([&] { ran += 100; }); });
    Sleep(500);
    EXPECT_EQ(ran, int(platform::kIdleQueue));
    Sleep(500);
    EXPECT_EQ(ran, int(platform::kIdleQueue) + 100);
}

} // namespace

// The message queue of one thread: posted messages, WM_QUIT, timers, and the messages other
// threads send to this thread's windows while they wait for the answer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/unique_fd.h"

namespace platform::ui {

class ThreadQueue;

// A descriptor that a queue's thread reads itself whenever it waits: a call channel on which
// another program sends to this thread's windows, so that no thread stands between the sender
// and the window's own thread.
class WatchedDescriptor {
public:
    virtual ~WatchedDescriptor() = default;
    virtual int Fd() const = 0;
    // Takes what has come (sends go to the queue with DeliverSend); false once it has closed.
    virtual bool Read(ThreadQueue& queue) = 0;
};

// A message sent from another thread: the sender waits until `done`, answering messages sent to
// it meanwhile. Guarded by the sender's queue mutex.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
    // A send from another process has no sender queue here: its answer travels back through
    // this function, and lParam may point into payload (a WM_COPYDATA's structure and bytes).
    std::function<void(LRESULT)> answer;
    std::shared_ptr<void> payload;
};

// The structure and bytes of a WM_COPYDATA that the receiver gets as a copy (from another
// program, or from a sender that may stop waiting), alive as long as its send.
struct CopyDataPayload {
    COPYDATASTRUCT data{};
    std::vector<uint8_t> bytes;
};
std::shared_ptr<CopyDataPayload> MakeCopyDataPayload(ULONG_PTR code, std::vector<uint8_t> bytes);

// Hands the result to whoever waits for a send: its sender's queue or the remote answer.
void FinishSend(const std::shared_ptr<SentMessage>& sent, LRESULT result);

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    clock::Millis period = 0;
    clock::Millis due = 0;
    TIMERPROC proc = nullptr;
    uint64_t order = 0; // ties between timers due at once go by when they were set
};

enum class PostResult {
    Queued,
    Full,  // the queue holds kMaxPosted messages: the sender's post fails
    Ended, // the thread has ended
};

class ThreadQueue {
public:
    // A thread that has not looked for messages this long counts as hung.
    static constexpr clock::Millis kHungAfter = 5000;
    // Posted messages one queue holds, as on the device; beyond it a post fails.
    static constexpr size_t kMaxPosted = 10000;
    // Descriptors one thread reads (call channels: one per sending thread and window).
    static constexpr size_t kMaxWatched = 256;

    // The queue of the calling thread, made on first use.
    static std::shared_ptr<ThreadQueue> Current();

    std::thread::id Owner() const { return owner_; }
    DWORD OwnerThreadId() const { return ownerThreadId_; }

    // False once the thread has ended: messages to it are refused, sends answered with 0.
    bool Alive();

    // A post from this process.
    PostResult Post(const MSG& message);
    // A post from another program, which the display server has already counted against this
    // program's bound: taken whenever the thread lives. When it leaves the queue (taken, or
    // dropped with its window or thread) the display learns it (DisplayBackend::PostsTaken).
    bool PostFromOutside(const MSG& message);
    // Pen input, in a queue of its own that comes after the posted messages.
    bool PostInput(const MSG& message);
    void PostQuit(int exitCode);
    // Hands a send from another thread to this one; false when the thread has ended.
    bool DeliverSend(const std::shared_ptr<SentMessage>& sent);
    // Wakes the thread's wait: a window of the thread got something to paint.
    void Wake();

    // Timers (thread of this queue only).
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, clock::Millis period, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    // The earliest due timer that passes the filter and is due at `now` (rescheduled when
    // remove); or none.
    std::optional<Timer> TakeDueTimer(clock::Millis now, HWND filter, UINT first, UINT last,
                                      bool remove);
    // When the next timer falls due (clock::kForever when none).
    clock::Millis NextTimerDue();
    // True when SetTimer gave this timer that procedure: DispatchMessageW calls nothing else.
    bool HasTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);

    // The next posted message that passes the filter (taken when remove); or none.
    std::optional<MSG> TakePosted(HWND filter, UINT first, UINT last, bool remove);
    // The next pen input that passes the filter (taken when remove); or none.
    std::optional<MSG> TakeInput(HWND filter, UINT first, UINT last, bool remove);
    // WM_QUIT, when PostQuitMessage was called (cleared when remove).
    std::optional<int> TakeQuit(bool remove);
    // Answers every pending send made to this thread; true when there was one.
    bool AnswerSends();
    // Drops posted messages for a window that is gone and answers sends to it with 0.
    void ForgetWindow(HWND hwnd);

    // Snapshot of the wake counter, then a wait until it moves on or the clock reaches deadline.
    uint64_t Generation();
    void WaitForChange(uint64_t seen, clock::Millis deadline);
    // Waits until a send of this thread to `receiver` is answered or the clock reaches deadline
    // (nothing then); answers sends made to this thread meanwhile when answerSends.
    std::optional<LRESULT> WaitForAnswer(const std::shared_ptr<SentMessage>& sent,
                                         ThreadQueue& receiver, clock::Millis deadline,
                                         bool answerSends);
    // True when the thread is neither waiting for messages nor has looked for any (answered a
    // send, taken a message) for kHungAfter.
    bool Hung();

    // Completes a send of this thread (called by the thread that handled it).
    void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result);

    // For a thread that waits for a socket and for sends made to it at once (a send to another
    // process): waits until fd is readable, a send arrives or timeoutMs passes (real time).
    // True when fd is readable.
    bool WaitForDescriptor(int fd, int timeoutMs);

    // Adds a descriptor that this queue's thread reads whenever it waits (on the real clock);
    // dropped when it closes or the thread ends.
    // False, the descriptor let go, when the thread has ended or already watches kMaxWatched.
    bool Watch(std::shared_ptr<WatchedDescriptor> descriptor);

    // The thread ends: answer what waits, refuse what comes.
    void Close();

    // Drops every message, timer and quit request (tests start from a clean queue).
    void Clear();

    ThreadQueue(std::thread::id owner, DWORD ownerThreadId)
        : owner_(owner), ownerThreadId_(ownerThreadId) {}
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

private:
    void Notify(); // with mutex_ held
    // The thread looks for messages now; `waiting` while it waits for them.
    void Looked(bool waiting);
    // The thread answered a send or ended a wait for messages.
    void Progressed();
    // How often it did, and whether the thread waits for messages now.
    std::pair<uint64_t, bool> Progress();
    // Tells the display that posts from outside left the queue (without the lock).
    static void ReportTaken(size_t outside);
    bool Watching();
    // Polls the watched descriptors, the wake descriptor and `extra` (when >= 0) until one is
    // ready or timeoutMs passes, unless `done` (checked under the lock) already holds; reads the
    // watched ones that are ready. True when `extra` is readable.
    bool PollWait(int extra, int timeoutMs, const std::function<bool()>& done);

    const std::thread::id owner_;
    const DWORD ownerThreadId_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t generation_ = 0;
    bool alive_ = true;
    clock::Millis lastLook_ = clock::Now();
    uint64_t progress_ = 0;
    bool waiting_ = false;
    struct Posted {
        MSG message;
        bool outside = false; // from another program (PostFromOutside)
    };
    // Removes the entries that match (under the lock); how many came from outside.
    size_t EraseWhere(const std::function<bool(const MSG&)>& match);

    std::deque<Posted> posted_;
    std::deque<MSG> input_;
    std::optional<int> quit_;
    std::deque<std::shared_ptr<SentMessage>> incoming_;
    std::vector<Timer> timers_;
    uint64_t timerOrder_ = 0;
    UINT_PTR nextThreadTimer_ = 0x7F00;
    // Written while the thread waits in poll (PollWait), so that a send or post wakes it.
    UniqueFd wake_;
    bool descriptorWait_ = false;
    std::vector<std::shared_ptr<WatchedDescriptor>> watched_;
};

// Runs a send on the current thread: calls the window procedure of hwnd. Defined by the window
// manager; used by the queue to answer sends from other threads.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::ui

/*
 * Keeps one queue per thread, made on first use through a thread-local holder that closes it when
 * the thread exits. Producers on any thread append under mutex_ and call Notify, which bumps
 * generation_, wakes the condition variable and, while the owner sits in poll, writes the eventfd.
 * The owning thread drains timers, posts, pen input, WM_QUIT and incoming sends, and sleeps in
 * WaitForChange: on changed_, or in PollWait when it watches descriptors on the real clock. A
 * sender blocks in WaitForAnswer until the receiving thread calls FinishSend, which completes the
 * send on the sender's queue or through a remote answer callback. Posts from another program are
 * counted, and the display is told whenever one leaves a queue.
 */
#include "thread_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "display_backend.h"
#include "waitable.h"

namespace platform::ui {

namespace {

// Ends the thread's queue when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    // Runs when the owning thread exits: Close refuses later posts and sends and answers waiting
    // sends with 0, so their senders stop waiting.
    ~QueueHolder() {
        if (queue) {
            queue->Close();
        }
    }
};

// One holder per thread, destroyed as that thread ends.
thread_local QueueHolder holder;

// A sender polls for termination of its own thread while it waits (TerminateThread is
// cooperative); real time, as a terminated thread must not wait for the virtual clock.
constexpr auto kTerminationPoll = std::chrono::milliseconds(20);
// How long, in real time, a receiver on virtual time must stand still before a timed send from
// the thread that drives the clock gives up on it.
constexpr auto kVirtualGrace = std::chrono::milliseconds(250);

// A 0..0 range matches every message; otherwise the bounds are inclusive, so first = last =
// WM_TIMER matches only WM_TIMER, and first > last matches nothing.
bool InFilter(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

} // namespace

// No lock is needed: the holder is thread-local, so only the calling thread touches it.
std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
    if (!holder.queue) {
        holder.queue =
            std::make_shared<ThreadQueue>(std::this_thread::get_id(), GetCurrentThreadId());
    }
    return holder.queue;
}

// The counter lets WaitForChange see a change that came before its wait began, where notify_all
// alone would be lost. The eventfd is written only while the owner waits in poll, and PollWait
// drains it afterwards.
void ThreadQueue::Notify() {
    ++generation_;
    changed_.notify_all();
    if (descriptorWait_) {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = write(wake_.Get(), &one, sizeof one);
    }
}

bool ThreadQueue::Alive() {
    std::lock_guard lock(mutex_);
    return alive_;
}

// Refused with Ended once Close has run, and with Full while kMaxPosted entries are held: with
// 10000 queued, the next post fails until one is taken.
PostResult ThreadQueue::Post(const MSG& message) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return PostResult::Ended;
    }
    if (posted_.size() >= kMaxPosted) {
        return PostResult::Full;
    }
    posted_.push_back(Posted{message, false});
    Notify();
    return PostResult::Queued;
}

// There is no kMaxPosted check here, as the server has already counted the post. If the thread has
// ended, the post is reported taken at once, after the lock is released, so the display's count is
// freed.
bool ThreadQueue::PostFromOutside(const MSG& message) {
    {
        std::lock_guard lock(mutex_);
        if (alive_) {
            posted_.push_back(Posted{message, true});
            Notify();
            return true;
        }
    }
    ReportTaken(1);
    return false;
}

// Pen input has no bound and is not counted for the display.
bool ThreadQueue::PostInput(const MSG& message) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return false;
    }
    input_.push_back(message);
    Notify();
    return true;
}

// Called with mutex_ held; it returns the number of outside posts removed so that the caller can
// report them after unlocking.
size_t ThreadQueue::EraseWhere(const std::function<bool(const MSG&)>& match) {
    size_t outside = 0;
    std::erase_if(posted_, [&](const Posted& p) {
        if (!match(p.message)) {
            return false;
        }
        outside += p.outside ? 1 : 0;
        return true;
    });
    return outside;
}

// A later call replaces an earlier exit code, so at most one WM_QUIT is pending.
void ThreadQueue::PostQuit(int exitCode) {
    std::lock_guard lock(mutex_);
    quit_ = exitCode;
    Notify();
}

bool ThreadQueue::DeliverSend(const std::shared_ptr<SentMessage>& sent) {
    std::lock_guard lock(mutex_);
    if (!alive_) {
        return false;
    }
    incoming_.push_back(sent);
    Notify();
    return true;
}

void ThreadQueue::Wake() {
    std::lock_guard lock(mutex_);
    Notify();
}

// A thread timer (null hwnd, id 0) gets a fresh id from nextThreadTimer_, the first being 0x7F01.
// Setting an existing (hwnd, id) pair again restarts it: new period, due time and tie order. A
// period of 0 becomes 1, so due = now + 1.
UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, clock::Millis period, TIMERPROC proc) {
    std::lock_guard lock(mutex_);
    if (hwnd == nullptr && id == 0) {
        id = ++nextThreadTimer_;
    }
    // A period of 0 would make the timer due for ever; the platform's shortest period is 1 ms.
    period = std::max<clock::Millis>(period, 1);
    const clock::Millis due = clock::Now() + period;
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != timers_.end()) {
        it->period = period;
        it->due = due;
        it->proc = proc;
        it->order = ++timerOrder_;
    } else {
        timers_.push_back(Timer{hwnd, id, period, due, proc, ++timerOrder_});
    }
    Notify();
    // A window timer set with id 0 still reports success, as 1.
    return id == 0 ? 1 : id;
}

// True only when a matching timer existed and was removed.
bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(mutex_);
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return timers_.size() != before;
}

void ThreadQueue::KillTimersOf(HWND hwnd) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Among timers due at now that pass the window filter, the earliest due wins, and ties go to the
// lower order. With A (due 100, order 3), B (due 100, order 2) and now 150, B fires.
std::optional<Timer> ThreadQueue::TakeDueTimer(clock::Millis now, HWND filter, UINT first,
                                               UINT last, bool remove) {
    std::lock_guard lock(mutex_);
    if (!InFilter(WM_TIMER, first, last)) {
        return std::nullopt;
    }
    Timer* best = nullptr;
    for (Timer& t : timers_) {
        if (t.due > now || (filter != nullptr && t.hwnd != filter)) {
            continue;
        }
        if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order)) {
            best = &t;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    // The copy keeps the due time that fired; rescheduling below changes only the stored timer.
    const Timer fired = *best;
    if (!remove) {
        return fired;
    }
    // One WM_TIMER however many periods passed; the next one a full period from now.
    best->due = now + best->period;
    // A fresh order sends a timer that has just fired behind others that tie with it later.
    best->order = ++timerOrder_;
    return fired;
}

// Covers every timer of the thread, whatever its window, and even those already overdue.
clock::Millis ThreadQueue::NextTimerDue() {
    std::lock_guard lock(mutex_);
    clock::Millis next = clock::kForever;
    for (const Timer& t : timers_) {
        next = std::min(next, t.due);
    }
    return next;
}

bool ThreadQueue::HasTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard lock(mutex_);
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        // A null proc never matches, so a timer without a procedure is never reported as having
        // one.
        return t.hwnd == hwnd && t.id == id && t.proc == proc && proc != nullptr;
    });
}

// Scans in arrival order and takes the first match; earlier entries that fail the filter stay
// where they are. A peek (remove false) reports nothing to the display.
std::optional<MSG> ThreadQueue::TakePosted(HWND filter, UINT first, UINT last, bool remove) {
    bool outside = false;
    std::optional<MSG> found;
    {
        std::lock_guard lock(mutex_);
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            const MSG& m = it->message;
            if ((filter != nullptr && m.hwnd != filter) || !InFilter(m.message, first, last)) {
                continue;
            }
            found = m;
            if (remove) {
                outside = it->outside;
                posted_.erase(it);
            }
            break;
        }
    }
    if (outside) {
        ReportTaken(1);
    }
    return found;
}

std::optional<MSG> ThreadQueue::TakeInput(HWND filter, UINT first, UINT last, bool remove) {
    std::lock_guard lock(mutex_);
    for (auto it = input_.begin(); it != input_.end(); ++it) {
        if ((filter != nullptr && it->hwnd != filter) || !InFilter(it->message, first, last)) {
            continue;
        }
        MSG found = *it;
        if (remove) {
            input_.erase(it);
        }
        return found;
    }
    return std::nullopt;
}

// A peek leaves the quit request pending.
std::optional<int> ThreadQueue::TakeQuit(bool remove) {
    std::lock_guard lock(mutex_);
    auto quit = quit_;
    if (remove) {
        quit_.reset();
    }
    return quit;
}

// Marks the thread as looking but not waiting, then takes sends one at a time and runs each window
// procedure without the lock. A procedure may post, send, or cause more sends to arrive; the loop
// picks those up before it returns.
bool ThreadQueue::AnswerSends() {
    Looked(false);
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(mutex_);
            if (incoming_.empty()) {
                return any;
            }
            sent = incoming_.front();
            incoming_.pop_front();
        }
        any = true;
        const LRESULT result = CallWindow(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        FinishSend(sent, result);
        // Each answer counts as progress, which a sender on virtual time watches before it jumps
        // the clock.
        Progressed();
    }
}

// Sends to the window are answered with 0 only after unlocking, since FinishSend locks the
// sender's queue or runs a callback.
void ThreadQueue::ForgetWindow(HWND hwnd) {
    std::deque<std::shared_ptr<SentMessage>> orphaned;
    size_t outside = 0;
    {
        std::lock_guard lock(mutex_);
        outside = EraseWhere([&](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(input_, [&](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
        for (auto it = incoming_.begin(); it != incoming_.end();) {
            if ((*it)->hwnd == hwnd) {
                orphaned.push_back(*it);
                it = incoming_.erase(it);
            } else {
                ++it;
            }
        }
    }
    ReportTaken(outside);
    for (const auto& sent : orphaned) {
        FinishSend(sent, 0);
    }
}

uint64_t ThreadQueue::Generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

// Looked(true) marks the thread as waiting, so Hung and virtual-time senders do not treat it as
// stalled. The poll timeout maps kForever to -1 (no limit) and a past deadline to 0 (a single
// check); otherwise it is the time left, capped at INT32_MAX, e.g. deadline 1500 at now 1200 gives
// 300.
void ThreadQueue::WaitForChange(uint64_t seen, clock::Millis deadline) {
    Looked(true);
    if (Watching()) {
        const clock::Millis now = clock::Now();
        const int timeout = deadline == clock::kForever ? -1
                            : deadline <= now
                                ? 0
                                : int(std::min<clock::Millis>(deadline - now, INT32_MAX));
        PollWait(-1, timeout, [&] { return generation_ != seen; });
    } else {
        std::unique_lock lock(mutex_);
        clock::WaitUntil(lock, changed_, deadline, [&] { return generation_ != seen; });
    }
    Looked(false);
    Progressed();
}

void ThreadQueue::Looked(bool waiting) {
    std::lock_guard lock(mutex_);
    lastLook_ = clock::Now();
    waiting_ = waiting;
}

void ThreadQueue::Progressed() {
    std::lock_guard lock(mutex_);
    ++progress_;
}

std::pair<uint64_t, bool> ThreadQueue::Progress() {
    std::lock_guard lock(mutex_);
    return {progress_, waiting_};
}

// now > lastLook_ keeps the unsigned-safe subtraction from running on a clock that reads at or
// before the last look. With lastLook_ 1000 and now 6000, 5000 reaches kHungAfter: hung unless
// waiting.
bool ThreadQueue::Hung() {
    std::lock_guard lock(mutex_);
    const clock::Millis now = clock::Now();
    return !waiting_ && now > lastLook_ && now - lastLook_ >= kHungAfter;
}

std::optional<LRESULT> ThreadQueue::WaitForAnswer(const std::shared_ptr<SentMessage>& sent,
                                                  ThreadQueue& receiver, clock::Millis deadline,
                                                  bool answerSends) {
    // On virtual time the thread that drives the clock moves it to the deadline itself, but only
    // once the receiver has stood still, not waiting for messages, for a while of real time: one
    // that is about to answer is not timed out by a clock that jumps.
    auto seen = receiver.Progress();
    auto stillSince = std::chrono::steady_clock::now();
    // Wake-up test for both waits: the answer came, or a send to this thread needs answering
    // first.
    const auto pending = [&] { return sent->done || (answerSends && !incoming_.empty()); };
    for (;;) {
        if (answerSends) {
            // Answering sends made to this thread while it waits lets a receiver that sends back
            // to it proceed.
            AnswerSends();
        }
        std::unique_lock lock(mutex_);
        if (sent->done) {
            return sent->result;
        }
        // New sends arrived after AnswerSends; answer them before sleeping.
        if (answerSends && !incoming_.empty()) {
            continue;
        }
        const clock::Millis now = clock::Now();
        if (deadline != clock::kForever && now >= deadline) {
            return std::nullopt;
        }
        auto slice = kTerminationPoll;
        // On virtual time the deadline is not in real milliseconds, so the slice stays at
        // kTerminationPoll.
        if (deadline != clock::kForever && !clock::IsVirtual()) {
            slice = std::min(slice, std::chrono::milliseconds(deadline - now));
        }
        // A thread that reads call channels waits in poll, so that sends arriving on them are read
        // meanwhile.
        if (!watched_.empty() && !clock::IsVirtual()) {
            lock.unlock();
            PollWait(-1, int(slice.count()), pending);
            lock.lock();
        } else {
            // Complete's Notify wakes this wait.
            changed_.wait_for(lock, slice, pending);
        }
        if (sent->done) {
            return sent->result;
        }
        lock.unlock();
        CheckTerminated();
        // Untimed sends, and threads that do not drive the clock, simply wait another slice.
        if (deadline == clock::kForever || !clock::DrivesVirtualTime()) {
            continue;
        }
        const auto progress = receiver.Progress();
        const auto realNow = std::chrono::steady_clock::now();
        // Any change in the receiver's count or waiting flag restarts the grace period.
        if (progress != seen) {
            seen = progress;
            stillSince = realNow;
        } else if (!progress.second && realNow - stillSince >= kVirtualGrace &&
                   clock::Now() < deadline) {
            // The clock lands exactly on the deadline, so the next pass returns nothing.
            clock::Advance(deadline - clock::Now());
        }
    }
}

// Runs on the sender's queue, so `sent` is written under the mutex that guards it; Notify wakes
// the sender's condition-variable or poll wait.
void ThreadQueue::Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
    std::lock_guard lock(mutex_);
    sent->result = result;
    sent->done = true;
    Notify();
}

ThreadQueue::~ThreadQueue() = default;

// Descriptors are polled only on the real clock; on virtual time waits use the condition variable
// and leave them unread.
bool ThreadQueue::Watching() {
    std::lock_guard lock(mutex_);
    return !watched_.empty() && !clock::IsVirtual();
}

bool ThreadQueue::Watch(std::shared_ptr<WatchedDescriptor> descriptor) {
    std::unique_lock lock(mutex_);
    // Refused when the thread has ended, or when other programs have opened as many channels to
    // it as it reads: its peer learns that nobody reads it, and this process keeps descriptors.
    if (!alive_ || watched_.size() >= kMaxWatched) {
        lock.unlock();
        descriptor.reset(); // outside the lock: letting go of a channel tells the server
        return false;
    }
    watched_.push_back(std::move(descriptor));
    Notify(); // a wait in progress starts again with it
    return true;
}

// done is checked under the lock before descriptorWait_ is set, so a Notify after the check writes
// the eventfd and poll wakes instead of missing it. The eventfd is made on first need,
// non-blocking. The watched list is copied so that poll runs unlocked and the descriptors stay
// alive meanwhile.
bool ThreadQueue::PollWait(int extra, int timeoutMs, const std::function<bool()>& done) {
    std::vector<std::shared_ptr<WatchedDescriptor>> watched;
    {
        std::lock_guard lock(mutex_);
        if (done()) {
            return false;
        }
        if (!wake_.Valid()) {
            wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        }
        descriptorWait_ = wake_.Valid();
        watched = watched_;
    }
    std::vector<pollfd> fds;
    fds.push_back({wake_.Get(), POLLIN, 0});
    // The layout is fixed: [0] wake, [1] extra, [2..] watched, hence the i + 2 below.
    fds.push_back({extra, POLLIN, 0}); // a negative descriptor is passed over by poll
    for (const auto& w : watched) {
        fds.push_back({w->Fd(), POLLIN, 0});
    }
    int ready;
    do {
        ready = poll(fds.data(), fds.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    std::vector<std::shared_ptr<WatchedDescriptor>> closed;
    for (size_t i = 0; ready > 0 && i < watched.size(); ++i) {
        // Read runs without the lock, as it hands sends to DeliverSend, which takes it.
        if (fds[i + 2].revents != 0 && !watched[i]->Read(*this)) {
            closed.push_back(watched[i]);
        }
    }
    std::lock_guard lock(mutex_);
    descriptorWait_ = false;
    if (wake_.Valid() && (fds[0].revents & POLLIN) != 0) {
        uint64_t count;
        // Draining the counter lets the next poll block again.
        [[maybe_unused]] auto got = read(wake_.Get(), &count, sizeof count);
    }
    for (const auto& c : closed) {
        std::erase(watched_, c);
    }
    // Hang-up and error count as readable, so the caller's read sees the end or the error.
    return ready > 0 && extra >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool ThreadQueue::WaitForDescriptor(int fd, int timeoutMs) {
    // Returns at once, false, when a send is already pending, so the caller answers it before it
    // waits for fd.
    return PollWait(fd, timeoutMs, [&] { return !incoming_.empty(); });
}

std::shared_ptr<CopyDataPayload> MakeCopyDataPayload(ULONG_PTR code, std::vector<uint8_t> bytes) {
    auto payload = std::make_shared<CopyDataPayload>();
    payload->bytes = std::move(bytes);
    payload->data.dwData = code;
    payload->data.cbData = DWORD(payload->bytes.size());
    // lpData points into the payload's own vector, so the structure lives as long as the shared
    // payload; no bytes give a null pointer and cbData 0.
    payload->data.lpData = payload->bytes.empty() ? nullptr : payload->bytes.data();
    return payload;
}

void FinishSend(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
    // A remote answer callback wins over a sender queue; a send with neither has its result
    // dropped.
    if (sent->answer) {
        sent->answer(result);
    } else if (sent->sender) {
        sent->sender->Complete(sent, result);
    }
}

void ThreadQueue::Close() {
    std::deque<std::shared_ptr<SentMessage>> pending;
    std::vector<std::shared_ptr<WatchedDescriptor>> watched;
    size_t outside = 0;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so that later Post, DeliverSend and Watch calls refuse.
        alive_ = false;
        pending.swap(incoming_);
        outside = EraseWhere([](const MSG&) { return true; });
        input_.clear();
        timers_.clear();
        // The descriptors are released as Close returns, outside the lock.
        watched.swap(watched_);
        Notify();
    }
    ReportTaken(outside);
    for (const auto& sent : pending) {
        FinishSend(sent, 0);
    }
}

// Unlike Close, the thread stays alive, and incoming sends and watched descriptors are kept.
void ThreadQueue::Clear() {
    size_t outside = 0;
    {
        std::lock_guard lock(mutex_);
        outside = EraseWhere([](const MSG&) { return true; });
        input_.clear();
        timers_.clear();
        quit_.reset();
    }
    ReportTaken(outside);
}

void ThreadQueue::ReportTaken(size_t outside) {
    // A count of zero is ignored, so callers pass theirs unconditionally.
    if (outside > 0) {
        Display().PostsTaken(outside);
    }
}

} // namespace platform::ui

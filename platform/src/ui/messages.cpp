// The message loop: GetMessageW, PeekMessageW, DispatchMessageW, posting and sending.
#include "display_backend.h"
#include "message_source.h"
#include "platform/pointer_messages.h"
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

namespace platform::ui {

namespace {

bool InFilter(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The first window of the queue's thread, in creation order, that is seen and has something to
// paint.
HWND PaintCandidate(const std::shared_ptr<ThreadQueue>& queue, HWND filter) {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    for (auto& [value, w] : manager.Windows()) {
        if (w->queue != queue || w->destroying || w->invalid.Empty()) {
            continue;
        }
        if (filter != nullptr && w->handle != filter) {
            continue;
        }
        if (manager.Visible(w.get())) {
            return w->handle;
        }
    }
    return nullptr;
}

// The queue of the thread that owns a window of this process, with hwnd set to the window's own
// handle; null for a window of another process or none.
std::shared_ptr<ThreadQueue> LocalQueueOf(HWND& hwnd) {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    Window* w = manager.Find(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    hwnd = w->handle;
    return w->queue;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

} // namespace

// Sends from other threads first, then posted messages, WM_QUIT, pen input, WM_PAINT and due
// timers.
bool NextMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
    const auto queue = ThreadQueue::Current();
    for (;;) {
        const uint64_t seen = queue->Generation();
        queue->AnswerSends();
        if (auto posted = queue->TakePosted(filter, first, last, remove)) {
            out = *posted;
            return true;
        }
        if (auto quit = queue->TakeQuit(remove)) {
            out = Make(nullptr, WM_QUIT, WPARAM(*quit), 0);
            return true;
        }
        // Input after posted messages: a command that a control posted for a pen event is
        // handled before the next pen event.
        if (auto input = queue->TakeInput(filter, first, last, remove)) {
            out = *input;
            return true;
        }
        if (InFilter(WM_PAINT, first, last)) {
            if (HWND hwnd = PaintCandidate(queue, filter)) {
                out = Make(hwnd, WM_PAINT, 0, 0);
                return true;
            }
        }
        if (auto timer = queue->TakeDueTimer(clock::Now(), filter, first, last, remove)) {
            out = Make(timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
            return true;
        }
        if (!wait) {
            return false;
        }
        queue->WaitForChange(seen, queue->NextTimerDue());
    }
}

} // namespace platform::ui

BOOL GetMessageW(LPMSG message, HWND hwnd, UINT first, UINT last) {
    MSG m{};
    NextMessage(m, hwnd, first, last, true, true);
    if (message != nullptr) {
        *message = m;
    }
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND hwnd, UINT first, UINT last, UINT remove) {
    MSG m{};
    if (!NextMessage(m, hwnd, first, last, (remove & PM_REMOVE) != 0, false)) {
        return FALSE;
    }
    if (message != nullptr) {
        *message = m;
    }
    return TRUE;
}

// No keyboard of the head unit produces characters: nothing to translate.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr) {
        return 0;
    }
    if (message->message == WM_TIMER && message->lParam != 0) {
        // Only a procedure that SetTimer gave a timer of this thread: a WM_TIMER anyone posted
        // would otherwise make any number a call target.
        auto proc = reinterpret_cast<TIMERPROC>(message->lParam);
        if (!ThreadQueue::Current()->HasTimerProc(message->hwnd, message->wParam, proc)) {
            return 0;
        }
        proc(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (message->hwnd == nullptr) {
        return 0;
    }
    return CallWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        // Its bytes live only as long as a send waits for the answer.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::shared_ptr<ThreadQueue> queue =
        hwnd == nullptr ? ThreadQueue::Current() : LocalQueueOf(hwnd);
    if (queue) {
        switch (queue->Post(Make(hwnd, message, wParam, lParam))) {
        case PostResult::Queued:
            return TRUE;
        case PostResult::Full:
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        case PostResult::Ended:
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    if (CarriesPointer(message)) {
        SetLastError(ERROR_INVALID_PARAMETER); // an address means nothing in another process
        return FALSE;
    }
    const DWORD error = Display().PostRemote(hwnd, message, wParam, lParam);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

namespace {

// A WM_COPYDATA's code and bytes.
std::pair<ULONG_PTR, std::span<const uint8_t>> CopyDataOf(LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->lpData == nullptr) {
        return {data->dwData, {}};
    }
    return {data->dwData, {static_cast<const uint8_t*>(data->lpData), data->cbData}};
}

// A send that waits for the answer until the clock reaches deadline (clock::kForever: no
// bound); nothing, with the error set, when no answer came.
std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            clock::Millis deadline, UINT flags) {
    const bool abortIfHung = (flags & SMTO_ABORTIFHUNG) != 0;
    const std::shared_ptr<ThreadQueue> queue = LocalQueueOf(hwnd);
    if (queue) {
        if (queue->Owner() == std::this_thread::get_id()) {
            return CallWindow(hwnd, message, wParam, lParam);
        }
        if (abortIfHung && queue->Hung()) {
            SetLastError(ERROR_TIMEOUT);
            return std::nullopt;
        }
        auto sent = std::make_shared<SentMessage>();
        sent->hwnd = hwnd;
        sent->message = message;
        sent->wParam = wParam;
        sent->lParam = lParam;
        sent->sender = ThreadQueue::Current();
        // A sender without a bound waits, so a WM_COPYDATA's bytes stay where they are; one
        // that may give up leaves a copy, as the message is still handled later.
        if (deadline != clock::kForever && message == WM_COPYDATA && lParam != 0) {
            const auto [code, bytes] = CopyDataOf(lParam);
            auto payload = MakeCopyDataPayload(code, {bytes.begin(), bytes.end()});
            sent->lParam = reinterpret_cast<LPARAM>(&payload->data);
            sent->payload = payload;
        }
        if (!queue->DeliverSend(sent)) {
            return 0;
        }
        auto answer =
            sent->sender->WaitForAnswer(sent, *queue, deadline, (flags & SMTO_BLOCK) == 0);
        if (!answer) {
            SetLastError(ERROR_TIMEOUT);
        }
        return answer;
    }
    if (hwnd == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    // Across processes only WM_COPYDATA carries memory, and only as a copy of its bytes.
    const bool copyData = message == WM_COPYDATA;
    if ((CarriesPointer(message) && !copyData) || (copyData && lParam == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    ULONG_PTR code = 0;
    std::span<const uint8_t> bytes;
    if (copyData) {
        std::tie(code, bytes) = CopyDataOf(lParam);
    }
    const RemoteAnswer answer =
        Display().SendRemote(hwnd, message, wParam, lParam, code, bytes, deadline, abortIfHung);
    if (answer.error != ERROR_SUCCESS) {
        SetLastError(answer.error);
        return std::nullopt;
    }
    return answer.result;
}

} // namespace

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Send(hwnd, message, wParam, lParam, clock::kForever, SMTO_NORMAL).value_or(0);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
    const auto answer = Send(hwnd, message, wParam, lParam, clock::Now() + timeout, flags);
    if (!answer) {
        return 0;
    }
    if (result != nullptr) {
        *result = DWORD_PTR(*answer);
    }
    return 1;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue::Current()->PostQuit(exitCode);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Display().RegisterMessage(name);
}

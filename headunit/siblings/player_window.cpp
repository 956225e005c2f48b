/*
 * Runs a player window. A WM_COPYDATA hand-off supplies a path, a posted WM_PLAYER_START starts it
 * in the PlaySession, and a playback timer drives Update while the session plays. The window is
 * the session's PlayerLink, so the session's reports become log lines, a LastInfo write and
 * messages to Corvina. SyncTimer follows each step that can change the session's state, and each
 * such step ends in a repaint of the header, name, details, status and progress bar.
 */
#include "headunit/siblings/player_window.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>

#include "headunit/siblings/corvina_link.h"
#include "headunit/siblings/last_file.h"
#include "headunit/siblings/path_record.h"
#include "shared/headunit_interface.h"

namespace siblings {

namespace {

constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kHeader = RGB(60, 64, 72);
constexpr COLORREF kBarFrame = RGB(170, 175, 185);
constexpr COLORREF kBarFill = RGB(255, 190, 40);
constexpr COLORREF kPicture = RGB(10, 10, 14);
constexpr COLORREF kPictureText = RGB(120, 125, 140);

// One day in milliseconds, the largest play duration taken from the environment.
constexpr DWORD kLongestPlayDurationMs = 86'400'000;

// Client coordinates of the view's parts (the window starts at x 442, the view at x 489).
constexpr int kViewLeft = kPlayerViewRect.left - kPlayerWindowRect.left;
constexpr int kMargin = 6;
constexpr int kHeaderBottom = 24;
constexpr int kNameTop = 27, kNameBottom = 45;
constexpr int kDetailsTop = 48, kDetailsBottom = 130;
constexpr int kStatusTop = 134, kStatusBottom = 152;
// Above the part of Corvina's window that reaches into the opening at its bottom (y 257 on).
constexpr int kBarTop = 156, kBarBottom = 168;

// Returns the text after the last backslash or slash, or the whole path when it has neither:
// \Card\a.mp3 gives a.mp3.
std::u16string LastComponent(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Widens each char to one UTF-16 unit, which is correct only for ASCII text such as the digits
// drawn here.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

DWORD PlayDurationFromEnvironment() {
    const char* value = std::getenv(kPlayDurationVariable);
    if (value == nullptr) {
        return kDefaultPlayDurationMs;
    }
    const char* end = value + std::strlen(value);
    unsigned long long ms = 0;
    // The whole value must be decimal digits within range: "4000ms", "0" or an empty value all
    // fall back to the default.
    const auto [at, error] = std::from_chars(value, end, ms);
    if (error != std::errc() || at != end || ms < 1 || ms > kLongestPlayDurationMs) {
        return kDefaultPlayDurationMs;
    }
    return DWORD(ms);
}

PlayerWindow::PlayerWindow(const PlayerKind& kind, std::u16string_view commandLine,
                           DWORD durationMs)
    : SiblingWindow(kind.className, commandLine), kind_(kind),
      session_(*this, durationMs, kind.streams) {}

HWND PlayerWindow::Create() {
    return SiblingWindow::Create(kind_.title, kPlayerWindowRect);
}

RECT PlayerWindow::ViewBox(int top, int bottom) {
    return RECT{kViewLeft + kMargin, top,
                (kPlayerWindowRect.right - kPlayerWindowRect.left) - kMargin, bottom};
}

LRESULT PlayerWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        return OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    }
    if (message == WM_PLAYER_START) {
        StartPending();
        return 0;
    }
    if (message == WM_TIMER && wParam == TIMER_PLAYBACK) {
        session_.Update(GetTickCount());
        SyncTimer();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    }
    // A cannot-play number of 0 is skipped, so that it never matches message 0.
    if (message == Registered().cannotPlay && message != 0) {
        session_.CannotPlay();
        SyncTimer();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    }
    return SiblingWindow::OnMessage(message, wParam, lParam);
}

LRESULT PlayerWindow::OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data) {
    (void)wParam; // the hand-off mode: every mode plays the file in this view
    // Anything other than a play-file record that carries data returns FALSE to the sender, and
    // nothing is queued.
    if (data == nullptr || data->dwData != COPYDATA_PLAY_FILE || data->lpData == nullptr) {
        return FALSE;
    }
    // The bytes live only until the send returns: the path is copied, and played once the
    // sender goes on.
    std::u16string path =
        PathInRecord(std::span<const BYTE>(static_cast<const BYTE*>(data->lpData), data->cbData));
    if (path.empty()) {
        Log().Line("no path in the play-file record");
        return FALSE;
    }
    pending_ = std::move(path);
    // Posting lets the sender's send return TRUE before the file is checked, opened or reported.
    PostMessageW(Handle(), WM_PLAYER_START, 0, 0);
    return TRUE;
}

void PlayerWindow::StartPending() {
    if (pending_.empty()) {
        return; // a later hand-off replaced this one and has started already
    }
    const std::u16string path = std::move(pending_);
    // Cleared explicitly because a moved-from string is not guaranteed to be empty, and the
    // emptiness test above relies on it.
    pending_.clear();
    // The playlist file is read afresh at each start, because it is rewritten before each
    // hand-off.
    session_.Play(path, ReadPlaylist(FILE_PLAYLIST), GetTickCount());
    SyncTimer();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void PlayerWindow::SyncTimer() {
    const bool playing = session_.State() == PlayState::Playing;
    // Acts only when the state has changed, so a running timer is not reset on every tick.
    if (playing == timerRunning_) {
        return;
    }
    if (playing) {
        // Often enough for a smooth bar, and for a streaming player to read on; the session
        // decides when the file is over.
        const UINT longest = kind_.streams ? kStreamStepMs : 500;
        // A twentieth of the duration, kept between 20 ms and 500 ms (200 ms when streaming): 4000
        // ms gives 200, and 100 ms gives 20.
        const UINT period = std::clamp<UINT>(session_.Duration() / 20, 20, longest);
        SetTimer(Handle(), TIMER_PLAYBACK, period, nullptr);
    } else {
        KillTimer(Handle(), TIMER_PLAYBACK);
    }
    timerRunning_ = playing;
}

void PlayerWindow::ReportPlaying(const std::u16string& path) {
    Log().Line("playing " + Quoted(path) + " at " + std::to_string(session_.Position() + 1) +
               " of " + std::to_string(session_.Count()));
    // Kept before the report, so that a power cycle right after Corvina heard of the file finds it.
    KeepLastFile(kind_.lastInfoSection, path);
    SendPlayerReport(Log(), PLAYER_REPORT_PLAYING, path);
}

void PlayerWindow::ReportCannotPlay(const std::u16string& path) {
    Log().Line("cannot play " + Quoted(path));
    SendPlayerReport(Log(), PLAYER_REPORT_CANNOT_PLAY, path);
}

void PlayerWindow::ReportReadError(const std::u16string& path, DWORD error) {
    // As the head unit's players do: Corvina puts up its restart notice.
    Log().Line("read error " + std::to_string(error) + " in " + Quoted(path));
    PostToCorvina(Log(), "WM_USB_READ_ERROR", WM_USB_READ_ERROR, 0, 0);
}

void PlayerWindow::RequestNextFolder() {
    Log().Line("end of the playlist");
    PostToCorvina(Log(), "WM_PLAY_NEXT_FOLDER", WM_PLAY_NEXT_FOLDER, 0, 0);
}

std::u16string PlayerWindow::StatusText() const {
    switch (session_.State()) {
    case PlayState::Waiting:
        return u"Waiting for a file";
    case PlayState::Playing:
        return u"Playing";
    case PlayState::CannotPlay:
        return u"Cannot play this file";
    case PlayState::EndOfList:
        return u"End of the list: next folder asked for";
    case PlayState::ReadError:
        return u"The disk cannot be read";
    }
    // Reached only for a value outside the enum's listed states.
    return {};
}

void PlayerWindow::Paint(HDC hdc, const RECT& client) {
    FillBox(hdc, client, kind_.background);
    // The header band starts at the view's left edge, so the slot area keeps the plain background.
    FillBox(hdc, RECT{kViewLeft, 0, client.right, kHeaderBottom}, kHeader);
    const RECT header = ViewBox(0, kHeaderBottom);
    DrawTextLine(hdc, kind_.label, header, bold_, kText);
    // Position stays -1 until the first Begin, so the count is drawn only after a hand-off: the
    // third of five reads "3 / 5".
    if (session_.Position() >= 0) {
        const std::u16string position = Ascii(std::to_string(session_.Position() + 1) + " / " +
                                              std::to_string(session_.Count()));
        DrawTextLine(hdc, position, header, small_, kText, DT_RIGHT);
    }
    DrawTextLine(hdc, LastComponent(session_.CurrentPath()), ViewBox(kNameTop, kNameBottom), bold_,
                 kText);
    PaintDetails(hdc, ViewBox(kDetailsTop, kDetailsBottom));
    DrawTextLine(hdc, StatusText(), ViewBox(kStatusTop, kStatusBottom), small_, kText);

    const RECT bar = ViewBox(kBarTop, kBarBottom);
    FrameBox(hdc, bar, kBarFrame);
    // Two pixels go to the frame: the bar is 53 to 278, so 225 wide with 223 inside, and progress
    // 500 fills 111.
    const int inner = int(bar.right - bar.left) - 2;
    const int filled = inner * session_.ProgressPermille(GetTickCount()) / 1000;
    if (filled > 0) {
        FillBox(hdc, RECT{bar.left + 1, bar.top + 1, bar.left + 1 + filled, bar.bottom - 1},
                kBarFill);
    }
}

void PlayerWindow::PaintDetails(HDC hdc, const RECT& box) {
    // A dark box with the kind's label centred in it.
    FillBox(hdc, box, kPicture);
    DrawTextLine(hdc, kind_.label, box, bold_, kPictureText, DT_CENTER);
}

} // namespace siblings

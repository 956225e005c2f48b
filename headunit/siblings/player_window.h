// The window of a player stand-in (audio, video, photo): takes the files Corvina hands it, plays
// them through a PlaySession on the platform clock, reports them back and draws a small view where
// Corvina's window opening lets it show.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "headunit/siblings/play_session.h"
#include "headunit/siblings/sibling_paint.h"
#include "headunit/siblings/sibling_window.h"

namespace siblings {

struct PlayerKind {
    LPCWSTR className;
    LPCWSTR title;
    const char16_t* label; // shown in the view's header
    COLORREF background;
    LPCWSTR lastInfoSection; // the kind's section of \Programs\LastInfo.ini
    bool streams = false;    // reads its file while it plays (the audio and video players)
};

// Corvina's opening for the player's view is x 489-726, y 81-276. Its left edge has slots that
// reach to x 442, so the window starts there and fills them with its background; the window
// stays in the normal band, below Corvina.
inline constexpr RECT kPlayerWindowRect{442, 81, 726, 276};
inline constexpr RECT kPlayerViewRect{489, 81, 726, 276};

// The environment variable that sets how long each file "plays", in milliseconds.
inline constexpr const char* kPlayDurationVariable = "HEADUNIT_PLAY_MS";
inline constexpr DWORD kDefaultPlayDurationMs = 4000;
// HEADUNIT_PLAY_MS when it holds a number from 1 to 86,400,000, else the default.
DWORD PlayDurationFromEnvironment();

// The private message by which a handed-over file starts playing after the sender's
// WM_COPYDATA has returned.
inline constexpr UINT WM_PLAYER_START = WM_APP + 1;
inline constexpr UINT_PTR TIMER_PLAYBACK = 1;
// A streaming player reads a piece at least this often, so a disk that goes is noticed soon.
inline constexpr UINT kStreamStepMs = 200;

class PlayerWindow : public SiblingWindow, protected PlayerLink {
public:
    PlayerWindow(const PlayerKind& kind, std::u16string_view commandLine, DWORD durationMs);

    HWND Create();
    const PlaySession& Session() const { return session_; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC hdc, const RECT& client) override;

    // The part of the view between the file name and the status line: the audio player's tags,
    // the others a plain picture of their kind.
    virtual void PaintDetails(HDC hdc, const RECT& box);
    // The hook of PlayerLink for the audio player.
    void FileStarted(const std::u16string& path) override { (void)path; }

    // The view's area in client coordinates.
    static RECT ViewBox(int top, int bottom);
    const TextFont& SmallFont() const { return small_; }
    const TextFont& BoldFont() const { return bold_; }

private:
    void ReportPlaying(const std::u16string& path) override;
    void ReportCannotPlay(const std::u16string& path) override;
    void RequestNextFolder() override;
    void ReportReadError(const std::u16string& path, DWORD error) override;

    LRESULT OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data);
    void StartPending();
    void SyncTimer();
    std::u16string StatusText() const;

    PlayerKind kind_;
    PlaySession session_;
    std::u16string pending_;
    bool timerRunning_ = false;
    TextFont small_{14};
    TextFont bold_{15, true};
};

} // namespace siblings

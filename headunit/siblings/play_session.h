// What a player stand-in does with the files Corvina hands it, apart from windows and time: play
// the file, report it, step through the playlist and ask for the next folder at its end.
#pragma once

#include <string>

#include <windows.h>

#include "headunit/siblings/file_stream.h"
#include "headunit/siblings/playlist.h"

namespace siblings {

// The player's side of the conversation with Corvina (and, for the audio player, Veltrix).
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void ReportPlaying(const std::u16string& path) = 0;
    virtual void ReportCannotPlay(const std::u16string& path) = 0;
    virtual void RequestNextFolder() = 0;
    // Reading the file failed while it played (the disk went): error is the platform's code.
    virtual void ReportReadError(const std::u16string& path, DWORD error) = 0;
    // A file has started playing (after its report).
    virtual void FileStarted(const std::u16string& path) { (void)path; }
};

enum class PlayState {
    Waiting, // no file handed over yet
    Playing,
    CannotPlay, // reported; Corvina marks the file and hands over the next one
    EndOfList,  // the next folder was asked for
    ReadError,  // the disk failed a read; reported, and playing stopped
};

class PlaySession {
public:
    // durationMs: how long each file "plays" (at least 1 ms). streams: the file is read while it
    // plays (FileStream), a piece at each Update, as the audio and video players do.
    PlaySession(PlayerLink& link, DWORD durationMs, bool streams = false);

    // A file handed over: it plays at its position in the playlist. A file that the playlist does
    // not hold plays alone, and the next folder is asked for after it.
    void Play(const std::u16string& path, Playlist playlist, DWORD now);
    // Reads on in the current file when it streams, then moves on when the file's time is up: to
    // the next entry, or at the end of the list asks for the next folder.
    void Update(DWORD now);
    // The current file cannot be played after all (the simulator's control message): reported,
    // and playing stops. Nothing while no file plays.
    void CannotPlay();

    PlayState State() const { return state_; }
    const std::u16string& CurrentPath() const { return current_; }
    // 0-based position of the current file in its list, and the list's length; -1 and 0 without.
    int Position() const { return position_; }
    int Count() const { return int(list_.paths.size()); }
    DWORD Duration() const { return duration_; }
    // How much of the current file has played, 0 to 1000; 0 unless playing.
    int ProgressPermille(DWORD now) const;

    // Bytes of the current file read while it played.
    unsigned long long BytesStreamed() const { return stream_.BytesRead(); }

private:
    void Begin(int position, DWORD now);
    // Reads the next piece; false (reported, playing stopped) when the read fails.
    bool StreamOn();

    PlayerLink& link_;
    DWORD duration_;
    bool streams_;
    FileStream stream_;
    PlayState state_ = PlayState::Waiting;
    Playlist list_;
    int position_ = -1;
    std::u16string current_;
    DWORD started_ = 0;
};

} // namespace siblings

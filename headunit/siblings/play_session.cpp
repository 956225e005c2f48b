/*
 * Plays a handed-over file at its place in the playlist for a fixed duration, and reports each
 * outcome through PlayerLink. Play stores the list and calls Begin, which checks the file, opens a
 * stream and reads its first piece when streaming, then reports the file as playing. Update is
 * called with the current tick. It reads on while streaming and, once the duration has passed,
 * begins the next entry or asks for the next folder.
 */
#include "headunit/siblings/play_session.h"

#include <algorithm>

#include "headunit/siblings/playable_file.h"

namespace siblings {

PlaySession::PlaySession(PlayerLink& link, DWORD durationMs, bool streams)
    : link_(link), duration_(std::max<DWORD>(durationMs, 1)), streams_(streams) {}

void PlaySession::Play(const std::u16string& path, Playlist playlist, DWORD now) {
    list_ = std::move(playlist);
    int position = list_.IndexOf(path);
    if (position < 0) {
        // Corvina may hand over a file outside the listed folder (a restored last file).
        list_.paths = {path};
        position = 0;
    }
    Begin(position, now);
}

void PlaySession::Begin(int position, DWORD now) {
    position_ = position;
    // Callers keep position within list_: Play passes 0 or an index it found, and Update passes
    // position_ + 1 only when that is below Count().
    current_ = list_.paths[size_t(position)];
    // The previous file's stream is closed even when the new file is then refused.
    stream_.Close();
    const Playability playability = PlayabilityOf(current_);
    if (playability == Playability::DiskGone) {
        state_ = PlayState::ReadError;
        link_.ReportReadError(current_, GetLastError());
        return;
    }
    if (playability == Playability::CannotPlay) {
        state_ = PlayState::CannotPlay;
        link_.ReportCannotPlay(current_);
        return;
    }
    // Opened, and the first piece read, before the file is reported as playing.
    if (streams_ && !stream_.Open(current_)) {
        const DWORD error = GetLastError();
        state_ = IsDiskError(error) ? PlayState::ReadError : PlayState::CannotPlay;
        if (state_ == PlayState::ReadError) {
            link_.ReportReadError(current_, error);
        } else {
            link_.ReportCannotPlay(current_);
        }
        return;
    }
    if (streams_ && !StreamOn()) {
        return;
    }
    state_ = PlayState::Playing;
    started_ = now;
    link_.ReportPlaying(current_);
    link_.FileStarted(current_);
}

bool PlaySession::StreamOn() {
    if (stream_.ReadNext()) {
        return true;
    }
    const DWORD error = GetLastError();
    stream_.Close();
    state_ = PlayState::ReadError;
    link_.ReportReadError(current_, error);
    return false;
}

void PlaySession::Update(DWORD now) {
    if (state_ != PlayState::Playing) {
        return;
    }
    if (streams_ && !StreamOn()) {
        return;
    }
    // Unsigned subtraction keeps the elapsed time right across the tick counter's wrap: started at
    // 0xFFFFFF00 with now at 0x100 gives 0x200 ms.
    if (DWORD(now - started_) < duration_) {
        return;
    }
    if (position_ + 1 < Count()) {
        Begin(position_ + 1, now);
        return;
    }
    state_ = PlayState::EndOfList;
    stream_.Close();
    link_.RequestNextFolder();
}

void PlaySession::CannotPlay() {
    if (state_ != PlayState::Playing) {
        return;
    }
    stream_.Close();
    state_ = PlayState::CannotPlay;
    link_.ReportCannotPlay(current_);
}

int PlaySession::ProgressPermille(DWORD now) const {
    if (state_ != PlayState::Playing) {
        return 0;
    }
    const DWORD elapsed = std::min<DWORD>(DWORD(now - started_), duration_);
    // Widened to 64 bits before multiplying, since 86,400,000 ms times 1000 would overflow a
    // DWORD; halfway through 4000 ms gives 500.
    return int(uint64_t(elapsed) * 1000 / duration_);
}

} // namespace siblings

#include "headunit/siblings/play_session.h"

#include <algorithm>

#include "headunit/siblings/playable_file.h"

namespace siblings {

PlaySession::PlaySession(PlayerLink& link, DWORD durationMs)
    : link_(link), duration_(std::max<DWORD>(durationMs, 1)) {}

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
    current_ = list_.paths[size_t(position)];
    if (!IsPlayableFile(current_)) {
        state_ = PlayState::CannotPlay;
        link_.ReportCannotPlay(current_);
        return;
    }
    state_ = PlayState::Playing;
    started_ = now;
    link_.ReportPlaying(current_);
    link_.FileStarted(current_);
}

void PlaySession::Update(DWORD now) {
    if (state_ != PlayState::Playing || DWORD(now - started_) < duration_) {
        return;
    }
    if (position_ + 1 < Count()) {
        Begin(position_ + 1, now);
        return;
    }
    state_ = PlayState::EndOfList;
    link_.RequestNextFolder();
}

void PlaySession::CannotPlay() {
    if (state_ != PlayState::Playing) {
        return;
    }
    state_ = PlayState::CannotPlay;
    link_.ReportCannotPlay(current_);
}

int PlaySession::ProgressPermille(DWORD now) const {
    if (state_ != PlayState::Playing) {
        return 0;
    }
    const DWORD elapsed = std::min<DWORD>(DWORD(now - started_), duration_);
    return int(uint64_t(elapsed) * 1000 / duration_);
}

} // namespace siblings

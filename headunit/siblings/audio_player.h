// The audio player's stand-in (class "LUMBRA", started with "small"): a player that starts Veltrix
// for an .m4a file and shows the title, artist, album, year and cover it extracted.
#pragma once

#include <optional>

#include "headunit/siblings/player_window.h"
#include "headunit/siblings/tag_info.h"
#include "platform/surface.h"

namespace siblings {

extern const PlayerKind kAudioPlayerKind;

// The side of the square in which the cover is shown.
inline constexpr int kCoverSide = 76;

// The tag extractor beside the running program: its own folder plus PROGRAM_TAG_EXTRACTOR.
std::u16string TagExtractorPath();

// True when the path ends in ".m4a", without regard to case.
bool IsM4aFile(const std::u16string& path);

class AudioPlayer : public PlayerWindow {
public:
    AudioPlayer(std::u16string_view commandLine, DWORD durationMs);
    ~AudioPlayer() override;

    const TagInfo& Tags() const { return tags_; }
    bool HasCover() const { return cover_ != nullptr; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PaintDetails(HDC hdc, const RECT& box) override;
    void FileStarted(const std::u16string& path) override;

private:
    void StartTagExtractor(const std::u16string& path);
    void ShowTags();
    void DropCover();

    TagInfo tags_;
    bool readingTags_ = false;
    HBITMAP cover_ = nullptr;
    int coverWidth_ = 0;
    int coverHeight_ = 0;
};

} // namespace siblings

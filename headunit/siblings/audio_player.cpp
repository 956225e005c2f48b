/*
 * Plays the audio player role. When a file starts, it clears the previous tags and cover. For an
 * .m4a path it also launches the tag extractor from the program's own folder and marks
 * readingTags_ while that runs. A WM_TAGS_READY message then makes ShowTags read the tag file,
 * decode and scale the cover into a GDI bitmap, and repaint. PaintDetails draws the cover box with
 * that bitmap centred and, beside it, either a waiting line or four tag lines. cover_ is owned
 * here: DropCover deletes it before each replacement and in the destructor.
 */
#include "headunit/siblings/audio_player.h"

#include "headunit/siblings/cover_picture.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace siblings {

namespace {

constexpr COLORREF kBackground = RGB(24, 42, 86);
constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kDimText = RGB(190, 200, 220);
constexpr COLORREF kCoverBox = RGB(10, 18, 40);
constexpr int kTextGap = 6;
// Four lines of 19 pixels make 76, the height of kCoverSide, so the tag lines fill exactly the
// cover's height.
constexpr int kLine = 19;

// Fills a bitmap with the picture's pixels once, so that each paint is one copy.
HBITMAP MakeBitmap(const platform::Surface& picture) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, picture.Width(), picture.Height());
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const platform::Pixel p = picture.At(x, y);
            SetPixel(memory, x, y,
                     RGB(platform::RedOf(p), platform::GreenOf(p), platform::BlueOf(p)));
        }
    }
    // The previous object is selected back before the DC is deleted, so the bitmap is held by no
    // DC and PaintDetails can select it into its own.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return bitmap;
}

} // namespace

const PlayerKind kAudioPlayerKind{CLASS_AUDIO_PLAYER, TEXT("Lumbra"),          u"Audio player",
                                  kBackground,        LAST_INFO_SECTION_AUDIO, true};

std::u16string TagExtractorPath() {
    WCHAR module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A zero length (failure) or MAX_PATH (a name that may be cut short) leaves the folder empty,
    // so the result is PROGRAM_TAG_EXTRACTOR alone.
    std::u16string folder(module, length < MAX_PATH ? length : 0);
    const size_t slash = folder.find_last_of(u'\\');
    // Cuts at the last backslash, dropping it and the file name: "\Programs\player.exe" leaves
    // "\Programs"; with no backslash the folder is empty.
    folder.resize(slash == std::u16string::npos ? 0 : slash);
    return folder + PROGRAM_TAG_EXTRACTOR;
}

bool IsM4aFile(const std::u16string& path) {
    constexpr std::u16string_view kExtension = u".m4a";
    // Only the last four characters are compared: "Song.M4A" matches, while "m4a" alone is too
    // short and does not.
    return path.size() >= kExtension.size() &&
           platform::EqualsFolded(std::u16string_view(path).substr(path.size() - kExtension.size()),
                                  kExtension);
}

AudioPlayer::AudioPlayer(std::u16string_view commandLine, DWORD durationMs)
    : PlayerWindow(kAudioPlayerKind, commandLine, durationMs) {}

AudioPlayer::~AudioPlayer() {
    DropCover();
}

LRESULT AudioPlayer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TAGS_READY) {
        ShowTags();
        return 0;
    }
    return PlayerWindow::OnMessage(message, wParam, lParam);
}

void AudioPlayer::FileStarted(const std::u16string& path) {
    // Old tags and cover are cleared first, so a file that is not .m4a, or whose extractor fails
    // to start, shows empty lines rather than the last file's tags.
    tags_ = {};
    DropCover();
    readingTags_ = false;
    if (IsM4aFile(path)) {
        StartTagExtractor(path);
    }
}

void AudioPlayer::StartTagExtractor(const std::u16string& path) {
    std::u16string program = TagExtractorPath();
    // The whole command line is the path; CreateProcessW may write into it.
    std::u16string commandLine = path;
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, nullptr, nullptr, nullptr);
    // Only a started process turns on the "Reading tags..." line; on failure the log keeps
    // GetLastError's code.
    readingTags_ = started != FALSE;
    Log().Line(std::string(started ? "started " : "cannot start ") + Quoted(program) + " with " +
               Quoted(path) + (started ? "" : " error " + std::to_string(GetLastError())));
}

void AudioPlayer::ShowTags() {
    readingTags_ = false;
    tags_ = ReadTagInfo(FILE_TAGS);
    // The old bitmap is deleted before a new one is made, so repeated WM_TAGS_READY messages leave
    // at most one bitmap.
    DropCover();
    if (auto picture = LoadCoverPicture()) {
        const platform::Surface scaled = ScaleToFit(*picture, kCoverSide, kCoverSide);
        cover_ = MakeBitmap(scaled);
        // The scaled size, at most kCoverSide each way, is kept so PaintDetails can centre the
        // bitmap.
        coverWidth_ = scaled.Width();
        coverHeight_ = scaled.Height();
    }
    Log().Line("tags title=" + Quoted(tags_.title) + " artist=" + Quoted(tags_.artist) +
               " album=" + Quoted(tags_.album) + " year=" + Quoted(tags_.year) +
               (cover_ ? " with cover" : " no cover"));
    // Repaints the whole window without erasing its background first.
    InvalidateRect(Handle(), nullptr, FALSE);
}

void AudioPlayer::DropCover() {
    if (cover_ != nullptr) {
        DeleteObject(cover_);
        cover_ = nullptr;
    }
    coverWidth_ = 0;
    coverHeight_ = 0;
}

void AudioPlayer::PaintDetails(HDC hdc, const RECT& box) {
    const RECT coverBox{box.left, box.top + 3, box.left + kCoverSide, box.top + 3 + kCoverSide};
    FillBox(hdc, coverBox, kCoverBox);
    if (cover_ != nullptr) {
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ previous = SelectObject(memory, cover_);
        // Centres the bitmap in the square: a 76 by 38 cover starts (76 - 38) / 2 = 19 pixels
        // below the box's top, at its left edge.
        BitBlt(hdc, coverBox.left + (kCoverSide - coverWidth_) / 2,
               coverBox.top + (kCoverSide - coverHeight_) / 2, coverWidth_, coverHeight_, memory, 0,
               0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    const int left = coverBox.right + kTextGap;
    const auto line = [&](int index) {
        // Lines step down from the cover's top by kLine: line(2) spans top + 38 to top + 57, from
        // kTextGap right of the cover to the box's right edge.
        return RECT{left, coverBox.top + index * kLine, box.right,
                    coverBox.top + (index + 1) * kLine};
    };
    // While the extractor runs, only the waiting line is drawn and the tag lines are skipped.
    if (readingTags_) {
        DrawTextLine(hdc, u"Reading tags...", line(0), SmallFont(), kDimText);
        return;
    }
    DrawTextLine(hdc, tags_.title, line(0), BoldFont(), kText);
    DrawTextLine(hdc, tags_.artist, line(1), SmallFont(), kText);
    DrawTextLine(hdc, tags_.album, line(2), SmallFont(), kDimText);
    DrawTextLine(hdc, tags_.year, line(3), SmallFont(), kDimText);
}

} // namespace siblings

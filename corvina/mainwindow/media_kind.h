// MediaKind: what the main window shows or starts a program for. The values are also the command
// identifiers of the media buttons; the kind index of the media library is the value minus 1000.
#pragma once

enum MediaKind : int {
    MEDIA_KIND_AUDIO = 1000,
    MEDIA_KIND_VIDEO = 1001,
    MEDIA_KIND_PHOTO = 1002,
    MEDIA_KIND_SETTINGS = 1003,
};

// The command that brings up the auxiliary-input program (posted by the start-up after a power
// cycle in that source).
inline constexpr int ID_AUX = 1004;

// The kind index of a kind, or of the auxiliary input (4) that stands in for it while it is in
// front.
inline constexpr int KindIndexOf(int kind) {
    return kind - MEDIA_KIND_AUDIO;
}
inline constexpr int AUX_KIND_INDEX = ID_AUX - MEDIA_KIND_AUDIO;

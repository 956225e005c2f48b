// The demo disk: a few folders of audio, video and photo files for the media browser to list.
// The players' stand-ins only need files of the right kinds; the .m4a files and pictures are
// real (the tag extractor reads them), the rest are small placeholders, and one empty track
// shows a file a player cannot play.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace headunit {

// Files built into the program (see headunit/CMakeLists.txt): tagged .m4a files and pictures.
struct EmbeddedFile {
    const char* name;
    std::span<const uint8_t> bytes;
};
std::span<const EmbeddedFile> DemoMedia();

// Makes the demo disk's tree in `folder`, which must not exist yet.
bool MakeDemoDisk(const std::string& folder);

} // namespace headunit

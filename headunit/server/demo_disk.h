// The demo disk: albums of tagged .m4a files with covers (one folder of more than six files, one
// two levels down, names beyond ASCII, one empty track the players cannot play), a few videos and
// photos. The files are made by headunit/demo_media/make_demo_media.sh and built into the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace headunit {

// A file of the demo disk: its path in the disk's tree ('/' between names, UTF-8) and its bytes.
struct EmbeddedFile {
    const char* name;
    std::span<const uint8_t> bytes;
};
std::span<const EmbeddedFile> DemoMedia();

// Makes the demo disk's tree in `folder`, which must not exist yet.
bool MakeDemoDisk(const std::string& folder);

} // namespace headunit

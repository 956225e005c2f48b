// skingen: draws the skin bitmaps of Corvina and Halvane, or a contact sheet of them for review.

#include "contact_sheet.h"
#include "skin_writer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

// Drops cairo's and fontconfig's caches at exit, so that sanitizer builds report only our own leaks.
struct LibraryCaches {
    LibraryCaches() = default;
    LibraryCaches(const LibraryCaches&) = delete;
    LibraryCaches& operator=(const LibraryCaches&) = delete;
    ~LibraryCaches()
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

int usage()
{
    std::fputs("usage: skingen OUTDIR\n"
               "       skingen --contact-sheet SHEET.png OUTDIR REGION.rgn\n",
               stderr);
    return 2;
}

int report(const std::string& error)
{
    if (error.empty()) {
        return 0;
    }
    std::fprintf(stderr, "skingen: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const LibraryCaches caches;
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() == 2 && std::string_view(args[1]).substr(0, 1) != "-") {
        return report(skin::write_skin(args[1]));
    }
    if (args.size() == 5 && std::string_view(args[1]) == "--contact-sheet") {
        return report(skin::render_contact_sheet(args[2], args[3], args[4]));
    }
    return usage();
}

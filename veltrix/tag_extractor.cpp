#include "veltrix/tag_extractor.h"

#include "shared/headunit_interface.h"
#include "shared/profile.h"
#include "veltrix/artwork.h"
#include "veltrix/atom_scan.h"
#include "veltrix/captured_tags.h"
#include "veltrix/metadata_items.h"
#include "veltrix/positioned_reads.h"
#include "veltrix/tags_ready_notice.h"
#include "veltrix/user_data_report.h"

static void DeleteOldOutput(LPCWSTR path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path);
    }
}

int RunPass(int pass, LPCWSTR path) {
    if (pass == PASS_METADATA) {
        ScanAtoms(path);
        OpenInput(path);
        if (FileKind() >= FILE_KIND_3GPP) {
            ReportUserData();
        } else if (FileKind() == FILE_KIND_MPEG4) {
            ReportItems();
        }
        CloseInput();
    } else if (pass == PASS_ARTWORK) {
        ScanAtoms(path);
        OpenInput(path);
        ExtractArtwork();
        CloseInput();
    }
    return 1;
}

// A line break inside a value would start a new line of the profile file, and a reader would take
// the rest for a key or a section; it is written as a space.
static void WriteTag(LPCWSTR key, const WCHAR* value, DWORD capacity) {
    WCHAR line[TAG_TEXT_UNITS];
    DWORD i = 0;
    for (; i + 1 < TAG_TEXT_UNITS && i < capacity && value[i] != 0; ++i) {
        line[i] = (value[i] == TEXT('\n') || value[i] == TEXT('\r')) ? TEXT(' ') : value[i];
    }
    line[i] = 0;
    WriteProfileString(TAGS_SECTION, key, line, FILE_TAGS);
}

int RunTagExtractor(LPCWSTR path) {
    DeleteOldOutput(FILE_COVER_JPEG);
    DeleteOldOutput(FILE_COVER_PNG);
    DeleteOldOutput(FILE_COVER_BASE); // a picture of no known kind, which no player reads
    DeleteOldOutput(FILE_TAGS);

    RunPass(PASS_METADATA, path);
    RunPass(PASS_ARTWORK, path);

    WriteTag(TAGS_KEY_TITLE, CapturedTags.title, TAG_TEXT_UNITS);
    WriteTag(TAGS_KEY_ARTIST, CapturedTags.artist, TAG_TEXT_UNITS);
    WriteTag(TAGS_KEY_ALBUM, CapturedTags.album, TAG_TEXT_UNITS);
    WriteTag(TAGS_KEY_YEAR, CapturedTags.year, TAG_YEAR_UNITS);

    NotifyTagsReady();
    return 0;
}

void ResetVeltrix() {
    CloseInput();
    ResetAtomScan();
    ResetCapturedTags();
}

#include "veltrix/artwork.h"

#include <stdio.h>

#include "shared/headunit_interface.h"
#include "veltrix/atom_list.h"
#include "veltrix/positioned_reads.h"
#include "veltrix/veltrix_output.h"

#define PICTURE_HEADER_BYTES 16
#define SIGNATURE_BYTES 8
#define COPY_CHUNK_BYTES 65536

static const BYTE PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The start-of-image marker and the first byte of the next marker. Whatever that marker is (JFIF,
// Exif, tables, or the comment, ICC and Adobe segments that cameras and editors put first), the
// picture is a JPEG: named otherwise the audio player would never show it.
static const BYTE JPEG_START[3] = {0xFF, 0xD8, 0xFF};

static BOOL StartsWith(const BYTE* head, DWORD length, const BYTE* signature, DWORD count) {
    return length >= count && memcmp(head, signature, count) == 0;
}

static LPCWSTR PicturePath(const BYTE* head, DWORD length) {
    if (StartsWith(head, length, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) {
        return FILE_COVER_PNG;
    }
    if (StartsWith(head, length, JPEG_START, sizeof JPEG_START)) {
        return FILE_COVER_JPEG;
    }
    return FILE_COVER_BASE;
}

void WritePicture(int index, int piece) {
    if (piece != 1 || index < 0 || index >= atomCount) {
        return;
    }
    const AtomRecord* record = &atomList[index];
    // Too short to hold the value header: no picture, and nothing is read.
    if (record->length < PICTURE_HEADER_BYTES) {
        return;
    }
    const DWORD start = record->start + PICTURE_HEADER_BYTES;
    const DWORD length = record->length - PICTURE_HEADER_BYTES;
    BYTE head[SIGNATURE_BYTES];
    ReadBytesAt(head, start, length < SIGNATURE_BYTES ? length : SIGNATURE_BYTES);

    FILE* picture = _wfopen(PicturePath(head, length), TEXT("wb"));
    if (picture == NULL) {
        return;
    }
    // Copied in pieces so that a large cover never needs its size in memory; the bytes written
    // are the same as with one whole-picture write.
    static BYTE chunk[COPY_CHUNK_BYTES];
    DWORD done = 0;
    while (done < length) {
        const DWORD take = length - done < COPY_CHUNK_BYTES ? length - done : COPY_CHUNK_BYTES;
        ReadBytesAt(chunk, start + done, take);
        if (fwrite(chunk, 1, take, picture) != take) {
            break;
        }
        done += take;
    }
    fclose(picture);
}

void ExtractArtwork() {
    int pieces = 0;
    for (int i = 0; i < atomCount; ++i) {
        const AtomRecord* record = &atomList[i];
        if (!AtomNamed(i, "data")) {
            continue;
        }
        const int item = ParentOf(i, record->level);
        if (AtomNamed(item, "covr")) {
            ++pieces;
            WritePicture(i, pieces);
        }
        if (record->length < 13) {
            fprintf(VeltrixStdout(), "\n");
        }
    }
}

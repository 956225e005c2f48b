#include "shared/profile.h"

#include <stdlib.h>

namespace {

// Files larger than this are neither read nor rewritten (a rewrite leaves them as they are):
// profile files hold a few lines.
const DWORD PROFILE_MAX_BYTES = 1024 * 1024;
const WCHAR LINE_FEED = TEXT('\n');

enum ScanState {
    STATE_OUTSIDE,
    STATE_COMMENT,
    STATE_SECTION_NAME,
    STATE_SKIP_LINE,
    STATE_LINE_START,
    STATE_KEY_NAME,
    STATE_VALUE,
};

enum ScanOutcome {
    SCAN_END,          // the text ended without finding the key
    SCAN_VALUE,        // the key's value runs from valueStart to the line feed at valueEnd
    SCAN_VALUE_AT_END, // the key's value runs from valueStart to the end of the text, no line feed
    SCAN_NEXT_SECTION, // the sought section ends at the '[' at position nextSection
};

struct ProfileScan {
    ScanOutcome outcome;
    size_t valueStart;
    size_t valueEnd;
    size_t nextSection;
    BOOL sectionPresent;
};

BOOL RangeEquals(const WCHAR* text, size_t start, size_t end, LPCWSTR name) {
    const size_t length = wcslen(name);
    if (end - start != length) {
        return FALSE;
    }
    for (size_t i = 0; i < length; ++i) {
        if (text[start + i] != name[i]) {
            return FALSE;
        }
    }
    return TRUE;
}

// The one state machine of reading and writing. Names and values are ranges of the text, so no
// collected name can overrun anything, however long it is.
void ScanProfile(const WCHAR* text, size_t length, LPCWSTR section, LPCWSTR key,
                 ProfileScan* scan) {
    ScanState state = STATE_OUTSIDE;
    size_t nameStart = 0;
    scan->outcome = SCAN_END;
    scan->sectionPresent = FALSE;
    for (size_t i = 0; i < length; ++i) {
        const WCHAR c = text[i];
        switch (state) {
        case STATE_OUTSIDE:
            if (c == TEXT(';')) {
                state = STATE_COMMENT;
            } else if (c == TEXT('[')) {
                nameStart = i + 1;
                state = STATE_SECTION_NAME;
            }
            break;
        case STATE_COMMENT:
            if (c == LINE_FEED) {
                state = STATE_OUTSIDE;
            }
            break;
        case STATE_SECTION_NAME:
            if (c == TEXT(']')) {
                if (RangeEquals(text, nameStart, i, section)) {
                    scan->sectionPresent = TRUE;
                    state = STATE_SKIP_LINE;
                } else {
                    state = STATE_COMMENT;
                }
            }
            break;
        case STATE_SKIP_LINE:
            if (c == LINE_FEED) {
                state = STATE_LINE_START;
            }
            break;
        case STATE_LINE_START:
            if (c == TEXT('[')) {
                scan->outcome = SCAN_NEXT_SECTION;
                scan->nextSection = i;
                return;
            }
            if (c == TEXT(';')) {
                state = STATE_SKIP_LINE;
            } else {
                nameStart = i;
                state = STATE_KEY_NAME;
            }
            break;
        case STATE_KEY_NAME:
            if (c == TEXT('=')) {
                if (RangeEquals(text, nameStart, i, key)) {
                    scan->valueStart = i + 1;
                    state = STATE_VALUE;
                } else {
                    state = STATE_SKIP_LINE;
                }
            }
            break;
        case STATE_VALUE:
            if (c == LINE_FEED) {
                scan->outcome = SCAN_VALUE;
                scan->valueEnd = i;
                return;
            }
            break;
        }
    }
    if (state == STATE_VALUE) {
        scan->outcome = SCAN_VALUE_AT_END;
        scan->valueEnd = length;
    }
}

// Units of the file's text: two bytes each, low byte first; an odd final byte forms a unit with a
// zero high byte.
size_t UnitsOfBytes(const BYTE* bytes, DWORD count, WCHAR* units) {
    size_t n = 0;
    for (DWORD i = 0; i < count; i += 2) {
        const BYTE high = (i + 1 < count) ? bytes[i + 1] : 0;
        units[n++] = (WCHAR)(bytes[i] | (high << 8));
    }
    return n;
}

size_t TextLength(const WCHAR* units, size_t count) {
    size_t n = 0;
    while (n < count && units[n] != 0) {
        ++n;
    }
    return n;
}

int CopyBounded(LPWSTR out, size_t capacity, const WCHAR* text, size_t length) {
    if (length > capacity - 1) {
        length = capacity - 1;
    }
    for (size_t i = 0; i < length; ++i) {
        out[i] = text[i];
    }
    out[length] = 0;
    return (int)length;
}

// A growing text for the rewritten file.
struct TextBuilder {
    WCHAR* data;
    size_t length;
    size_t capacity;
    BOOL failed;
};

void Append(TextBuilder* builder, const WCHAR* text, size_t length) {
    if (builder->failed) {
        return;
    }
    if (builder->length + length > builder->capacity) {
        size_t capacity = builder->capacity * 2 + length + 64;
        WCHAR* grown = (WCHAR*)realloc(builder->data, capacity * sizeof(WCHAR));
        if (grown == NULL) {
            builder->failed = TRUE;
            return;
        }
        builder->data = grown;
        builder->capacity = capacity;
    }
    for (size_t i = 0; i < length; ++i) {
        builder->data[builder->length + i] = text[i];
    }
    builder->length += length;
}

void AppendString(TextBuilder* builder, LPCWSTR text) {
    Append(builder, text, wcslen(text));
}

void AppendKeyLine(TextBuilder* builder, LPCWSTR key, LPCWSTR value) {
    AppendString(builder, key);
    AppendString(builder, TEXT("="));
    AppendString(builder, value);
    AppendString(builder, TEXT("\n"));
}

// Reads the whole file into units; the reader and the writer both load this way, so that whatever
// the writer reports written the reader finds. Returns FALSE when the file exists but cannot be
// read (or is too large); a missing file gives an empty text.
BOOL LoadWholeFile(LPCWSTR path, DWORD shareMode, WCHAR** units, size_t* count) {
    *units = NULL;
    *count = 0;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return TRUE;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return FALSE;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, shareMode, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    if (high != 0 || size > PROFILE_MAX_BYTES) {
        CloseHandle(file);
        return FALSE;
    }
    BYTE* bytes = (BYTE*)malloc(size + 1);
    WCHAR* text = (WCHAR*)malloc((size / 2 + 1) * sizeof(WCHAR));
    DWORD read = 0;
    const BOOL ok =
        bytes != NULL && text != NULL && ReadFile(file, bytes, size, &read, NULL) && read == size;
    CloseHandle(file);
    if (!ok) {
        free(bytes);
        free(text);
        return FALSE;
    }
    *count = UnitsOfBytes(bytes, size, text);
    *units = text;
    free(bytes);
    return TRUE;
}

void WriteWholeFile(LPCWSTR path, const WCHAR* units, size_t count) {
    BYTE* bytes = (BYTE*)malloc(count * 2 + 1);
    if (bytes == NULL) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = (BYTE)(units[i] & 0xFF);
        bytes[2 * i + 1] = (BYTE)(units[i] >> 8);
    }
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, bytes, (DWORD)(count * 2), &written, NULL);
        CloseHandle(file);
    }
    free(bytes);
}

} // namespace

int ReadProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                      DWORD capacity, LPCWSTR path) {
    const size_t outUnits =
        (capacity != 0 && capacity < PROFILE_VALUE_UNITS) ? capacity : PROFILE_VALUE_UNITS;
    const WCHAR* fallback = defaultValue != NULL ? defaultValue : TEXT("");
    if (section == NULL || key == NULL || path == NULL) {
        return CopyBounded(out, outUnits, fallback, wcslen(fallback));
    }

    WCHAR* text = NULL;
    size_t count = 0;
    if (!LoadWholeFile(path, FILE_SHARE_READ, &text, &count) || text == NULL) {
        free(text);
        return CopyBounded(out, outUnits, fallback, wcslen(fallback));
    }
    ProfileScan scan;
    ScanProfile(text, TextLength(text, count), section, key, &scan);
    int result;
    if (scan.outcome == SCAN_VALUE && scan.valueEnd - scan.valueStart < outUnits) {
        result =
            CopyBounded(out, outUnits, text + scan.valueStart, scan.valueEnd - scan.valueStart);
    } else {
        result = CopyBounded(out, outUnits, fallback, wcslen(fallback));
    }
    free(text);
    return result;
}

int WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
    if (section == NULL || key == NULL || value == NULL || path == NULL) {
        return 1;
    }
    WCHAR* units = NULL;
    size_t count = 0;
    if (!LoadWholeFile(path, 0, &units, &count)) {
        return 1; // an existing file that cannot be read is not replaced
    }
    // The text ends at the first zero unit; whatever follows it is kept as it stands.
    const size_t length = TextLength(units, count);

    ProfileScan scan;
    ScanProfile(units, length, section, key, &scan);

    TextBuilder builder = {NULL, 0, 0, FALSE};
    switch (scan.outcome) {
    case SCAN_VALUE:
        Append(&builder, units, scan.valueStart);
        AppendString(&builder, value);
        Append(&builder, units + scan.valueEnd, count - scan.valueEnd);
        break;
    case SCAN_VALUE_AT_END:
        // The key's line is the last one and lacks its line feed: replace its value there rather
        // than add a second line that the reader would never reach.
        Append(&builder, units, scan.valueStart);
        AppendString(&builder, value);
        AppendString(&builder, TEXT("\n"));
        Append(&builder, units + length, count - length);
        break;
    case SCAN_NEXT_SECTION:
        Append(&builder, units, scan.nextSection);
        AppendKeyLine(&builder, key, value);
        Append(&builder, units + scan.nextSection, count - scan.nextSection);
        break;
    case SCAN_END:
        Append(&builder, units, length);
        if (length > 0 && units[length - 1] != LINE_FEED) {
            AppendString(&builder, TEXT("\n"));
        }
        if (!scan.sectionPresent) {
            AppendString(&builder, TEXT("["));
            AppendString(&builder, section);
            AppendString(&builder, TEXT("]\n"));
        }
        AppendKeyLine(&builder, key, value);
        Append(&builder, units + length, count - length);
        break;
    }
    if (!builder.failed) {
        WriteWholeFile(path, builder.data, builder.length);
    }
    free(builder.data);
    free(units);
    return 1;
}

/*
 * Builds and tests device paths kept in buffers of MAX_PATH units. It splits a path at its last
 * backslash, joins with one separator, compares without regard to case and checks that a path is
 * plain and lies below a folder. ParentPath and JoinPath empty their output first, so a refusal
 * leaves no partial text. PathIsBelow chains AppendSeparator, PathStartsWith and IsPlainPath.
 */
#include "corvina/media/media_paths.h"

void ParentPath(const WCHAR* path, WCHAR* parent) {
    parent[0] = 0;
    if (path == nullptr) {
        return;
    }
    const WCHAR* last = wcsrchr(path, TEXT('\\'));
    if (last == nullptr) {
        return;
    }
    // Only a path longer than a buffer can exceed the limit, and it leaves parent empty. For
    // "\USBDisk\Music" last sits at unit 8, so parent is "\USBDisk".
    size_t length = size_t(last - path);
    if (length > MEDIA_PATH_MAX_UNITS) {
        return;
    }
    wcsncpy(parent, path, length);
    parent[length] = 0;
}

const WCHAR* LastComponent(const WCHAR* path) {
    const WCHAR* last = wcsrchr(path, TEXT('\\'));
    return last == nullptr ? path : last + 1;
}

BOOL ModuleDirectory(WCHAR* buffer) {
    const DWORD length = GetModuleFileNameW(NULL, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        // A cut name would yield the directory of another file.
        buffer[0] = 0;
        return FALSE;
    }
    WCHAR* last = wcsrchr(buffer, TEXT('\\'));
    if (last == nullptr) {
        return FALSE;
    }
    *last = 0;
    return TRUE;
}

BOOL AppendSeparator(WCHAR* path) {
    const size_t length = wcslen(path);
    if (length == 0 || path[length - 1] == TEXT('\\')) {
        return TRUE;
    }
    // A length of 258 takes the backslash at unit 258 and the terminator at 259; 259 would need
    // 261 units.
    if (length >= MEDIA_PATH_MAX_UNITS) {
        return FALSE;
    }
    path[length] = TEXT('\\');
    path[length + 1] = 0;
    return TRUE;
}

BOOL JoinPath(WCHAR* out, const WCHAR* folder, const WCHAR* name) {
    out[0] = 0;
    const size_t folderLength = wcsnlen(folder, MAX_PATH);
    const size_t nameLength = wcsnlen(name, MAX_PATH);
    const BOOL needsSeparator = folderLength > 0 && folder[folderLength - 1] != TEXT('\\');
    // "\USBDisk" (8 units) plus a separator plus a 250-unit name makes 259 and fits; a 251-unit
    // name is refused.
    if (folderLength + (needsSeparator ? 1 : 0) + nameLength > MEDIA_PATH_MAX_UNITS) {
        return FALSE;
    }
    // wcsncpy with the exact length writes no terminator, hence the explicit one after the name.
    wcsncpy(out, folder, folderLength);
    size_t at = folderLength;
    if (needsSeparator) {
        out[at++] = TEXT('\\');
    }
    wcsncpy(out + at, name, nameLength);
    out[at + nameLength] = 0;
    return TRUE;
}

BOOL PathEquals(const WCHAR* a, const WCHAR* b) {
    return _wcsicmp(a, b) == 0 ? TRUE : FALSE;
}

BOOL PathStartsWith(const WCHAR* path, const WCHAR* prefix) {
    return _wcsnicmp(path, prefix, wcslen(prefix)) == 0 ? TRUE : FALSE;
}

BOOL PathIsBelow(const WCHAR* path, const WCHAR* folder) {
    WCHAR prefix[MAX_PATH];
    if (wcsnlen(folder, MAX_PATH) > MEDIA_PATH_MAX_UNITS) {
        return FALSE;
    }
    wcscpy(prefix, folder);
    if (prefix[0] == 0 || !AppendSeparator(prefix)) {
        return FALSE;
    }
    // The length test rejects the folder itself written with a trailing backslash.
    return PathStartsWith(path, prefix) && wcslen(path) > wcslen(prefix) && IsPlainPath(path);
}

BOOL IsPlainPath(const WCHAR* path) {
    const size_t length = wcsnlen(path, MAX_PATH);
    if (length == 0 || length > MEDIA_PATH_MAX_UNITS || path[0] != TEXT('\\')) {
        return FALSE;
    }
    if (length == 1) {
        return TRUE; // the file system root
    }
    size_t start = 1;
    // Running up to i == length treats the terminator as a separator, so the last component is
    // checked too.
    for (size_t i = 1; i <= length; ++i) {
        if (i < length && path[i] == TEXT('/')) {
            return FALSE;
        }
        if (i < length && path[i] != TEXT('\\')) {
            continue;
        }
        const size_t componentLength = i - start;
        if (componentLength == 0) {
            return FALSE;
        }
        if (path[start] == TEXT('.') &&
            (componentLength == 1 || (componentLength == 2 && path[start + 1] == TEXT('.')))) {
            return FALSE;
        }
        start = i + 1;
    }
    return TRUE;
}

BOOL IsExistingFolder(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL IsExistingFile(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

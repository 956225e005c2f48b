// Path helpers of the media library. Every path lives in a buffer of MAX_PATH units (terminator
// included), so no path is longer than MAX_PATH - 1 units; functions that build a path refuse,
// rather than truncate, a result that would not fit.
#pragma once

#include <windows.h>

// The longest path text a buffer holds.
inline constexpr size_t MEDIA_PATH_MAX_UNITS = MAX_PATH - 1;

// Copies the path cut before its last backslash into parent (MAX_PATH units); empty when the path
// has no backslash, so the parent of "\USBDisk" is empty.
void ParentPath(const WCHAR* path, WCHAR* parent);

// The part of the path after its last backslash (a pointer into path); the whole path when it has
// none.
const WCHAR* LastComponent(const WCHAR* path);

// Fills buffer (MAX_PATH units) with the program's device path cut before the last backslash.
// FALSE, leaving the full name, when the name holds no backslash; FALSE with an empty buffer when
// the name cannot be had whole.
BOOL ModuleDirectory(WCHAR* buffer);

// Appends one backslash unless the path is empty or already ends with one. FALSE, leaving the
// path unchanged, when the buffer (MAX_PATH units) has no room for it.
BOOL AppendSeparator(WCHAR* path);

// out (MAX_PATH units) = folder, AppendSeparator, name. FALSE, with out empty, when the result
// would be longer than MEDIA_PATH_MAX_UNITS.
BOOL JoinPath(WCHAR* out, const WCHAR* folder, const WCHAR* name);

// Equality and prefix tests without regard to case, as the platform's _wcsicmp and _wcsnicmp.
BOOL PathEquals(const WCHAR* a, const WCHAR* b);
BOOL PathStartsWith(const WCHAR* path, const WCHAR* prefix);

// TRUE when the path lies strictly below folder: it starts with folder and a backslash and is a
// plain path (below). A path with ".." components could otherwise pass the text test and name a
// place outside folder.
BOOL PathIsBelow(const WCHAR* path, const WCHAR* folder);

// A plain path: a backslash and components separated by single backslashes, none of them empty,
// "." or "..", and no forward slash (which the file system would take as a separator too). The
// media library builds only such paths; texts from disk files must be plain before they are used.
BOOL IsPlainPath(const WCHAR* path);

// Existence tests through GetFileAttributesW.
BOOL IsExistingFolder(const WCHAR* path);
BOOL IsExistingFile(const WCHAR* path);

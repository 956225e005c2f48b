// Profile files: small UTF-16LE text files of "[section]" headers and "key=value" lines, read and
// rewritten character by character.
#pragma once

#include <windows.h>

// Every caller's value buffer holds this many units, terminator included.
#define PROFILE_VALUE_UNITS 260

// Copies the value of key in the first section named section into out, or default when it is not
// found, and returns the length copied. The whole file is read, as the writer reads it, up to
// 1 MiB; a larger file gives the default. out holds PROFILE_VALUE_UNITS units, or capacity when
// capacity is not 0 and smaller. Section and key names are compared where they stand in the file,
// so they may have any length; a value too long for the buffer (PROFILE_VALUE_UNITS units or more)
// is treated as not found, never cut, since a cut path would name another file. A default too long
// for the buffer is cut.
int ReadProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                      DWORD capacity, LPCWSTR path);

// Makes the file hold key=value in section, creating the file, the section or the key as needed
// and keeping the rest of the file as it was. Always returns 1. A file that exists but cannot be
// read is left alone.
int WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);

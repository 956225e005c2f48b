// One listed item of a media folder: a subfolder or a media file.
#pragma once

#include <new>

#include <windows.h>

class MediaEntry {
public:
    // A new entry owning a copy of path; none when memory cannot be had.
    static MediaEntry* Create(int isFile, int failed, const WCHAR* path) {
        const size_t length = wcslen(path);
        WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
        if (copy == nullptr) {
            return nullptr;
        }
        MediaEntry* entry = new (std::nothrow) MediaEntry(isFile, failed, copy);
        if (entry == nullptr) {
            delete[] copy;
            return nullptr;
        }
        wcsncpy(copy, path, length);
        copy[length] = 0;
        return entry;
    }

    ~MediaEntry() { delete[] path; }
    MediaEntry(const MediaEntry&) = delete;
    MediaEntry& operator=(const MediaEntry&) = delete;

    int isFile;  // 1 for a file, 0 for a folder
    int failed;  // 1 when the file is in its folder's fail list; always 0 for a folder
    WCHAR* path; // the listed folder, a backslash, the name

private:
    // An arena's entries are made in its blocks and never deleted one by one.
    friend class EntryArena;
    MediaEntry(int file, int hasFailed, WCHAR* ownedPath)
        : isFile(file), failed(hasFailed), path(ownedPath) {}
};

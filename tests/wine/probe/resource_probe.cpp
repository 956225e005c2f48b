// The resource probe: run on both platforms, it writes what a program sees of its resources to
// \Temp\probe.out, so that the two files can be compared byte for byte. Written with the Windows
// CE API alone, it builds unchanged for our platform and for desktop Windows.
//
// Its command line is the device path of a resource library (the skin library). The dump holds,
// for the library and then for the probe's own module (Corvina's resources are linked in), every
// bitmap 1..65535 that loads (its number, size and each pixel as GetPixel reads it) and the "RGN"
// resource 177 (its size and bytes).
#include <windows.h>

#define PROBE_OUTPUT TEXT("\\Temp\\probe.out")
#define REGION_ID 177
#define LAST_BITMAP_ID 65535

static HANDLE output = INVALID_HANDLE_VALUE;

static void Put(const void* bytes, DWORD count) {
    DWORD written = 0;
    WriteFile(output, bytes, count, &written, NULL);
}

static void PutNumber(DWORD value) {
    BYTE bytes[4] = {(BYTE)value, (BYTE)(value >> 8), (BYTE)(value >> 16), (BYTE)(value >> 24)};
    Put(bytes, sizeof bytes);
}

static void DumpBitmap(HDC memoryDc, HBITMAP bitmap, DWORD id) {
    BITMAP info;
    memset(&info, 0, sizeof info);
    if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return;
    }
    PutNumber(id);
    PutNumber((DWORD)info.bmWidth);
    PutNumber((DWORD)info.bmHeight);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            PutNumber(GetPixel(memoryDc, x, y));
        }
    }
    SelectObject(memoryDc, previous);
}

static void DumpModule(HINSTANCE module) {
    HDC memoryDc = CreateCompatibleDC(NULL);
    DWORD bitmaps = 0;
    for (DWORD id = 1; id <= LAST_BITMAP_ID; ++id) {
        HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
        if (bitmap == NULL) {
            continue;
        }
        DumpBitmap(memoryDc, bitmap, id);
        DeleteObject(bitmap);
        ++bitmaps;
    }
    DeleteDC(memoryDc);
    PutNumber(bitmaps);

    HRSRC region = FindResourceW(module, MAKEINTRESOURCEW(REGION_ID), TEXT("RGN"));
    const DWORD size = region != NULL ? SizeofResource(module, region) : 0;
    PutNumber(size);
    if (size != 0) {
        Put(LockResource(LoadResource(module, region)), size);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    HMODULE library = LoadLibraryW(commandLine);
    if (library == NULL) {
        return 1;
    }
    output = CreateFileW(PROBE_OUTPUT, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         NULL);
    if (output == INVALID_HANDLE_VALUE) {
        FreeLibrary(library);
        return 2;
    }
    DumpModule(library);
    DumpModule(instance);
    CloseHandle(output);
    FreeLibrary(library);
    return 0;
}

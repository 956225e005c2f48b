// Another process for the platform tests: it does what its command line says and reports through
// its exit code and the file "\child.txt" of the device root.
#include <windows.h>

#include <string>

namespace {

void Report(const std::u16string& text) {
    HANDLE h =
        CreateFileW(TEXT("\\child.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD n = 0;
    WriteFile(h, text.data(), DWORD(text.size() * sizeof(WCHAR)), &n, nullptr);
    CloseHandle(h);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    const std::u16string line = commandLine;
    if (line.rfind(u"report", 0) == 0) {
        WCHAR module[MAX_PATH];
        GetModuleFileNameW(nullptr, module, MAX_PATH);
        Report(line + u"|" + module);
        return 0;
    }
    if (line.rfind(u"mutex ", 0) == 0) {
        // "mutex NAME": 183 when another process holds the name, else 0; the mutex is released
        // when the process ends.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, line.substr(6).c_str());
        const DWORD error = GetLastError();
        const DWORD waited = WaitForSingleObject(mutex, 0);
        Report(error == ERROR_ALREADY_EXISTS ? u"exists" : u"new");
        return int(error == ERROR_ALREADY_EXISTS ? (waited == WAIT_TIMEOUT ? 183 : 184) : 0);
    }
    if (line.rfind(u"exit ", 0) == 0) {
        return _wtoi(line.substr(5).c_str());
    }
    return 99;
}

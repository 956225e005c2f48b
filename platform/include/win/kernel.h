// Kernel, file, thread, process and device-I/O part of the Windows CE API.
#pragma once

#include "win/types.h"

// Win32 convention has the caller set nLength to sizeof(SECURITY_ATTRIBUTES); bInheritHandle asks
// that child processes inherit the handle.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// The struct is only declared, never defined, so code can hold only pointers to it and cannot
// create one.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// One 64-bit count split in two halves; rebuild it as ((ULONGLONG)dwHighDateTime << 32) |
// dwLowDateTime.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// The size is nFileSizeHigh * 2^32 + nFileSizeLow, so high 1 and low 5 make 4294967301 bytes;
// cFileName holds at most MAX_PATH units, terminator included.
typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;

// Access rights, share modes, creation dispositions and attributes.
#define GENERIC_READ 0x80000000u
// Access rights are bits, combined with |: GENERIC_READ | GENERIC_WRITE gives 0xC0000000.
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// Dispositions are plain values, not bits: CreateFileW takes exactly one of them.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Attribute bits combine, so 0x11 is a read-only directory; test the result of GetFileAttributesW
// against INVALID_FILE_ATTRIBUTES first, because its all-ones value has every bit set.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u

// The origin that SetFilePointer's method counts its distance from.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// Waits, threads and processes.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// GetExitCodeThread and GetExitCodeProcess report this while the thread or process still runs, so
// an exit code of the same value cannot be told apart from running.
#define STILL_ACTIVE 0x00000103u

// Smaller numbers are more urgent: 0 is the most urgent level and 7 the idle one.
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
// The value GetThreadPriority returns on failure, outside the 0..7 range.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define CREATE_SUSPENDED 0x00000004u

// The DWORD the routine returns becomes the thread's exit code, read with GetExitCodeThread.
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

typedef struct _STARTUPINFOW {
    DWORD cb;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef STARTUPINFOW STARTUPINFO;

// CreateProcessW fills this structure; its two handles belong to the caller, who closes each with
// CloseHandle.
typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// The error code is kept per thread, and a later call may overwrite it, so read it straight after
// the call that failed.
DWORD GetLastError();
void SetLastError(DWORD error);

// Files. Paths are device paths below the device root; '\' and '/' both separate components.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// A successful read may deliver fewer bytes than count; at end of file it succeeds with *read set
// to 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
// Returns the low 32 bits of the new position; INVALID_SET_FILE_POINTER can also be a valid low
// half when distanceHigh is used, so check GetLastError before treating it as a failure.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileW(LPCWSTR name);
DWORD GetFileAttributesW(LPCWSTR name);
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR name);
// A failure returns INVALID_HANDLE_VALUE, not null, and the handle is closed with FindClose.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// Stream devices ("MCU1:") opened with CreateFileW.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped);

// Time.
void Sleep(DWORD milliseconds);
// The count wraps after 2^32 ms, so measure intervals with unsigned subtraction: 5 - 0xFFFFFFFB
// gives 10.
DWORD GetTickCount();

// Threads and synchronisation.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Returns one of WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED; INFINITE never times
// out.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Processes and modules.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                    LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD flags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR name, DWORD size);

// Kernel debug output.
void NKDbgPrintfW(LPCWSTR format, ...);

// The program's entry point, called by the layer's main with the joined command line.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

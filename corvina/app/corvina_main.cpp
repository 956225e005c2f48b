// Corvina's entry point: one instance a head unit, one full-screen main window, one message loop.
#include <windows.h>

#include "corvina/app/process_objects.h"
#include "corvina/mainwindow/main_window.h"
#include "corvina/widgets/list_row.h"
#include "shared/headunit_interface.h"

namespace {

// Constructed before the entry point runs and destroyed after it has returned.
ProcessObjects corvinaProcess;

// The platform's request to bring a window and its last active popup to the front.
#define FOREGROUND_REQUEST_BIT 0x1

void ReleaseInstanceLock(HANDLE mutex) {
    if (mutex == NULL) {
        return;
    }
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // The mutex and the main window's class share the name. Without a mutex the program still
    // runs, only without the single-instance rule.
    HANDLE mutex = CreateMutexW(NULL, TRUE, CLASS_CORVINA);
    if (mutex != NULL && GetLastError() == ERROR_ALREADY_EXISTS) {
        HWND running = FindWindowW(CLASS_CORVINA, NULL);
        if (running != NULL) {
            SetForegroundWindow((HWND)((ULONG_PTR)running | FOREGROUND_REQUEST_BIT));
        }
        CloseHandle(mutex);
        return 0;
    }

    // List rows stop scrolling their names by setting 2 of the process's settings.
    ListRow::UseDeviceSettings(&corvinaProcess.deviceSettings);

    MainWindow* mainWindow = new MainWindow(corvinaProcess);
    mainWindow->iconId = CORVINA_ICON_ID;
    if (!mainWindow->Create(WS_EX_TOPMOST | WS_EX_NOANIMATION, CLASS_CORVINA, CLASS_CORVINA,
                            WS_VISIBLE, 0, 0, 800, 480, NULL, NULL, instance)) {
        // Nothing to show: the lock goes at once, so that a later start is not taken for a
        // second instance of a program that is not there.
        NKDbgPrintfW(TEXT("[Corvina] the main window cannot be created (error %u)\r\n"),
                     GetLastError());
        delete mainWindow;
        ReleaseInstanceLock(mutex);
        return 0;
    }

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    delete mainWindow;
    ReleaseInstanceLock(mutex);
    return 0;
}

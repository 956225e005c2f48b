/*
 * Sends parameter requests to the microcontroller device through DeviceIoControl on the handle the
 * constructor opens once. Both calls encode the parameter number as four bytes; a set appends the
 * four value bytes and reads no answer, a get reads a four-byte answer and spreads it to the
 * caller's pointers. Each call logs through NKDbgPrintfW, and an invalid handle makes a call log
 * the open failure and return FALSE.
 */
#include "corvina/device/mcu_channel.h"

#include "shared/headunit_interface.h"

namespace {

// The signature texts of the debug lines, as the head unit's diagnostics expect them.
const WCHAR* const OPEN_SIGNATURE = TEXT("Garnock");
const WCHAR* const SET_SIGNATURE =
    TEXT("SetMcuParam(WPARAM wParam, BYTE b1, BYTE b2/*=0*/, BYTE b3/*=0*/, BYTE b4/*=0*/)");
const WCHAR* const GET_SIGNATURE = TEXT(
    "GetMcuParam(WPARAM wParam, PBYTE pb1, PBYTE pb2/*=0*/, PBYTE pb3/*=0*/, PBYTE pb4/*=0*/)");
const WCHAR* const FAILED_FORMAT = TEXT("[%s] MCU1: CreateFile Failed\r\n");
const WCHAR* const CALL_FORMAT = TEXT("%s(0x%x, 0x%x, 0x%x, 0x%x, 0x%x)\r\n");

// Writes the low 32 bits least significant byte first, whatever the host's byte order: 0x12345678
// gives 78 56 34 12.
void PutParameter(BYTE* request, WPARAM parameter) {
    const DWORD value = (DWORD)parameter;
    request[0] = (BYTE)(value & 0xFF);
    request[1] = (BYTE)((value >> 8) & 0xFF);
    request[2] = (BYTE)((value >> 16) & 0xFF);
    request[3] = (BYTE)((value >> 24) & 0xFF);
}

} // namespace

McuChannel::McuChannel() {
    device =
        CreateFileW(MCU_DEVICE, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (device == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(FAILED_FORMAT, OPEN_SIGNATURE);
    }
}

McuChannel::~McuChannel() {
    CloseHandle(device);
}

BOOL McuChannel::SetMcuParam(WPARAM parameter, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    // Logged before the handle is checked, so a failed set still shows what was asked.
    NKDbgPrintfW(CALL_FORMAT, SET_SIGNATURE, (DWORD)parameter, b1, b2, b3, b4);
    if (device == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(FAILED_FORMAT, SET_SIGNATURE);
        return FALSE;
    }
    BYTE request[MCU_SET_REQUEST_BYTES];
    PutParameter(request, parameter);
    request[4] = b1;
    request[5] = b2;
    request[6] = b3;
    request[7] = b4;
    return DeviceIoControl(device, IOCTL_MCU_SET_PARAM, request, sizeof request, NULL, 0, NULL,
                           NULL);
}

BOOL McuChannel::GetMcuParam(WPARAM parameter, PBYTE b1, PBYTE b2, PBYTE b3, PBYTE b4) {
    if (device == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(FAILED_FORMAT, GET_SIGNATURE);
        return FALSE;
    }
    BYTE request[MCU_GET_REQUEST_BYTES];
    PutParameter(request, parameter);
    // Zeroed so that the bytes the device does not write reach the caller as 0, also when the call
    // fails.
    BYTE answer[MCU_GET_ANSWER_BYTES] = {0, 0, 0, 0};
    DWORD returned = 0;
    const BOOL result = DeviceIoControl(device, IOCTL_MCU_GET_PARAM, request, sizeof request,
                                        answer, sizeof answer, &returned, NULL);
    if (b1 != NULL) {
        *b1 = answer[0];
    }
    if (b2 != NULL) {
        *b2 = answer[1];
    }
    if (b3 != NULL) {
        *b3 = answer[2];
    }
    if (b4 != NULL) {
        *b4 = answer[3];
    }
    // Unlike a set, a get is logged after the call, with the answer bytes instead of the
    // arguments.
    NKDbgPrintfW(CALL_FORMAT, GET_SIGNATURE, (DWORD)parameter, answer[0], answer[1], answer[2],
                 answer[3]);
    return result;
}

// The head unit's interface as both programs and the sibling programs' stand-ins speak it: window
// classes, program files and command lines, message numbers, WM_COPYDATA codes, the MCU device, and
// the files that programs hand each other. Every number of that interface is written here once.
#pragma once

#include <windows.h>

// Window classes (and Corvina's mutex name).
inline constexpr const WCHAR* CLASS_CORVINA = TEXT("CORVINA");
inline constexpr const WCHAR* CLASS_AUDIO_PLAYER = TEXT("LUMBRA");
inline constexpr const WCHAR* CLASS_VIDEO_PLAYER = TEXT("OSKARN");
inline constexpr const WCHAR* CLASS_PHOTO_VIEWER = TEXT("TAVRIN");
inline constexpr const WCHAR* CLASS_SETTINGS = TEXT("QUENMAR");
inline constexpr const WCHAR* CLASS_AUX_INPUT = TEXT("DORVEL");
// A further video window that Corvina never starts but waits for like the video player's.
inline constexpr const WCHAR* CLASS_VIDEO = TEXT("VIDEO");

// Program files, appended to the program folder (Corvina's own directory).
inline constexpr const WCHAR* PROGRAM_CORVINA = TEXT("\\Corvina.exe");
inline constexpr const WCHAR* PROGRAM_AUDIO_PLAYER = TEXT("\\Lumbra.exe");
inline constexpr const WCHAR* PROGRAM_VIDEO_PLAYER = TEXT("\\Oskarn.exe");
inline constexpr const WCHAR* PROGRAM_PHOTO_VIEWER = TEXT("\\Tavrin.exe");
inline constexpr const WCHAR* PROGRAM_SETTINGS = TEXT("\\Quenmar.exe");
inline constexpr const WCHAR* PROGRAM_AUX_INPUT = TEXT("\\Dorvel.exe");
// The tag extractor, which the audio player starts with the path of an .m4a file.
inline constexpr const WCHAR* PROGRAM_TAG_EXTRACTOR = TEXT("\\Veltrix.exe");

// Command lines that Corvina gives the programs it starts.
inline constexpr const WCHAR* CMDLINE_AUDIO_PLAYER = TEXT("small");
inline constexpr const WCHAR* CMDLINE_VIEWER_FORMAT = TEXT("%d"); // video player, photo viewer
inline constexpr const WCHAR* CMDLINE_SETTINGS_DISK_FORMAT = TEXT("Y %d"); // settings, with a disk
inline constexpr const WCHAR* CMDLINE_SETTINGS_NO_DISK_FORMAT = TEXT("N %d");
inline constexpr const WCHAR* CMDLINE_AUX_DISK = TEXT("Y");
inline constexpr const WCHAR* CMDLINE_AUX_NO_DISK = TEXT("N");

// Private messages to Corvina's main window.
inline constexpr UINT WM_BROWSER_HIDE = 2024;
inline constexpr UINT WM_BROWSER_SHOW = 2025;
inline constexpr UINT WM_USB_READ_ERROR = 3024;
inline constexpr UINT WM_PLAY_NEXT_FOLDER = 3026;
inline constexpr UINT WM_SETTING_CHANGED = 10026;
inline constexpr UINT WM_FILELIST_BUSY = 10125;
inline constexpr UINT WM_USB_STATE = 10226;

// Messages to the sibling programs.
inline constexpr UINT WM_SOURCE_CHANGING = 10225; // to the audio and video players
inline constexpr UINT WM_TAGS_READY = 10924;      // from the tag extractor to the audio player

// Registered window messages.
inline constexpr const WCHAR* REGISTERED_MCU_GET_MODE = TEXT("WM_MCU_GET_MODE");
inline constexpr const WCHAR* REGISTERED_USB_GET_MODE = TEXT("WM_USB_GET_MODE");

// wParam and lParam of WM_USB_STATE and "WM_USB_GET_MODE": the disk was inserted (both 1) or
// removed (both 0).
inline constexpr UINT USB_STATE_INSERTED = 1;
inline constexpr UINT USB_STATE_REMOVED = 0;

// WM_COPYDATA codes (dwData).
inline constexpr ULONG_PTR COPYDATA_PLAY_FILE = 10024;     // to a player: play this PathRecord
inline constexpr ULONG_PTR COPYDATA_PLAYER_REPORT = 10025; // from a player: the file it plays

// wParam of a player report: the player plays the file, or cannot play it.
inline constexpr WPARAM PLAYER_REPORT_PLAYING = 0;
inline constexpr WPARAM PLAYER_REPORT_CANNOT_PLAY = 2;

// wParam of WM_BROWSER_SHOW: the media kind to show (lParam non-zero: switch to it).
inline constexpr WPARAM BROWSER_SHOW_VIDEO = 0;
inline constexpr WPARAM BROWSER_SHOW_AUDIO = 1;
inline constexpr WPARAM BROWSER_SHOW_PHOTO = 2;
inline constexpr WPARAM BROWSER_SHOW_SETTINGS = 3;

// Simulator control, no message of the real head unit: tells a player's stand-in that it cannot
// play its current file, so that tests and the headunit command can provoke a failure report.
inline constexpr const WCHAR* REGISTERED_CANNOT_PLAY = TEXT("HEADUNIT_CANNOT_PLAY");

// wParam of the play-file message: how the hand-off came about.
enum HandOffMode {
    HANDOFF_TAP = 0,           // a tap on a file row, or the dwell timer
    HANDOFF_RESTORE_FULL = 1,  // restore of the last file, "MiniMode" 0
    HANDOFF_ENTER = 2,         // enter key, long press, next folder
    HANDOFF_RESTORE_SMALL = 3, // restore of the last file, any other "MiniMode"
};

// One path in a fixed 520-byte record: UTF-16LE units, at most 259, zero-filled.
inline constexpr DWORD PATH_RECORD_BYTES = 520;
inline constexpr DWORD PATH_RECORD_UNITS = PATH_RECORD_BYTES / sizeof(WCHAR);

// The MCU's stream device and its control codes.
inline constexpr const WCHAR* MCU_DEVICE = TEXT("MCU1:");
inline constexpr DWORD IOCTL_MCU_SET_PARAM = 1110; // in: parameter (LE 32-bit), b1..b4
inline constexpr DWORD IOCTL_MCU_GET_PARAM = 1111; // in: parameter; out: b1..b4
inline constexpr DWORD MCU_SET_REQUEST_BYTES = 8;
inline constexpr DWORD MCU_GET_REQUEST_BYTES = 4;
inline constexpr DWORD MCU_GET_ANSWER_BYTES = 4;

// MCU parameters.
inline constexpr DWORD MCU_PARAM_STARTUP_0 = 0;
inline constexpr DWORD MCU_PARAM_STARTUP_1 = 1;
inline constexpr DWORD MCU_PARAM_SOURCE_MODE = 5;
inline constexpr DWORD MCU_PARAM_VOLUME = 12;
inline constexpr DWORD MCU_PARAM_SETTINGS_ARGUMENT = 13;
inline constexpr DWORD MCU_PARAM_VIEWER_ARGUMENT = 16;
inline constexpr DWORD MCU_PARAM_STARTUP_21 = 21;
inline constexpr DWORD MCU_PARAM_ACCESSORY_POWER = 24;
inline constexpr DWORD MCU_PARAM_RESTART = 25;
inline constexpr DWORD MCU_PARAM_KEY = 32;
inline constexpr DWORD MCU_PARAM_SETTING = 35;
inline constexpr DWORD MCU_PARAM_41 = 41;

// Source modes (MCU parameter 5).
inline constexpr BYTE SOURCE_AUX_INPUT = 2;
inline constexpr BYTE SOURCE_PHOTO = 6;
inline constexpr BYTE SOURCE_AUDIO = 7;
inline constexpr BYTE SOURCE_VIDEO = 8;
inline constexpr BYTE SOURCE_NONE = 32;
inline constexpr BYTE SOURCE_SETTINGS = 33;

// Volume values (MCU parameter 12).
inline constexpr BYTE VOLUME_MUTED = 0;
inline constexpr BYTE VOLUME_MUTED_ALT = 240;
inline constexpr BYTE VOLUME_UNMUTED = 239;
inline constexpr BYTE VOLUME_MAX = 50;

// Accessory power (MCU parameter 24): going off.
inline constexpr BYTE ACCESSORY_POWER_OFF = 2;

// Key codes (MCU parameter 32).
inline constexpr BYTE KEY_MODE = 7;
inline constexpr BYTE KEY_PREVIOUS = 8;
inline constexpr BYTE KEY_NEXT = 9;
inline constexpr BYTE KEY_PAGE_FORWARD = 10;
inline constexpr BYTE KEY_PAGE_BACK = 11;
inline constexpr BYTE KEY_ENTER = 12;
inline constexpr BYTE KEY_AUDIO = 43;     // '+'
inline constexpr BYTE KEY_VIDEO = 44;     // ','
inline constexpr BYTE KEY_PHOTO = 45;     // '-'
inline constexpr BYTE KEY_AUX_ON = 46;    // '.'
inline constexpr BYTE KEY_AUX_OFF = 47;   // '/'
inline constexpr BYTE KEY_NO_ACTION = 59; // ';'

// Files that the programs of the head unit hand each other.
inline constexpr const WCHAR* FILE_PLAYLIST = TEXT("\\Windows\\PlayList.lst");
inline constexpr const WCHAR* FILE_TAGS = TEXT("\\Windows\\m4a.ini");
inline constexpr const WCHAR* FILE_COVER_JPEG = TEXT("\\Temp\\test.jpg");
inline constexpr const WCHAR* FILE_COVER_PNG = TEXT("\\Temp\\test.png");
inline constexpr const WCHAR* FILE_COVER_BASE = TEXT("\\Temp\\test");
inline constexpr const WCHAR* FILE_LAST_INFO = TEXT("\\Programs\\LastInfo.ini");
inline constexpr const WCHAR* FILE_DEVICE_SETTINGS = TEXT("\\Programs\\Setting.dat");
inline constexpr const WCHAR* FILE_POWER_CYCLE_MARKER = TEXT("\\Programs\\ACC.txt");
inline constexpr const WCHAR* FILE_SERVICE_MARKER = TEXT("\\EXIT.txt");
inline constexpr const WCHAR* FOLDER_USB_DISK = TEXT("\\USBDisk");
inline constexpr const WCHAR* FILE_USB_PROBE = TEXT("\\USBDisk\\Temp.txt");
inline constexpr const WCHAR* FILE_FAIL_INDEX = TEXT("\\USBDisk\\FailList.lst");
inline constexpr const WCHAR* FAIL_LIST_NAME = TEXT("Fail.lst");

// Identifiers of the pairs of the device settings file that Corvina reads.
inline constexpr BYTE SETTING_ID_0 = 0;
inline constexpr BYTE SETTING_ID_1 = 1;
inline constexpr BYTE SETTING_ID_2 = 2; // selected list rows scroll their names only while 0
inline constexpr BYTE SETTING_ID_4 = 4; // relayed as MCU parameter 35, sub-item 2; fixed volume
inline constexpr BYTE SETTING_ID_6 = 6; // relayed as MCU parameter 35, sub-item 3

// Sections and keys of the profile files.
inline constexpr const WCHAR* TAGS_SECTION = TEXT("M4A");
inline constexpr const WCHAR* TAGS_KEY_TITLE = TEXT("title");
inline constexpr const WCHAR* TAGS_KEY_ARTIST = TEXT("artist");
inline constexpr const WCHAR* TAGS_KEY_ALBUM = TEXT("album");
inline constexpr const WCHAR* TAGS_KEY_YEAR = TEXT("year");
inline constexpr const WCHAR* LAST_INFO_SECTION_AUDIO = TEXT("AUDIO");
inline constexpr const WCHAR* LAST_INFO_SECTION_VIDEO = TEXT("VIDEO");
inline constexpr const WCHAR* LAST_INFO_SECTION_PHOTO = TEXT("PHOTO");
inline constexpr const WCHAR* LAST_INFO_KEY_FILE = TEXT("FileName");
inline constexpr const WCHAR* LAST_INFO_KEY_MINI_MODE = TEXT("MiniMode");

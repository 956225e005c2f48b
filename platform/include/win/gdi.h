// Graphics part of the Windows CE API: device contexts, bitmaps, fonts, text and regions.
#pragma once

#include "win/types.h"

typedef int* LPINT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

// A COLORREF is 0x00BBGGRR, so RGB(0x12, 0x34, 0x56) is 0x00563412. GetRValue, GetGValue and
// GetBValue take the bytes back out.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// RGB never sets the top byte, so no colour it builds equals this value.
#define CLR_INVALID 0xFFFFFFFFu

// This is the description that GetObjectW fills in for a bitmap. bmWidthBytes is the length of one
// row in bytes.
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

#define LF_FACESIZE 32
// As in FontRequest, an lfHeight above 0 is the cell height and one below 0 is the em height.
// lfFaceName holds at most LF_FACESIZE units, including the terminating zero.
typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;

// FontRequest's weight uses the same scale: FW_NORMAL is its 400 and FW_BOLD its 700.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

// nCount rectangles follow this header; nRgnSize is their size in bytes and rcBound encloses them
// all.
typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

// Buffer is a variable-length tail: the RECTs start here, and ExtCreateRegion's size counts the
// header plus the RECTs.
typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

// The type is only declared, since ExtCreateRegion takes just a pointer to it.
typedef struct tagXFORM XFORM;

#define RDH_RECTANGLES 1

// Region kinds (results of CombineRgn, GetRgnBox) and combine modes.
#define ERROR 0
// NULLREGION means empty, SIMPLEREGION means one rectangle and COMPLEXREGION means more than one.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// RGN_AND, RGN_OR and RGN_DIFF are the intersection, union and subtraction that Region offers.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define SYSTEM_FONT 13

// Raster operations.
#define SRCCOPY 0x00CC0020u
// These two fill the destination with black or white without reading the source.
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Background modes.
#define TRANSPARENT 1
// With TRANSPARENT the pixels behind text stay as they are. With OPAQUE they take the colour set
// by SetBkColor.
#define OPAQUE 2

// Object kinds of GetObjectType.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// DrawTextW formats. Text is laid out on one line; DT_WORD_ELLIPSIS and DT_END_ELLIPSIS both end
// a text too wide for its rectangle in "...".
#define DT_TOP 0x00000000u
// DT_TOP and DT_LEFT are zero, so a format without alignment flags is top-left. The flags combine
// by OR.
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_WORD_ELLIPSIS 0x00040000u

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// SelectObject returns the object of the same kind that was selected before, so it can be selected
// back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
// GetPixel and SetPixel work in COLORREF and surfaces in Pixel, so the red and blue bytes swap at
// this edge.
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Bitmaps and copies.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// As with ResourceId, the name may be a number (1..65535) rather than a string.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
            DWORD rop);
// Colour-keyed copy, scaled when the sizes differ: source pixels equal to the key are left out.
// The source is a device context or a bitmap.
BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HANDLE source, int xSource,
                      int ySource, int widthSource, int heightSource, COLORREF key);

// Brushes.
HBRUSH CreateSolidBrush(COLORREF color);

// Fonts and text.
HFONT CreateFontIndirectW(const LOGFONTW* font);
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
// partialWidths receives one cumulative width per unit, and fit receives how many units lie within
// maxExtent.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                           LPINT partialWidths, LPSIZE size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
// The result is the kind of the combined region, or ERROR. The destination may also be one of the
// sources.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, LPRECT box);
int OffsetRgn(HRGN region, int dx, int dy);

// ListRow: a row of the file list. A Control that draws, over the background bitmap of its state,
// the icon of its state and its item's name in a MarqueeText, in a colour of its state and a font
// of its own. Besides the tap, a row reports a long press: the pen held on it for 1700 ms.
//
// Geometry, from the row's top-left corner: the background at its own size over the whole row,
// the icon at (5, 10) at its own size, the name in (34, 10)-(324, 38).
#pragma once

#include "corvina/media/device_settings.h"
#include "corvina/widgets/control.h"
#include "corvina/widgets/marquee_text.h"

// The pen held this long on a row is a long press.
inline constexpr UINT LIST_ROW_LONG_PRESS = 1700;
// The name's timer is the row's identifier plus this.
inline constexpr int LIST_ROW_LABEL_TIMER_OFFSET = 100;
// The name's place inside the row.
inline constexpr RECT LIST_ROW_NAME_RECT = {34, 10, 324, 38};
inline constexpr POINT LIST_ROW_ICON_ORIGIN = {5, 10};
// Name colours by state (COLORREF).
inline constexpr COLORREF LIST_ROW_TEXT_NORMAL = 0x00FFEDDE;
inline constexpr COLORREF LIST_ROW_TEXT_PRESSED = 0x00000000;
inline constexpr COLORREF LIST_ROW_TEXT_SELECTED = 0x00000000;
inline constexpr COLORREF LIST_ROW_TEXT_DISABLED = 0x00A7A7A7;

class ListRow : public Control {
public:
    // Creates the row's font.
    ListRow();
    // Deletes the font; the label then stops its scrolling and the Control part releases what the
    // row loaded itself. Backgrounds and icons stay their owner's.
    ~ListRow() override;

    // The Control operation, then the label with timer id + 100 at the name's place.
    BOOL Create(int controlId, const RECT* controlRect, HWND parentWindow,
                const HBITMAP* stateBitmaps) override;
    BOOL CreateFromResources(int controlId, const RECT* controlRect, HWND parentWindow,
                             HINSTANCE instance, UINT normalId, UINT pressedId, UINT selectedId,
                             UINT disabledId) override;
    // Deletes the font and forgets the icons; the background bitmaps are not touched.
    BOOL ReleaseBitmaps() override;
    // Composes the row off screen and copies it to the target (the parent window through GetDC
    // when there is none) in one BitBlt.
    BOOL Paint(HDC hdc) override;
    // As Control's, and starts the long-press timer, which the press's end stops.
    BOOL PenDown(int x, int y) override;

    // Takes the four icon handles, or none for NULL; paints at once with redraw.
    void SetIcons(const HBITMAP* stateIcons, BOOL redraw);
    // The long-press timer (the row's id) and the name's timer (id + 100); other identifiers
    // change nothing.
    void OnTimer(UINT_PTR timerId);

    // The device settings whose setting 2 keeps a Selected row's name still while it is not 0.
    // Corvina's entry point sets it once to its process-wide DeviceSettings object before the
    // first row paints; tests set their own. While none is set, rows scroll as with the default
    // value 0.
    static void UseDeviceSettings(const DeviceSettings* settings);

    MarqueeText label;                        // the item's name
    COLORREF textColors[CONTROL_STATE_COUNT]; // name colour by state
    HBITMAP icons[CONTROL_STATE_COUNT];       // icon by state, borrowed from the owner
    HFONT font;                               // the name's font, the row's own

private:
    void CreateLabel();
    BOOL ScrollsName() const;

    static const DeviceSettings* deviceSettings;
};

#pragma once

#include "rgb.h"

namespace skin::style {

// Plain state colours of list rows; each row icon's field is the same colour, so it blends into the bar.
inline constexpr Rgb row_normal = Rgb::from_hex(0x4E86CA);
inline constexpr Rgb row_disabled = Rgb::from_hex(0x7C7C7C);
inline constexpr Rgb row_pressed = Rgb::from_hex(0xF3CB12);
inline constexpr Rgb row_selected = Rgb::from_hex(0xF39626);

// Text colours the list draws on the rows; row icon glyphs use the same ones.
inline constexpr Rgb text_normal = Rgb::from_hex(0xFFEDDE);
inline constexpr Rgb text_disabled = Rgb::from_hex(0xA7A7A7);
inline constexpr Rgb text_dark = Rgb::from_hex(0x000000);

// Under the rows in 159; the rows' own corners are painted in it, since rows are drawn opaque.
inline constexpr Rgb list_panel = Rgb::from_hex(0xC7DBF0);
// Behind the media buttons in 501: their matte.
inline constexpr Rgb button_tray = Rgb::from_hex(0x0D1218);
// Behind the page buttons in 159: their matte.
inline constexpr Rgb page_gutter = Rgb::from_hex(0x23272E);

inline constexpr Rgb notice_frame{252, 164, 0};
inline constexpr Rgb accent_orange = Rgb::from_hex(0xF39626);
inline constexpr Rgb accent_blue = Rgb::from_hex(0x4E86CA);
inline constexpr Rgb gold = Rgb::from_hex(0xD4AF5A);

}  // namespace skin::style

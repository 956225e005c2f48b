#pragma once

// Where the programs draw the pictures; the pictures are designed around these places.
namespace skin::layout {

inline constexpr int screen_width = 800;
inline constexpr int screen_height = 480;
inline constexpr int status_bar_height = 72;

// The media buttons form one column of touching tiles.
inline constexpr int media_button_x = 67;
inline constexpr int media_button_top = 95;
inline constexpr int media_button_width = 76;
inline constexpr int media_button_height = 80;
inline constexpr int media_button_count = 4;

// The file list child window, and areas in its own coordinates (those of 159).
inline constexpr int list_x = 148;
inline constexpr int list_y = 72;
inline constexpr int list_width = 586;
inline constexpr int list_height = 378;
inline constexpr int rows_left = 12;
inline constexpr int rows_top = 12;
inline constexpr int rows_right = 341;
inline constexpr int rows_bottom = 366;
inline constexpr int row_width = 329;
inline constexpr int row_height = 48;
// The main window's opening for the player's view, seen through the list.
inline constexpr int opening_left = 341;
inline constexpr int opening_top = 9;
inline constexpr int opening_right = 578;
inline constexpr int opening_bottom = 204;
inline constexpr int page_button_x = 346;
inline constexpr int page_up_y = 185;
inline constexpr int page_down_y = 277;
inline constexpr int page_button_width = 50;
inline constexpr int page_button_height = 88;

// A row's icon and name areas, in row coordinates.
inline constexpr int row_band_top = 10;
inline constexpr int row_band_bottom = 38;
inline constexpr int icon_x = 5;
inline constexpr int icon_width = 24;
inline constexpr int icon_height = 28;

inline constexpr int notice_width = 570;
inline constexpr int notice_height = 283;

}  // namespace skin::layout

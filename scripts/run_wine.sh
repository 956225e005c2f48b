#!/usr/bin/env bash
# Runs Corvina of the Windows build (scripts/build_windows.sh) under Wine on a virtual X screen of
# the head unit's size, in a Wine prefix laid out as the head unit's file system: C:\Programs with
# Corvina.exe and Halvane.DLL, C:\USBDisk a copy of the demo disk (or of DIR), C:\Temp, and the post
# tool in C:\Tools. It stays in the foreground until Corvina ends or Ctrl-C, then ends Wine and the
# X server. No MCU and no siblings are there: see docs/architecture.md.
# Usage: scripts/run_wine.sh [--disk DIR | --no-disk] [--display :N] [--prefix DIR]
#   the prefix is kept (default /tmp/corvina-wine-UID), so that a second run skips wineboot
set -euo pipefail
cd "$(dirname "$0")/.."

disk=headunit/demo_media/disk
display=:94
prefix="${TMPDIR:-/tmp}/corvina-wine-$(id -u)"
while [ $# -gt 0 ]; do
    case "$1" in
        --disk) disk="$2"; shift 2 ;;
        --no-disk) disk=""; shift ;;
        --display) display="$2"; shift 2 ;;
        --prefix) prefix="$2"; shift 2 ;;
        *) echo "usage: $0 [--disk DIR | --no-disk] [--display :N] [--prefix DIR]" >&2; exit 2 ;;
    esac
done
for tool in wine wineboot wineserver Xvfb; do
    command -v "$tool" >/dev/null || { echo "run_wine: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
corvina=build-windows/corvina/Corvina.exe
skin=build-windows/corvina/resources/Halvane.DLL
post=build-windows/tests/wine/post/post.exe
for file in "$corvina" "$skin" "$post"; do
    [ -f "$file" ] || { echo "run_wine: no $file (scripts/build_windows.sh)" >&2; exit 1; }
done

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win64
if [ ! -f "$prefix/system.reg" ]; then
    echo "run_wine: making the Wine prefix $prefix (about 15 s)"
    env -u DISPLAY wineboot -i >/dev/null 2>&1
    wineserver -w
    # Every program of the prefix on one virtual desktop of the screen's size, so that Corvina's
    # full-screen window is the whole screen and the post tool finds Corvina's windows (a program
    # sees the windows of its own desktop only).
    printf '\n[Software\\\\Wine\\\\Explorer]\n"Desktop"="HeadUnit"\n' >>"$prefix/user.reg"
    printf '\n[Software\\\\Wine\\\\Explorer\\\\Desktops]\n"HeadUnit"="800x480"\n' >>"$prefix/user.reg"
fi
c="$prefix/drive_c"
rm -rf "$c/Programs" "$c/USBDisk" "$c/Tools" "$c/Windows/PlayList.lst"
mkdir -p "$c/Programs" "$c/Temp" "$c/Tools"
cp "$corvina" "$skin" "$c/Programs/"
cp "$post" "$c/Tools/"
[ -z "$disk" ] || cp -r "$disk" "$c/USBDisk"

Xvfb "$display" -screen 0 800x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

cat <<HELP
run_wine: Corvina on display $display (Wine prefix $prefix). From another shell:
  look:  xwd -root -display $display -silent | convert xwd:- screen.png
  tap:   DISPLAY=$display xdotool mousemove 105 215 click 1
  key:   DISPLAY=$display WINEPREFIX=$prefix wine 'C:\\Tools\\post.exe' CORVINA WM_MCU_GET_MODE 32 9
  post:  DISPLAY=$display WINEPREFIX=$prefix wine 'C:\\Tools\\post.exe' CORVINA WM_USB_READ_ERROR
  log:   Corvina's debug lines (OutputDebugString): run this script with WINEDEBUG_CORVINA=warn+seh
HELP
# In the background, so that Ctrl-C reaches the trap at once.
cd "$c"
DISPLAY="$display" WINEDEBUG="${WINEDEBUG_CORVINA:--all}" wine 'C:\Programs\Corvina.exe' &
wait $!

#!/usr/bin/env bash
# Builds the project and runs the main job: the simulated head unit with its demo disk, in a
# window when there is a display, else headless. Arguments go to "headunit serve" (see
# build/headunit/headunit --help), e.g. scripts/run.sh --disk ~/Music.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

headunit=build/headunit/headunit
mode=()
if [ -z "${DISPLAY:-}" ]; then
    mode=(--headless)
    echo "No display here: the head unit runs headless. From another shell, after the export"
    echo "line it prints, look at its screen with: $headunit screenshot screen.png"
fi
# The audio player's stand-in, so that the screen shows a program of the head unit.
launch=()
if [ -x build/headunit/siblings/lumbra ]; then
    launch=(--launch '\Programs\Lumbra.exe small')
fi
echo "Corvina, the media browser, is not built yet (its main window is still to come): the head"
echo "unit runs with the demo disk and the sibling programs' stand-ins, driven by the mouse and"
echo "keys of its window or by $headunit (tap, key, mcu, usb, screenshot, windows; --help)."
echo "Stop it with Ctrl-C or by closing its window."
exec "$headunit" serve "${mode[@]}" "${launch[@]}" "$@"

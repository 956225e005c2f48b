#!/usr/bin/env bash
# Builds the project and runs the main job: Corvina on the simulated head unit with its demo disk,
# in a window when there is a display, else headless. Arguments go to "headunit serve" (see
# build/headunit/headunit --help), e.g. scripts/run.sh --disk ~/Music, or a FAT image as the USB
# stick: scripts/run.sh --disk-image stick.img (headunit/demo_media/make_demo_media.sh --image
# stick.img makes one of the demo disk).
set -euo pipefail

# A folder or an image named relative to where the command was given, before the move below.
arguments=()
while [ $# -gt 0 ]; do
    arguments+=("$1")
    case "$1" in
        --disk | --disk-image | --root | --runtime)
            [ $# -ge 2 ] && { arguments+=("$(realpath -m "$2")"); shift; } ;;
    esac
    shift
done
set -- ${arguments[@]+"${arguments[@]}"}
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
# Corvina in front of the demo disk; it starts the sibling programs' stand-ins itself.
launch=(--launch '\Programs\Corvina.exe')
echo "Corvina runs in front of the USB disk (the demo disk unless another is named): drive it with"
echo "the mouse and keys of the head unit's window or with $headunit (tap, key, mcu, usb,"
echo "screenshot, windows, post, power-cycle; --help)."
echo "Stop it with Ctrl-C or by closing its window."
exec "$headunit" serve "${mode[@]}" "${launch[@]}" "$@"

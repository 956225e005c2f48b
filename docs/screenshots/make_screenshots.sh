#!/usr/bin/env bash
# Makes the user guide's screenshots from the running programs: a headless head unit with Corvina,
# driven with the headunit command as a person would drive it, and the composed screen saved with
# `headunit screenshot`. With ffmpeg at hand (scripts/setup.sh bench) each picture is reduced to a
# palette of 256 colours, so that the committed files stay small.
# Usage: docs/screenshots/make_screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
headunit="$build/headunit/headunit"
[ -x "$headunit" ] || { echo "make_screenshots: build $headunit first" >&2; exit 2; }
out=docs/screenshots

work="$(mktemp -d)"
server=""
stop() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=""
    fi
}
trap 'stop; rm -rf "$work"' EXIT
export HEADUNIT_RUNTIME="$work/runtime"
mkdir -m 700 "$HEADUNIT_RUNTIME"

# Waits (at most 30 s) until a command's output holds a text.
wait_for() { # text, command...
    local text="$1"
    shift
    for _ in $(seq 300); do
        if "$@" 2>/dev/null | grep -qF -- "$text"; then
            return 0
        fi
        sleep 0.1
    done
    echo "make_screenshots: no \"$text\" from $*" >&2
    return 1
}

# Starts a head unit with Corvina; the arguments go to serve.
serve() {
    rm -rf "$work/root"
    HEADUNIT_PLAY_MS=3600000 "$headunit" serve --headless --root "$work/root" \
        --launch '\Programs\Corvina.exe' "$@" >"$work/serve.out" 2>&1 &
    server=$!
    wait_for "CORVINA" "$headunit" windows
    # Corvina probes the disk before it paints (8 s without one): until the screen is not black.
    for _ in $(seq 150); do
        "$headunit" screenshot "$work/try.png" >/dev/null
        [ "$(stat -c %s "$work/try.png")" -gt 8000 ] && break
        sleep 0.2
    done
    sleep 1
}

shot() { # name [tries]: with tries, the fullest of that many screens half a second apart, so
    # that a blinking text is caught while it shows
    local tries="${2:-1}" best=0
    for i in $(seq "$tries"); do
        "$headunit" screenshot "$work/try.png" >/dev/null
        local size
        size=$(stat -c %s "$work/try.png")
        if [ "$size" -gt "$best" ]; then
            best=$size
            cp "$work/try.png" "$work/$1.png"
        fi
        [ "$i" -lt "$tries" ] && sleep 0.5
    done
    if command -v ffmpeg >/dev/null; then
        ffmpeg -hide_banner -loglevel error -y -i "$work/$1.png" \
            -vf "split[a][b];[a]palettegen=max_colors=256:stats_mode=full[p];[b][p]paletteuse=dither=none" \
            "$out/$1.png"
    else
        cp "$work/$1.png" "$out/$1.png"
    fi
    echo "wrote $out/$1.png"
}

tap() {
    "$headunit" tap "$1" "$2" >/dev/null
    sleep 1.5 # a folder opens and Corvina's busy period ends
}

# 1. The start without a USB disk: the media buttons disabled, "No USB Device" in the status area.
serve --no-disk
shot start-without-disk 4
stop

# 2. Browsing audio with the player behind: Music, Road Trip, its third track playing.
serve --demo-disk
tap 105 215
wait_for "LUMBRA" "$headunit" windows
tap 320 159
tap 320 261
tap 320 261
sleep 2 # Veltrix's tags and cover reach the player's view
shot browsing-audio

# 3. The restart notice after a USB read error.
"$headunit" post CORVINA WM_USB_READ_ERROR >/dev/null
wait_for "MSGBOX" "$headunit" windows
sleep 0.5
shot restart-notice
stop

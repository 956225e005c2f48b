#!/usr/bin/env bash
# Builds the programs for desktop Windows with MinGW-w64: Corvina.exe, Veltrix.exe and Halvane.DLL
# (and the Wine tests' resource probe) in build-windows/ (the windows preset), and the same code
# for i686, the head unit's 32 bits, in build-windows-i686/. The skin's pictures and the window
# shape are made by the Linux build's tools in build/, which is configured if need be and built
# only as far as they go. Says so and exits 0 when MinGW-w64 is missing.
# Usage: scripts/build_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for compiler in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
    if ! command -v "$compiler" >/dev/null; then
        echo "build_windows: $compiler is missing (scripts/setup.sh installs it): no Windows build"
        exit 0
    fi
done

[ -f build/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build build --target rescomp corvina_resources
for preset in windows windows-i686; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

#!/usr/bin/env bash
# The Windows build and the Wine comparison: builds the windows presets (scripts/build_windows.sh)
# and runs the tests of the wine label, which run Veltrix, the resource probe and Corvina under
# Wine and compare what they write and show with the Linux build. Says so and exits 0 when MinGW-w64 or Wine is
# missing, with the reason.
# Usage: scripts/test_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
scripts/build_windows.sh
if [ ! -f build-windows/veltrix/Veltrix.exe ]; then
    echo "test_windows: no Windows build: the Wine comparison is skipped"
    exit 0
fi
echo "test_windows: the Windows builds took $((SECONDS - start)) s"
if ! command -v wine >/dev/null || ! command -v wineboot >/dev/null; then
    echo "test_windows: wine is missing (scripts/setup.sh installs it): the Wine comparison is skipped"
    exit 0
fi
start=$SECONDS
cmake --build build --target wine_tests corvina_wine_tests veltrix resource_probe corvina corvina_halvane_dll
ctest --test-dir build -L wine --output-on-failure
echo "test_windows: the Wine comparison took $((SECONDS - start)) s"

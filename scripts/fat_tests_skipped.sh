#!/usr/bin/env bash
# Says whether the last test run of a build folder skipped the tests that need FAT images (where
# this machine cannot mount one through FUSE), how many and why; silent when they ran.
# Usage: scripts/fat_tests_skipped.sh [BUILD_DIR]   (build by default)
set -euo pipefail
cd "$(dirname "$0")/.."

log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
# The words every skipped FAT test starts its reason with (tests/support/fat_image.h).
prefix="FAT image tests skipped: "
count=$(grep -c "^$prefix" "$log" || true)
[ "$count" -gt 0 ] || exit 0
reason=$(grep -m1 "^$prefix" "$log" | sed "s/^$prefix//")
echo "$count FAT image tests were skipped in ${1:-build}: $reason"

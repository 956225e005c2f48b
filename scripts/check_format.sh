#!/usr/bin/env bash
# Checks that every tracked C++ source follows .clang-format (tools/skin has its own, beside it).
# Usage: scripts/check_format.sh [--fix]   (--fix formats the files in place instead)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/check_format.$$; then
    grep -oE '^[^:]+:[0-9]+:[0-9]+: error' /tmp/check_format.$$ | cut -d: -f1 | sort -u |
        sed 's/^/not formatted: /' >&2
    rm -f /tmp/check_format.$$
    echo "check_format: run scripts/check_format.sh --fix" >&2
    exit 1
fi
rm -f /tmp/check_format.$$
echo "check_format: ${#sources[@]} files follow the style"

#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone checks and a ceiling on function length) over every
# tracked .cpp file that the default build compiles; any finding fails the run.
# Usage: scripts/tidy.sh [REGEX]   (only the files whose path matches REGEX)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
cmake --preset default >/dev/null
# Generated sources (resources, regions) must exist for the files that include them.
cmake --build --preset default -j "$(nproc)" >/dev/null

mapfile -t files < <(git ls-files '*.cpp' | grep -E "${1:-.}" | sed "s|^|$PWD/|")
[ ${#files[@]} -gt 0 ] || { echo "tidy: no file matches" >&2; exit 2; }
# run-clang-tidy takes regular expressions: anchor each path so that it names only itself.
patterns=()
for file in "${files[@]}"; do
    patterns+=("^$(printf '%s' "$file" | sed 's/[.[\*^$+?(){}|]/\\&/g')\$")
done
run-clang-tidy -quiet -p build -j "$(nproc)" "${patterns[@]}"
echo "tidy: ${#files[@]} files clean"

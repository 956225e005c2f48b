#!/usr/bin/env bash
# Program code (corvina/, veltrix/, shared/) is written for the head unit: besides its own headers it
# includes <windows.h> and a few headers of the C and C++ runtime, never a header of the host system
# (POSIX, Linux) or of another library. The include path already keeps the project's other headers
# out (see headunit_program_api); this catches the system headers that every compiler can find.
# Usage: scripts/check_program_includes.sh [SOURCE_DIR]   exit 1 and the offending lines if any
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed='windows\.h|new|stdlib\.h|string\.h|stdio\.h|wchar\.h|stdarg\.h|stddef\.h|stdint\.h|limits\.h'
offending=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' corvina veltrix shared \
                --include='*.cpp' --include='*.h' |
            grep -vE "#[[:space:]]*include[[:space:]]*<($allowed)>" || true)
if [ -n "$offending" ]; then
    echo "Program code includes headers outside the head unit's API and its C runtime:" >&2
    echo "$offending" >&2
    exit 1
fi

#!/usr/bin/env bash
# Fails, naming them, when a process of this checkout's builds is still running: after the test
# suites nothing they started may be left (a program ends with its head unit, and every test ends
# what it starts). A process counts as the build's when its program or its command line lies in
# build/, build-asan/, build-fuzz/ or build-windows/ (programs run under Wine) of this checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

left=()
for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$pid" = "$$" ] && continue
    program=$(readlink "$proc/exe" 2>/dev/null) || program=""
    command=$( (tr '\0' ' ' < "$proc/cmdline") 2>/dev/null) || continue
    case "$program $command" in
        *"$top/build/"* | *"$top/build-asan/"* | *"$top/build-fuzz/"* | *"$top/build-windows/"*)
            left+=("$pid: $command") ;;
    esac
done

if [ ${#left[@]} -gt 0 ]; then
    echo "check_leftover_processes: still running after the tests:" >&2
    printf '  %s\n' "${left[@]}" >&2
    exit 1
fi
echo "check_leftover_processes: nothing of the build is left running"

#!/usr/bin/env bash
# Builds the project and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

echo "Built so far:"
echo "  platform layer (files, time, threads, processes, devices) and the profile-file library."
echo "The simulated head unit with Corvina comes with later work; run scripts/test.sh for the tests."

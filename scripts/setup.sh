#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/setup.sh [build|bench]   (build is the default: everything to build and test)
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libjpeg-dev libcairo2-dev libsdl2-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    xvfb xauth libx11-dev xdotool x11-apps imagemagick
    valgrind
    fuse3 fusefat dosfstools mtools
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
)
bench_packages=(hyperfine ffmpeg python3-mutagen time strace)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    bench) wanted=("${build_packages[@]}" "${bench_packages[@]}") ;;
    *) echo "usage: $0 [build|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs what is missing, builds, then starts the designer (run) or runs every test (test).
# Works on a fresh Debian 12 machine as root, or as a user with sudo.
set -euo pipefail

cd "$(dirname "$0")/.."
what=${1:-}
case "$what" in
    run | test) ;;
    *)
        echo "usage: scripts/dev.sh run|test" >&2
        exit 1
        ;;
esac

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3 fonts-liberation2 fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel

if [ "$what" = run ]; then
    exec ./build/bin/orlo
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel 2

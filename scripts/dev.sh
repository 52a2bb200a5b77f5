#!/usr/bin/env bash
# Installs what is missing, builds, then starts the designer (run) or runs every test (test);
# or builds the Debian package (package) and installs it (install).
# Works on a fresh Debian 12 machine as root, or as a user with sudo.
set -euo pipefail

cd "$(dirname "$0")/.."
what=${1:-}
case "$what" in
    run | test | package | install) ;;
    *)
        echo "usage: scripts/dev.sh run|test|package|install" >&2
        exit 1
        ;;
esac

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3 fonts-liberation2 fonts-dejavu-core
    dpkg-dev desktop-file-utils shared-mime-info lintian man-db groff-base file poppler-utils)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$what" = package ] || [ "$what" = install ]; then
    # A release build of its own, with Debian's hardening flags, packaged by CPack.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" \
        cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    cmake --build build-deb --parallel
    (cd build-deb && cpack -G DEB)
    deb=$(ls -t build-deb/orlo_*.deb | head -n 1)
    echo "Built $deb"
    if [ "$what" = install ]; then
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "./$deb"
    fi
    exit 0
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel

if [ "$what" = run ]; then
    exec ./build/bin/orlo
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel 2

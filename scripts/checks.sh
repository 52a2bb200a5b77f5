#!/usr/bin/env bash
# Checks beyond the GCC build and its tests (scripts/dev.sh test), each in a build folder of its own:
#   scripts/checks.sh sanitize              Clang build of everything with AddressSanitizer and
#                                           UndefinedBehaviorSanitizer, then every test under them
#   scripts/checks.sh fuzz SECONDS [TARGET…] each fuzz target (or the ones named) for SECONDS,
#                                           starting from its seed corpus in fuzz/corpus/
# Works on a fresh Debian 12 machine as root, or as a user with sudo.
set -euo pipefail

cd "$(dirname "$0")/.."
what=${1:-}
case "$what" in
    sanitize | fuzz) ;;
    *)
        echo "usage: scripts/checks.sh sanitize | fuzz SECONDS [TARGET...]" >&2
        exit 1
        ;;
esac

# Debian's clang, and its runtime libraries for the sanitizers and libFuzzer.
packages=(clang libclang-rt-14-dev)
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

jobs=$(nproc)
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's and fontconfig's caches live as long as the process: leaks are not what these runs look for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0

if [ "$what" = sanitize ]; then
    CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_C_FLAGS="-O1 -g $sanitizers" -DCMAKE_CXX_FLAGS="-O1 -g $sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
    cmake --build build-asan --parallel "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 900
    exit 0
fi

seconds=${2:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/checks.sh fuzz SECONDS [TARGET...]" >&2
    exit 1
fi
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_rptreader fuzz_editword fuzz_csvreader fuzz_fieldlist fuzz_startup fuzz_runtime)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DKV_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="-O1 -g -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-fuzz --parallel "$jobs" --target "${targets[@]}"
for t in "${targets[@]}"; do
    # New inputs found go to a scratch folder; the seeds in the repository stay as they are.
    work="build-fuzz/corpus/$t"
    mkdir -p "$work"
    # libFuzzer reports every new input it finds: that goes to a log, and only its outcome is shown.
    log="build-fuzz/logs/$t.log"
    mkdir -p build-fuzz/logs
    if (cd build-fuzz && QT_QPA_PLATFORM=offscreen "./fuzz/$t" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2560 -print_final_stats=1 "corpus/$t" "../fuzz/corpus/$t") >"$log" 2>&1; then
        echo "$t: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
    else
        echo "$t: FAILED (log: $log)" >&2
        tail -n 60 "$log" >&2
        exit 1
    fi
done

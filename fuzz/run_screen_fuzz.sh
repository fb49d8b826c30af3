#!/usr/bin/env bash
# Builds the screen's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-screen-fuzz/ and runs it.
#   fuzz/run_screen_fuzz.sh [SECONDS]      (default 600)
# New inputs go to build-screen-fuzz/corpus (seeded from fuzz/corpus/screen);
# a failing input is written to build-screen-fuzz/artifacts/. Keep such an
# input in fuzz/regressions/screen/: tst_screen_fuzz_inputs replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
dir=$root/build-screen-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=address,undefined -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_screen
mkdir -p "$dir/corpus" "$dir/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
"$dir/bin/fuzz_screen" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$root/fuzz/corpus/screen"

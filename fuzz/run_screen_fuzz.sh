#!/usr/bin/env bash
# Builds the terminal model's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-screen-fuzz/ and runs it alone.
#   fuzz/run_screen_fuzz.sh [SECONDS]      (default 600)
# New inputs go to build-screen-fuzz/corpus/screen (seeded from
# fuzz/corpus/screen); a failing input is written to
# build-screen-fuzz/artifacts/. Keep such an input in fuzz/regressions/screen/:
# tst_screen_fuzz_inputs replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VELMORA_FUZZ_TREE=${VELMORA_FUZZ_TREE:-$root/build-screen-fuzz}
exec "$root/fuzz/run_all.sh" "${1:-600}" screen

#!/usr/bin/env bash
# Builds every libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all at once for the given time.
#   fuzz/run_all.sh [SECONDS [TARGET...]]     (default 60 s, every target)
#   fuzz/run_all.sh build [TARGET...]          only builds them
# The tree is $VELMORA_FUZZ_TREE (default build-fuzz/). New inputs go to
# TREE/corpus/TARGET (seeded from fuzz/corpus/TARGET and fuzz/regressions/TARGET,
# which every run replays first), each target's output to TREE/TARGET.log, a
# failing input to TREE/artifacts/TARGET-*. Keep such an input in
# fuzz/regressions/TARGET/: the replay tests run it too (screen_diff has none,
# libvterm being linked into its fuzz target alone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(screen screen_diff options escapes script menu keys)
dir=${VELMORA_FUZZ_TREE:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=address,undefined -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
[ "$seconds" != build ] || exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$dir/artifacts"

# The longest input of each target; the screen's as run_screen_fuzz.sh has it.
max_len() {
    case $1 in
    screen | screen_diff | options) echo 4096 ;;
    *) echo 2048 ;;
    esac
}

pids=()
for t in "${targets[@]}"; do
    mkdir -p "$dir/corpus/$t"
    seeds=("$root/fuzz/corpus/$t")
    [ ! -d "$root/fuzz/regressions/$t" ] || seeds+=("$root/fuzz/regressions/$t")
    "$dir/bin/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" \
        "$dir/corpus/$t" "${seeds[@]}" </dev/null >"$dir/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        status=ok
    else
        status=FAILED
        failed=1
    fi
    # The last status line: executions, coverage and speed reached.
    line=$(grep -E '^#[0-9]+' "$dir/$t.log" | tail -n 1 || true)
    echo "fuzz_$t: $status  $line"
    [ $status = ok ] || tail -n 40 "$dir/$t.log"
done
exit $failed

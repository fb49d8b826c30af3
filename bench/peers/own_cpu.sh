#!/usr/bin/env bash
# own_cpu.sh: the CPU time velmora itself spends on a workload, without its
# child's, beside the wall time; builds side by side, runs interleaved.
#
# usage: bench/peers/own_cpu.sh [-n RUNS] [-w LIST] [-o DIR] VELMORA...
#   -n RUNS   runs of every build on every workload (default 6)
#   -w LIST   workloads, blank-separated (default: dense seq region)
#   -o DIR    the work directory of run.sh, for its workloads (default /tmp/velmora-peers)
#   PIN       environment: cores everything runs on (taskset -c PIN)
#
# The child is "/usr/bin/time cat FILE": its own user and system time are
# taken from the whole run's (velmora and its children). Milliseconds,
# median (lowest-highest), under an Xvfb of its own. The workloads are made
# by run.sh (workloads.pl) in DIR/w.
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=6
workloads=(dense seq region)
dir=/tmp/velmora-peers
while getopts "n:w:o:h" option; do
    case $option in
        n) runs=$OPTARG ;;
        w) read -r -a workloads <<< "$OPTARG" ;;
        o) dir=$OPTARG ;;
        *) sed -n '2,/^set -u/{/^set -u/d;s/^# \{0,1\}//;p}' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '2,/^set -u/{/^set -u/d;s/^# \{0,1\}//;p}' "$0"; exit 2; }
[ -x /usr/bin/time ] || { apt-get update && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends time; } > /dev/null 2>&1 ||
    { echo "own_cpu.sh: /usr/bin/time is missing (Debian's package time)" >&2; exit 1; }
[ -s "$dir/w/seq.txt" ] || perl "$here/workloads.pl" "$dir/w" || exit 1
pin=
[ -n "${PIN:-}" ] && pin="taskset -c $PIN"
raw=$(mktemp -d)
display=80
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -noreset > "$raw/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$raw"' EXIT
export DISPLAY=:$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.2; done

declare -A cpu wall
for _ in $(seq "$runs"); do
    for w in "${workloads[@]}"; do
        for b in "$@"; do
            begin=$(date +%s%N)
            /usr/bin/time -o "$raw/whole" -f "%U %S" $pin "$b" -geometry 720x416 --hold=0 --log=0 \
                --trace-screen=0 --face-size=10 -e /usr/bin/time -o "$raw/child" -f "%U %S" \
                cat "$dir/w/$w.txt" > /dev/null 2>&1
            end=$(date +%s%N)
            read -r wu ws < <(tail -n 1 "$raw/whole")
            read -r cu cs < <(tail -n 1 "$raw/child")
            cpu[$b.$w]+="$(awk -v a="$wu" -v b="$ws" -v c="$cu" -v d="$cs" 'BEGIN { print (a + b - c - d) * 1000 }') "
            wall[$b.$w]+="$(((end - begin) / 1000000)) "
        done
    done
done
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ a[NR] = $1 } END { printf "%s (%s-%s)", a[int((NR + 1) / 2)], a[1], a[NR] }'; }
echo "| build | workload | own CPU, ms | wall, ms |"
echo "|---|---|---|---|"
for w in "${workloads[@]}"; do
    for b in "$@"; do
        echo "| $b | $w | $(median <<< "${cpu[$b.$w]}") | $(median <<< "${wall[$b.$w]}") |"
    done
done

#!/usr/bin/env bash
# run.sh: velmora against other X11 terminals, side by side under one Xvfb.
#
# usage: bench/peers/run.sh [-r RUNS] [-o DIR] [-l SECONDS] [-n] [TERMINAL...]
#   TERMINALs: drain velmora xterm st urxvt alacritty (the default list)
#   -r RUNS     timed runs per cell, after one warm-up (default 3); a cell whose
#               first run took more than 30 s gets at most 3 and no warm-up
#   -o DIR      work directory: workloads, raw results (default /tmp/velmora-peers)
#   -l SECONDS  a run still going after this is killed and reported (default 180)
#   -n          throughput only: no start-up, memory and scrollback figures
#   -w LIST     workloads, blank-separated (default: all eight, workloads.pl)
#   VELMORA     environment: the program to measure (default: the install
#               tree build-speed-install/ beside this repository's sources)
#   KEY_BENCH   environment: bench_key_to_child of the same build; when set,
#               the time from a key press to its byte at the child is reported
#
# For every terminal and workload (workloads.pl) the figure is the wall time
# of "TERMINAL -e cat FILE" from start to exit, 80x24 cells, DejaVu Sans Mono
# at about 14 px; MB/s is the file's size over it. "drain" (drain.c) reads the
# same output from a bare pseudo-terminal: the ceiling. Also measured: start-up
# ("-e true"), the peak RSS of the dense run, and the memory run: a
# 100000-line cat with 100000 lines of scrollback, the terminal kept open; its
# peak RSS once the output has been shown, then again after paging back
# through all of it with the terminal's own page-up key (xdotool through
# XTEST, one press per page, until the oldest line shows; a screenshot of the
# end in DIR/raw). Missing peers are installed with apt-get (as root).
# Markdown on stdout; raw data in DIR/raw.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
runs=3
workloads=()
dir=/tmp/velmora-peers
limit=180
extras=1
while getopts "r:o:l:w:nh" option; do
    case $option in
        r) runs=$OPTARG ;;
        o) dir=$OPTARG ;;
        l) limit=$OPTARG ;;
        n) extras=0 ;;
        w) read -r -a workloads <<< "$OPTARG" ;;
        *) sed -n '2,/^set -u/{/^set -u/d;s/^# \{0,1\}//;p}' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
terminals=("$@")
[ ${#terminals[@]} -gt 0 ] || terminals=(drain velmora xterm st urxvt alacritty)
velmora=${VELMORA:-$repo/build-speed-install/bin/velmora}
[ ${#workloads[@]} -gt 0 ] || workloads=(dense seq color utf8 region refresh sgr256 wide)
sbLines=100000
font="DejaVu Sans Mono"
raw=$dir/raw
mkdir -p "$dir/w" "$raw" || exit 1
say() { echo "[peers] $*" >&2; }

# Command lines; @CMD@ is the child command, @SB@ the scrollback option.
# velmora's cells at --face-size=10 are 9x15 pixels (the peers' 14 px font
# gives about 8x17); 80x24 cells are 720x360 plus the title strip (26) and
# the soft-key bar (30).
declare -A line scrollback package
line[drain]="$dir/drain @CMD@"
line[velmora]="$velmora -geometry 720x416 --hold=0 --log=0 --trace-screen=0 --face-size=10 @SB@ -e @CMD@"
line[xterm]="xterm @SB@ -geometry 80x24 -fa '$font:pixelsize=14' -e @CMD@"
line[st]="st -g 80x24 -f '$font:pixelsize=14' -e @CMD@"
line[urxvt]="urxvt @SB@ +sb -geometry 80x24 -fn 'xft:$font:pixelsize=14' -e @CMD@"
line[alacritty]="alacritty --config-file $dir/empty.yml @SB@ -o window.dimensions.columns=80 -o window.dimensions.lines=24 -o 'font.normal.family=\"$font\"' -o font.size=10.5 -e @CMD@"
scrollback=([velmora]="--max-screen-log-size=$((sbLines + 1))" [xterm]="-sl $sbLines" [urxvt]="-sl $sbLines"
    [alacritty]="-o scrolling.history=$sbLines" [st]="")
# velmora's bound counts the screen's rows too and, once reached, drops the
# older half of the log: with 100001 it holds about 50000 of the 100000 lines
# at the end. Its memory run is made again with a bound that keeps them all.
fullBound="--max-screen-log-size=$((2 * sbLines))"
# The key that scrolls back a page; velmora's is bound here, so the figure
# does not depend on the shipped configuration. st has no scrollback.
declare -A pageKey=([velmora]=Prior [xterm]=shift+Prior [urxvt]=shift+Prior [alacritty]=shift+Prior)
pageBinding="--set-key.keycode-0x1016='(scroll-page -1)'"

package=([xterm]=xterm [st]=stterm [urxvt]=rxvt-unicode [alacritty]=alacritty)
declare -A binary=([st]=st [xterm]=xterm [urxvt]=urxvt [alacritty]=alacritty)
: > "$dir/empty.yml"

# Tools and peers.
wanted=()
for tool in Xvfb:xvfb xdpyinfo:x11-utils xdotool:xdotool import:imagemagick hyperfine:hyperfine cc:gcc perl:perl \
    /usr/bin/time:time; do
    command -v "${tool%%:*}" > /dev/null 2>&1 || wanted+=("${tool#*:}")
done
fc-list 2>/dev/null | grep -q "$font" || wanted+=(fonts-dejavu-core fontconfig)
for t in "${terminals[@]}"; do
    [ -n "${binary[$t]:-}" ] && ! command -v "${binary[$t]}" > /dev/null && wanted+=("${package[$t]}")
    [ "$t" = alacritty ] && [ ! -e /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so ] && wanted+=(libgl1-mesa-dri libegl1 libgl1)
done
if [ ${#wanted[@]} -gt 0 ]; then
    say "installing ${wanted[*]}"
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${wanted[@]}"; } \
        > "$raw/apt.log" 2>&1 ||
        say "apt-get failed, see $raw/apt.log"
fi
cc -O2 -o "$dir/drain" "$here/drain.c" -lutil || exit 1
[ -s "$dir/w/wide.txt" ] && [ -s "$dir/w/scroll100k.txt" ] || perl "$here/workloads.pl" "$dir/w" || exit 1
# The memory run's child: the file, then a marker, then it waits to be killed.
printf '#!/bin/sh\ncat "$1"\n: > "$2"\nexec sleep 100000\n' > "$dir/cat-and-wait"
chmod +x "$dir/cat-and-wait"

# A display of our own, ended by its pid.
display=70
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -noreset > "$raw/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
trap 'exit 130' INT TERM
export DISPLAY=:$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.2; done
unset WAYLAND_DISPLAY
export WINIT_UNIX_BACKEND=x11

command_for() { # TERMINAL CHILD-COMMAND SCROLLBACK-OPTION
    local s=${line[$1]}
    s=${s//@SB@/$3}
    s=${s//  / }
    printf '%s' "${s//@CMD@/$2}"
}
# One run under /usr/bin/time: sets took (s) and peak (KB). Some terminals
# exit non-zero when the child's end races with their last read, which says
# nothing about speed: only a timeout, or a command not found, fails.
measure_once() { # COMMAND TAG
    /usr/bin/time -f '%x %e %M' -o "$raw/$2.time" timeout -k 5 "$limit" sh -c "$1" > /dev/null 2> "$raw/$2.err"
    read -r code took peak < <(tail -n 1 "$raw/$2.time")
    case $code in 124 | 137 | 127) return 1 ;; esac
}
printf '#!/bin/sh\ntimeout -k 5 %s sh -c "$ONE_RUN" > /dev/null 2>&1\ncase $? in 124 | 137) exit 1 ;; esac\n' \
    "$limit" > "$dir/one-run"
chmod +x "$dir/one-run"
# Timed runs with hyperfine: sets median, low, high (s).
measure_runs() { # COMMAND TAG RUNS WARMUP
    ONE_RUN=$1 hyperfine -N --style basic --runs "$3" --warmup "$4" --export-csv "$raw/$2.csv" \
        "$dir/one-run" > "$raw/$2.log" 2>&1 || return 1
    IFS=, read -r _ _ _ median _ _ low high < <(sed -n 2p "$raw/$2.csv")
}

# CPU time (ticks) a process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null; }
# Waits until a process has used no CPU for a second (at most SECONDS).
wait_idle() { # PID SECONDS
    local before after quiet=0 deadline=$((SECONDS + $2))
    before=$(cpu_ticks "$1")
    while [ $SECONDS -lt $deadline ] && [ $quiet -lt 4 ]; do
        sleep 0.25
        after=$(cpu_ticks "$1")
        [ -n "$after" ] || return 1
        [ "$after" = "$before" ] && quiet=$((quiet + 1)) || quiet=0
        before=$after
    done
    [ $quiet -ge 4 ]
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# The memory run: sets catPeak, and pagedPeak where the terminal pages back (KB).
memory_run() { # TERMINAL SCROLLBACK-OPTION
    local t=$1 marker=$raw/$1.catdone pid window pages options=$2
    catPeak= pagedPeak=
    rm -f "$marker"
    [ "$t" = velmora ] && options+=" $pageBinding"
    sh -c "exec $(command_for "$t" "$dir/cat-and-wait $dir/w/scroll100k.txt $marker" "$options")" \
        > /dev/null 2> "$raw/$t.memory.err" &
    pid=$!
    for _ in $(seq $((limit * 4))); do [ -e "$marker" ] && break; sleep 0.25; done
    if [ -e "$marker" ] && wait_idle "$pid" 60; then
        catPeak=$(peak_kb "$pid")
        window=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n 1)
        if [ -n "${pageKey[$t]:-}" ] && [ -n "$window" ]; then
            # A page is one row less than the screen in each of them; presses
            # beyond the oldest line change nothing.
            pages=$((sbLines / 23 + 100))
            xdotool windowfocus --sync "$window" key --delay 1 --repeat "$pages" "${pageKey[$t]}" \
                > /dev/null 2>&1
            wait_idle "$pid" "$limit" && pagedPeak=$(peak_kb "$pid")
            import -window "$window" "$raw/$t${2//[^0-9]/}.paged.png" > /dev/null 2>&1
        fi
    fi
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    [ -n "$catPeak" ]
}

declare -A timedOut secs lo hi start startLo startHi rss sbRss pagedRss memoryOption problem
memoryRows=()
for t in "${terminals[@]}"; do
    [ -n "${line[$t]:-}" ] || { problem[$t]="no command line for $t"; continue; }
    [ -z "${binary[$t]:-}" ] || command -v "${binary[$t]}" > /dev/null || { problem[$t]="not installed"; continue; }
    for w in "${workloads[@]}"; do
        cmd=$(command_for "$t" "cat $dir/w/$w.txt" "")
        say "$t $w: $cmd"
        if ! measure_once "$cmd" "$t.$w.first"; then
            case $code in 124 | 137) timedOut[$t.$w]=1 ;; esac
            problem[$t]="${problem[$t]:-}$w: first run failed (see $raw/$t.$w.first.err); "
            [ "$t" = drain ] || continue
        fi
        rss[$t.$w]=$peak
        n=$runs warm=1
        if awk -v a="$took" 'BEGIN { exit !(a > 30) }'; then n=$((runs < 3 ? runs : 3)); warm=0; fi
        # A timed run fails only by running out of time.
        if measure_runs "$cmd" "$t.$w" "$n" "$warm"; then
            secs[$t.$w]=$median lo[$t.$w]=$low hi[$t.$w]=$high
        else
            timedOut[$t.$w]=1
        fi
    done
    [ "$extras" = 1 ] || continue
    measure_runs "$(command_for "$t" true "")" "$t.startup" 10 2 &&
        { start[$t]=$median; startLo[$t]=$low; startHi[$t]=$high; }
    [ "$t" = drain ] && continue
    say "$t memory: 100000 lines, then paging back through them"
    rows=("$t")
    memoryOption[$t]=${scrollback[$t]:-}
    [ "$t" = velmora ] && { rows+=("velmora, all kept"); memoryOption["velmora, all kept"]=$fullBound; }
    memoryRows+=("${rows[@]}")
    for row in "${rows[@]}"; do
        if memory_run "$t" "${memoryOption[$row]}"; then
            sbRss[$row]=$catPeak
            pagedRss[$row]=$pagedPeak
        else
            problem[$row]="${problem[$row]:-}memory run failed (see $raw/$t.memory.err); "
        fi
    done
done

# The table.
declare -A size
for w in "${workloads[@]}"; do size[$w]=$(stat -c %s "$dir/w/$w.txt"); done
mbs() { awk -v b="${size[$1]}" -v s="$2" 'BEGIN { printf "%.1f", b / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "Measured $(date -u +%Y-%m-%dT%H:%MZ) on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg);"
echo "MB/s, median of $runs runs (lowest-highest); /peer = to the fastest peer, /drain = to the drain."
echo
head="| terminal |"; rule="|---|"
for w in "${workloads[@]}"; do head+=" $w |"; rule+="---|"; done
echo "$head"; echo "$rule"
for t in "${terminals[@]}"; do
    row="| $t |"
    for w in "${workloads[@]}"; do
        [ -z "${timedOut[$t.$w]:-}" ] || { row+=" timed out (>$limit s) |"; continue; }
        [ -n "${secs[$t.$w]:-}" ] || { row+=" - |"; continue; }
        row+=" $(mbs "$w" "${secs[$t.$w]}") ($(mbs "$w" "${hi[$t.$w]}")-$(mbs "$w" "${lo[$t.$w]}")) |"
    done
    echo "$row"
done
echo
echo "velmora's ratios:"
echo
echo "${head/terminal/ratio}"; echo "$rule"
for kind in peer drain; do
    row="| /$kind |"
    for w in "${workloads[@]}"; do
        best=
        if [ "$kind" = drain ]; then
            best=${secs[drain.$w]:-}
        else
            for t in "${terminals[@]}"; do
                case $t in drain | velmora) continue ;; esac
                s=${secs[$t.$w]:-}
                [ -n "$s" ] && { [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; } && best=$s
            done
        fi
        if [ -n "$best" ] && [ -n "${secs[velmora.$w]:-}" ]; then
            row+=" $(ratio "$best" "${secs[velmora.$w]}") |"
        else
            row+=" - |"
        fi
    done
    echo "$row"
done
if [ "$extras" = 1 ]; then
    echo
    echo "| terminal | start-up \`-e true\`, ms, median of 10 (lowest-highest) | peak RSS, dense run, MB |"
    echo "|---|---|---|"
    for t in "${terminals[@]}"; do
        s=-
        [ -n "${start[$t]:-}" ] && s=$(awk -v a="${start[$t]}" -v b="${startLo[$t]}" -v c="${startHi[$t]}" \
            'BEGIN { printf "%.0f (%.0f-%.0f)", a * 1000, b * 1000, c * 1000 }')
        m=-; [ -n "${rss[$t.dense]:-}" ] && m=$(awk -v k="${rss[$t.dense]}" 'BEGIN { printf "%.1f", k / 1000 }')
        echo "| $t | $s | $m |"
    done
    echo
    echo "| terminal | peak RSS after a 100000-line cat, MB | and after paging back through it, MB | scrollback option |"
    echo "|---|---|---|---|"
    for t in "${memoryRows[@]}"; do
        b=-; [ -n "${sbRss[$t]:-}" ] && b=$(awk -v k="${sbRss[$t]}" 'BEGIN { printf "%.1f", k / 1000 }')
        p=-; [ -n "${pagedRss[$t]:-}" ] && p=$(awk -v k="${pagedRss[$t]}" 'BEGIN { printf "%.1f", k / 1000 }')
        o=${memoryOption[$t]:-}; [ -n "$o" ] || o="none (no scrollback)"
        echo "| $t | $b | $p | $o |"
    done
fi
echo
if [ -n "${KEY_BENCH:-}" ]; then
    say "key press to the child: $KEY_BENCH"
    key=$(QT_QPA_PLATFORM=offscreen "$KEY_BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        2> "$raw/key.err" | awk '/manual_time_median/ { print $2, $3 }')
    echo "From a key press at the window to its byte at the child: ${key:-failed (see $raw/key.err)}" \
        "(median of 5, bench_key_to_child)."
    echo
fi
echo "Command lines (FILE is $dir/w/WORKLOAD.txt):"
echo
for t in "${terminals[@]}"; do [ -n "${line[$t]:-}" ] && echo "- $t: \`$(command_for "$t" "cat FILE" "")\`"; done
for t in "${!problem[@]}"; do echo "- problem, $t: ${problem[$t]}"; done

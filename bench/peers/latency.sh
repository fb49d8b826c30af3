#!/usr/bin/env bash
# latency.sh: from a key press to its character on the screen, velmora against
# other X11 terminals under one Xvfb (key_to_pixels.c does the pressing and
# the looking).
#
# usage: bench/peers/latency.sh [-n PRESSES] [-c CPUS] [-k CASES] [TERMINAL...]
#   TERMINALs: velmora xterm st urxvt alacritty (the default list)
#   -k CASES    the cases to run, among those below (default all of them:
#               "cat bash busy ctrl-c phone")
#   -n PRESSES  presses per case (default 300; Ctrl-C cases get a tenth)
#   -c CPUS     the cores every terminal runs on (taskset; default PIN, as
#               run.sh has it, else 12-14)
#   VELMORA     environment: the program to measure (default: the install
#               tree build-speed-install/ beside this repository's sources)
#   BEFORE      environment: another velmora (an older build), measured as the
#               terminal "before"; name it among the TERMINALs
#
# Cases, in one run, the terminals taking turns case by case:
#   cat    the child is cat: a letter, then BackSpace, each echoed by the
#          pseudo-terminal
#   bash   the child is bash at its prompt (readline echoes)
#   busy   cat again, while a second velmora window runs yes
#   ctrl-c bash runs yes in the same window; from Ctrl-C to the prompt shown
#   phone  velmora (and before) only, with the phone's keys (--desktop-keys=0)
#          and cat: keypad 2 pressed and released (a phone's key acts at its
#          release), until the proposed letter shows
# Figures are microseconds from the press to the first drawing report whose
# image shows the change: median and 99th percentile. Markdown on stdout.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
presses=300
cpus=${PIN:-12-14}
cases="cat bash busy ctrl-c phone"
while getopts "n:c:k:h" option; do
    case $option in
        n) presses=$OPTARG ;;
        c) cpus=$OPTARG ;;
        k) cases=$OPTARG ;;
        *) sed -n '2,/^set -u/{/^set -u/d;s/^# \{0,1\}//;p}' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
terminals=("$@")
[ ${#terminals[@]} -gt 0 ] || terminals=(velmora xterm st urxvt alacritty)
velmora=${VELMORA:-$repo/build-speed-install/bin/velmora}
dir=/tmp/velmora-latency
mkdir -p "$dir" || exit 1
say() { echo "[latency] $*" >&2; }
wanted_case() { [[ " $cases " == *" $1 "* ]]; }

# Bench-only tools and peers, never part of the project's setup.
declare -A package=([xterm]=xterm [st]=stterm [urxvt]=rxvt-unicode [alacritty]=alacritty)
wanted=()
for tool in Xvfb:xvfb xdotool:xdotool xdpyinfo:x11-utils cc:gcc; do
    command -v "${tool%%:*}" > /dev/null 2>&1 || wanted+=("${tool#*:}")
done
for header in X11/Xlib.h:libx11-dev X11/extensions/XTest.h:libxtst-dev X11/extensions/Xdamage.h:libxdamage-dev; do
    [ -e "/usr/include/${header%%:*}" ] || wanted+=("${header#*:}")
done
for t in "${terminals[@]}"; do
    [ -n "${package[$t]:-}" ] && ! command -v "$t" > /dev/null && wanted+=("${package[$t]}")
done
if [ ${#wanted[@]} -gt 0 ]; then
    say "installing ${wanted[*]}"
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${wanted[@]}"; } \
        > "$dir/apt.log" 2>&1 || say "apt-get failed, see $dir/apt.log"
fi
cc -O2 -o "$dir/key_to_pixels" "$here/key_to_pixels.c" -lX11 -lXtst -lXdamage || exit 1

display=80
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
# No auto-repeat: a press held while a busy terminal is slow must stay one press.
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -noreset -r > "$dir/xvfb.log" 2>&1 &
xvfb=$!
helper=
trap 'kill $helper $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
trap 'exit 130' INT TERM
export DISPLAY=:$display
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.2; done
unset WAYLAND_DISPLAY
export WINIT_UNIX_BACKEND=x11
export XDG_RUNTIME_DIR=$dir/run
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
: > "$dir/empty.yml"
font="DejaVu Sans Mono"
# The prompt has a green background (00ff00 in every 256-colour palette): the
# Ctrl-C case looks for it.
printf '#!/bin/sh\nexec env -i HOME="%s" TERM="$TERM" PATH=/usr/bin:/bin PS1="\\[\\e[48;5;46m\\]\\$ \\[\\e[0m\\]" bash --norc --noprofile\n' \
    "$dir" > "$dir/shell"
chmod +x "$dir/shell"

# velmora's keys: empty for a desktop keyboard's, the phone case sets its own.
velmoraKeys=
command_for() { # TERMINAL CHILD...
    local t=$1
    shift
    case $t in
        velmora) echo "$velmora -geometry 720x416 --hold=0 --log=0 --trace-screen=0 --face-size=10 $velmoraKeys -e $*" ;;
        before) echo "${BEFORE:?BEFORE names the older velmora} -geometry 720x416 --hold=0 --log=0 --trace-screen=0 --face-size=10 $velmoraKeys -e $*" ;;
        xterm) echo "xterm -geometry 80x24 -fa '$font:pixelsize=14' -e $*" ;;
        st) echo "st -g 80x24 -f '$font:pixelsize=14' -e $*" ;;
        urxvt) echo "urxvt +sb -geometry 80x24 -fn 'xft:$font:pixelsize=14' -e $*" ;;
        alacritty) echo "alacritty --config-file $dir/empty.yml -o window.dimensions.columns=80 -o window.dimensions.lines=24 -o 'font.normal.family=\"$font\"' -o font.size=10.5 -e $*" ;;
    esac
}

# Starts a terminal pinned to the cores, sets pid and window.
open_terminal() { # TERMINAL CHILD...
    local t=$1
    shift
    taskset -c "$cpus" sh -c "exec $(command_for "$t" "$@")" > "$dir/$t.out" 2>&1 &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2> /dev/null | tail -n 1)
    [ -n "$window" ] || { say "$t: no window"; return 1; }
    # Until the child has drawn its first screen.
    sleep 1
}

close_terminal() {
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}

measure() { # CASE TERMINAL MODE COUNT CHILD...
    local case=$1 t=$2 mode=$3 count=$4
    shift 4
    open_terminal "$t" "$@" || { result[$case,$t]="no window"; return; }
    local figures
    if figures=$("$dir/key_to_pixels" "$window" "$mode" "$count" 2> "$dir/$t.$case.err"); then
        read -r median p99 n <<< "$figures"
        result[$case,$t]="$(awk -v m="$median" -v p="$p99" 'BEGIN { printf "%.2f / %.2f", m / 1000, p / 1000 }')"
    else
        result[$case,$t]="failed ($figures)"
    fi
    say "$t $case: ${result[$case,$t]}"
    close_terminal
}

say "load: $(uptime)"
load=$(uptime | sed 's/.*load average: //')
declare -A result
for t in "${terminals[@]}"; do
    for c in cat bash busy ctrlc phone; do result[$c,$t]="-"; done
done
if wanted_case cat; then
    for t in "${terminals[@]}"; do
        measure cat "$t" type "$presses" cat
    done
fi
if wanted_case bash; then
    for t in "${terminals[@]}"; do
        measure bash "$t" type "$presses" "$dir/shell"
    done
fi
if wanted_case busy; then
    taskset -c "$cpus" "$velmora" -geometry 720x416+0+560 --hold=0 --log=0 --trace-screen=0 --face-size=10 -e yes \
        > "$dir/yes.out" 2>&1 &
    helper=$!
    sleep 1
    for t in "${terminals[@]}"; do
        measure busy "$t" type "$presses" cat
    done
    kill $helper 2> /dev/null
    wait $helper 2> /dev/null
    helper=
fi
if wanted_case ctrl-c; then
    for t in "${terminals[@]}"; do
        measure ctrlc "$t" interrupt $((presses / 10)) "$dir/shell"
    done
fi
if wanted_case phone; then
    velmoraKeys=--desktop-keys=0
    for t in "${terminals[@]}"; do
        case $t in
            velmora | before) measure phone "$t" phone "$presses" cat ;;
        esac
    done
    velmoraKeys=
fi

echo "From a key press to its character shown, ms, median / 99th percentile ($presses presses; Ctrl-C $((presses / 10)); load $load):"
echo
echo "| terminal | cat | bash | cat, yes in another velmora | Ctrl-C to the prompt, yes in the same window | phone's keypad 2 to its proposed letter, cat |"
echo "|---|---|---|---|---|---|"
for t in "${terminals[@]}"; do
    echo "| $t | ${result[cat,$t]} | ${result[bash,$t]} | ${result[busy,$t]} | ${result[ctrlc,$t]} | ${result[phone,$t]} |"
done

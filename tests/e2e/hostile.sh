#!/usr/bin/env bash
# Hostile output from the child, end to end: what the terminal answers to it
# (read back on the child's side), the window title it leaves, and a flood of
# requests to a child that does not read.
#   hostile.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"
# A command that fails outside a condition ends the case: say which.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
here=$(cd "$(dirname "$0")" && pwd)
child="$here/hostile_child.py"

start_x
out="$work/child"
mkdir -p "$out"

start() {
    install_tree <"$here/../../etc/velmora.conf"
    start_velmora main --size=80x24 \
        "--set-key.keycode-0x103b=(write-screen \"$out/screen.txt\")" -e python3 "$child" "$@"
    window=""
    wait_for 20 eval 'window=$(xdotool search --onlyvisible --pid "$last_pid" 2>/dev/null | head -n 1); [ -n "$window" ]' ||
        fail "no window of velmora"
}

# The child writes the bytes (printf's escapes) and keeps the answer.
answer_to() {
    printf "$1" >"$out/input"
    start answer "$out/input" "$out/answer"
    wait_for 30 test -e "$out/answer" || fail "the child got no answer at all"
}

# Nothing came back but the status report the child asked for after the input.
expect_no_answer() {
    [ ! -s "$out/answer" ] || fail "the terminal answered: $(od -c "$out/answer" | head)"
}

title() { xdotool getwindowname "$window"; }
title_is() { [ "$(title)" = "$1" ]; }
expect_title() { wait_for 10 title_is "$1" || fail "the window title is $(title | head -c 200)"; }

case_title_is_never_reported() {
    answer_to '\033]2;rm -rf ~\007\033]1;icon\007\033[21t\033[20t\033[19t\033[18t'
    # The size in cells (18 t) is a fixed form the terminal itself fills in.
    [ "$(cat "$out/answer")" = $'\e[8;24;80t' ] || fail "answer $(od -c "$out/answer" | head)"
    # The icon name (OSC 1) leaves the title as it was.
    expect_title 'rm -rf ~'
}

case_status_string_of_junk() {
    answer_to '\033P$qjunk\033\\\033P$qrm -rf ~\033\\'
    [ "$(cat "$out/answer")" = $'\eP0$r\e\\\eP0$r\e\\' ] || fail "answer $(od -c "$out/answer" | head)"
}

case_clipboard_is_not_read() {
    answer_to '\033]52;c;?\007\033]52;p;?\033\\\033]52;;?\007'
    expect_no_answer
}

case_enq_is_not_answered() {
    answer_to '\005'
    expect_no_answer
}

case_title_without_controls() {
    answer_to '\033]2;one\001\010\016\177two\302\205\302\233three\007'
    expect_no_answer
    expect_title 'onetwothree'
}

# A megabyte title is consumed to its end (the status request after it is
# answered) and kept only up to the bound, cut between characters.
case_megabyte_title() {
    python3 -c 'import sys; sys.stdout.buffer.write(b"\x1b]2;" + "é".encode() * (1 << 19) + b"\x07")' \
        >"$out/input"
    start answer "$out/input" "$out/answer"
    wait_for 60 test -e "$out/answer" || fail "the child got no answer at all"
    expect_no_answer
    wait_for 10 eval '[ "$(title)" != velmora ]' || fail "the long title was dropped"
    local bytes
    bytes=$(title | head -c -1 | wc -c)
    [ "$bytes" -le 4096 ] || fail "a title of $bytes bytes"
    [ -z "$(title | tr -d 'é')" ] || fail "the title was cut inside a character: $(title | tail -c 20 | od -c)"
}

vm_hwm_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$last_pid/status"; }

# Cursor position requests by the million to a child that reads nothing for a
# while: what velmora keeps does not grow with their number (4 million would
# queue 24 MB of answers), the window still takes keys, and the child later
# reads at most the bounded queue and what the terminal's own buffer held.
case_request_flood() {
    local requests=4000000 before
    start flood $requests "$out"
    before=$(vm_hwm_kb)
    touch "$out/start"
    # Written means read by velmora: at most its bounded output queue is still to be carried out.
    wait_for 120 test -e "$out/flooded" || fail "the child could not write its requests"
    xdotool key --window "$window" F12
    wait_for 10 test -e "$out/screen.txt" || fail "the window does not respond"
    local grown=$(($(vm_hwm_kb) - before))
    # AddressSanitizer keeps freed memory in quarantine: no bound to read there.
    if ! ldd "$program" | grep -q libasan; then
        [ $grown -lt 16384 ] || fail "velmora grew by $grown kB"
    fi
    expect_err main 'Answers for the child dropped'
    [ "$(grep -c 'Answers for the child dropped' "$work/main.err")" -eq 1 ] ||
        fail "$(grep -c 'Answers for the child dropped' "$work/main.err") lines about dropped answers"
    touch "$out/drain"
    wait_for 60 test -e "$out/read" || fail "the child did not finish reading"
    local read
    read=$(cat "$out/read")
    [ "$read" -gt 0 ] && [ "$read" -le $((1 << 20 | 1 << 17)) ] || fail "the child read $read bytes"
}

"case_$case_name"
echo "ok $case_name"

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

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p'; }
# The child's size in cells as stty sees it, after the step file was made.
child_size_after() {
    touch "$out/$1"
    wait_for 10 test -s "$out/$1.size" || fail "the child did not report its size after $1"
    cat "$out/$1.size"
}

# A title of 1000 characters, then one of 4096, then a short one: the window
# keeps its size and the child its 80x24, at every step.
case_long_title_keeps_the_size() {
    install_tree <"$here/../../etc/velmora.conf"
    cat >"$out/child.sh" <<'CHILD'
step() { while [ ! -e "$1/$2" ]; do sleep 0.05; done; }
title() { printf '\033]0;%s\007' "$(head -c "$2" /dev/zero | tr '\0' "$1")"; }
d=$1
step "$d" first; stty size >"$d/first.size"
step "$d" long; title x 1000; sleep 1; stty size >"$d/long.size"
step "$d" longest; title y 4096; sleep 1; stty size >"$d/longest.size"
step "$d" short; printf '\033]0;short\007'; sleep 1; stty size >"$d/short.size"
sleep 600
CHILD
    start_velmora main --size=80x24 -e sh "$out/child.sh" "$out"
    window=""
    wait_for 20 eval 'window=$(xdotool search --onlyvisible --pid "$last_pid" 2>/dev/null | head -n 1); [ -n "$window" ]' ||
        fail "no window of velmora"
    [ "$(child_size_after first)" = "24 80" ] || fail "the child starts at $(cat "$out/first.size")"
    local before
    before=$(geometry)
    [ -n "$before" ] || fail "no geometry of the window"
    for step in long longest short; do
        [ "$(child_size_after $step)" = "24 80" ] ||
            fail "after the $step title the child's size is $(cat "$out/$step.size")"
        [ "$(geometry)" = "$before" ] ||
            fail "after the $step title the window is $(geometry), it was $before"
    done
    expect_title short
}

expect_answer() {
    [ "$(cat "$out/answer")" = "$1" ] || fail "answer $(od -c "$out/answer" | head -20)"
}

# Colours set by the program come back as set; the cursor's shape and the
# pen's underline come back in DECRQSS, as the child reads them.
case_colours_and_styles_answered() {
    answer_to '\033]4;1;rgb:12/34/56\007\033]4;1;?\007\033]10;#a0b0c0\007\033]10;?\007\033]110\007\033]10;?\007\033[5 q\033P$q q\033\\\033[4:3;58;5;9m\033P$qm\033\\'
    expect_answer $'\e]4;1;rgb:1212/3434/5656\a\e]10;rgb:a0a0/b0b0/c0c0\a\e]10;rgb:8080/8080/8080\a\eP1$r5 q\e\\\eP1$r0;4:3;58;5;9m\e\\'
}

# XTGETTCAP: the terminal's own name (the TERM it gives) and capabilities;
# an unknown name is not found, and not written back.
case_capabilities_answered() {
    answer_to '\033P+q544e;436f\033\\\033P+q726d202d7266\033\\'
    expect_answer $'\eP1+r544E=787465726D2D76656C6D6F72612D323536636F6C6F72\e\\\eP1+r436F=323536\e\\\eP0+r\e\\'
}

# CSI 22 t saves the title and CSI 23 t brings it back to the window.
case_title_stack() {
    answer_to '\033]2;first\007\033[22;0t\033]2;second\007\033[23;0t'
    expect_no_answer
    expect_title 'first'
}

# The shipped configuration lets a program set the clipboard, never read it.
case_clipboard_is_written() {
    answer_to '\033]52;c;c2hpcHBlZA==\007\033]52;c;?\007'
    expect_no_answer
    wait_for 10 eval '[ "$(xclip -o -selection clipboard 2>/dev/null)" = shipped ]' ||
        fail "the clipboard holds: $(xclip -o -selection clipboard 2>&1 | head -c 100)"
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
    # The title comes after the last request: every answer has been made or dropped.
    wait_for 120 title_is flooded || fail "the requests are not all taken; the title is $(title | head -c 200)"
    local grown=$(($(vm_hwm_kb) - before))
    # AddressSanitizer keeps freed memory in quarantine: no bound to read there.
    if [[ $(ldd "$program") != *libasan* ]]; then
        [ $grown -lt 16384 ] || fail "velmora grew by $grown kB"
    fi
    expect_err main 'Answers for the child dropped'
    [ "$(grep -c 'Answers for the child dropped' "$work/main.err")" -eq 1 ] ||
        fail "$(grep -c 'Answers for the child dropped' "$work/main.err") lines about dropped answers"
    touch "$out/drain"
    wait_for 60 test -e "$out/read" || fail "the child did not finish reading"
    local read
    read=$(cat "$out/read")
    echo "velmora grew by $grown kB; the child read $read bytes"
    [ "$read" -gt 0 ] && [ "$read" -le $((1 << 20 | 1 << 17)) ] || fail "the child read $read bytes"
}

"case_$case_name"
echo "ok $case_name"

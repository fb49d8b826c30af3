#!/usr/bin/env bash
# One end-to-end case of a desktop keyboard and the mouse, with the shipped
# configuration (desktop-keys on), under Xvfb:
#   desktop.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

shipped_conf() { cat "$(dirname "$0")/../../etc/velmora.conf"; }

# Keys through the X test extension, as a keyboard types them: the window
# must have the focus.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

# The window of a velmora process.
window_of() {
    local pid=$1 id=""
    wait_for 20 eval 'id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1); [ -n "$id" ]' ||
        fail "no window of process $pid"
    echo "$id"
}

# A log of its own for a second window.
other_log_has() { file_has "$2" "$work/$1"; }
expect_other_log() { wait_for 10 other_log_has "$1" "$2" || fail "$1 lacks: $2"; }

# Where a cell of the screen is in the window: below the 26-pixel title
# strip, cells as large as the font makes them (measured from the window).
cell_x() { echo $((${2} * cell_w + 2)); }
cell_y() { echo $((26 + ${2} * cell_h + cell_h / 2)); }
measure_cells() {
    # $2x$3 cells: the window's size less the strip and the soft-key bar.
    local geometry w h
    geometry=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p')
    w=${geometry%x*}
    h=${geometry#*x}
    cell_w=$((w / $2))
    cell_h=$(((h - 26 - 30) / $3))
}

case_typing_with_shift_chords() {
    shipped_conf | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    focus "$w"
    xdotool type --delay 60 'Hello, World!'
    xdotool key Return
    expect_log $'Hello, World!\r\nHello, World!\r\n'
}

case_ctrl_c_interrupts_sleep() {
    shipped_conf | install_tree
    start_velmora main --size=80x24 -e sh
    local w
    w=$(window_named '^velmora$')
    focus "$w"
    xdotool type --delay 30 'sleep 100; echo slept-$((2+3))'
    xdotool key Return
    sleep 1
    xdotool key ctrl+c
    xdotool type --delay 30 'echo after-$((6*7))'
    xdotool key Return
    expect_log 'after-42'
    ! log_has 'slept-5' || fail "sleep was not interrupted"
}

case_held_backspace_deletes() {
    shipped_conf | install_tree
    start_velmora main -e sh -c 'read line; echo "got[$line]"'
    local w
    w=$(window_named '^velmora$')
    focus "$w"
    xdotool type --delay 30 'abcdefgh'
    # 1.5 s with repeats every 50 ms after 300 ms: far more than eight.
    hold_key "$w" BackSpace 1.5
    xdotool type --delay 30 'ok'
    xdotool key Return
    expect_log 'got[ok]'
}

case_fast_roll_of_two_letters() {
    shipped_conf | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    focus "$w"
    # t down, h down, t up, h up: both letters, in that order.
    xdotool keydown t keydown h keyup t keyup h
    xdotool key Return
    expect_log $'th\r\nth\r\n'
}

# Long presses with the server's own auto-repeat, at two rates (delay and
# interval in ms); the repeats carry no repeat mark, and # comes up as 3 when
# Shift is let go first.
case_long_presses_under_auto_repeat() {
    { shipped_conf; echo 'long_keycode-0x51 = (send "LONG")'; } | install_tree
    local rate w
    for rate in "300 50" "660 25"; do
        # shellcheck disable=SC2086
        xset r rate $rate
        : >"$work/out.log"
        start_velmora main --key-accept-ms=400 -e cat
        w=$(window_named '^velmora$')
        focus "$w"
        # # overtaken by the next key before it is up: both, in that order.
        xdotool type --delay 50 start
        xdotool keydown numbersign keydown X keyup numbersign keyup X
        xdotool type --delay 50 yz
        xdotool key Return
        expect_log $'start#Xyz\r\nstart#Xyz\r\n'
        hold_key "$w" q 1.2
        # A long press of # switches the keypad on: 2 types a.
        hold_key "$w" numbersign 1.2
        xdotool key 2
        sleep 0.8
        xdotool key Return
        expect_log $'LONGa\r\nLONGa\r\n'
        kill "$last_pid"
        wait "$last_pid" 2>/dev/null || true

        # The phone's way, at the phone's size: # is held with Shift down, and
        # comes up after it as 3.
        : >"$work/out.log"
        start_velmora main --desktop-keys=0 '--set-key.long_keycode-0x23=(send "LONG#")' \
            '--set-key.keycode-0x23=(send "#")' '--set-key.keycode-0x1004=(send "\n")' -e cat
        w=$(window_named '^velmora$')
        focus "$w"
        hold_key "$w" numbersign 1.2
        xdotool key Return
        expect_log $'LONG#\r\nLONG#\r\n'
        kill "$last_pid"
        wait "$last_pid" 2>/dev/null || true
    done
}

case_e_acute_from_the_keymap() {
    # A French keymap: é is on a key of its own, ^ is a dead key.
    setxkbmap -layout fr || fail "setxkbmap failed"
    shipped_conf | install_tree
    # Compose tables are read for a UTF-8 locale.
    LC_ALL=C.UTF-8 start_velmora main -e sh -c 'read l; printf "%s" "$l" | od -An -tx1'
    local w
    w=$(window_named '^velmora$')
    focus "$w"
    # é, and ê from the dead circumflex and e, which the input method composes.
    xdotool key --delay 150 a eacute b dead_circumflex e c Return
    expect_log "61 c3 a9 62 c3 aa 63"
}

case_select_and_middle_click_between_windows() {
    shipped_conf | install_tree
    start_velmora source --size=40x8 -e sh -c "printf 'pick-me-up other\n'; exec cat"
    local a
    a=$(window_of "$last_pid")
    start_velmora target --size=40x8 --log-file="$work/target.log" \
        -e sh -c 'read a; echo "got[$a]"; read b; echo "got[$b]"'
    local b
    b=$(window_of "$last_pid")
    # Side by side, not one over the other: there is no window manager.
    xdotool windowmove --sync "$b" 0 320 2>/dev/null || xdotool windowmove "$b" 0 320
    expect_log 'pick-me-up other'
    measure_cells "$a" 40 8
    # Press at the first cell, drag to the eighth, release: "pick-me".
    xdotool mousemove --window "$a" "$(cell_x x 0)" "$(cell_y y 0)" mousedown 1
    xdotool mousemove --window "$a" "$(cell_x x 7)" "$(cell_y y 0)"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove --window "$b" 40 100 click 2
    focus "$b"
    xdotool key Return
    expect_other_log target.log 'got[pick-me]'
    # A double click takes the whole word, the signs of a path included.
    xdotool mousemove --window "$a" "$(cell_x x 3)" "$(cell_y y 0)" click --repeat 2 --delay 80 1
    sleep 0.3
    xdotool mousemove --window "$b" 40 100 click 2
    focus "$b"
    xdotool key Return
    expect_other_log target.log 'got[pick-me-up]'
}

case_bracketed_paste_seen_by_cat() {
    shipped_conf | install_tree
    start_velmora main --size=80x24 -e sh -c "printf 'paste-this\n\033[?2004h'; stty raw -echo; exec cat -v"
    local w
    w=$(window_named '^velmora$')
    expect_log 'paste-this'
    measure_cells "$w" 80 24
    xdotool mousemove --window "$w" "$(cell_x x 2)" "$(cell_y y 0)" click --repeat 2 --delay 80 1
    sleep 0.3
    xdotool mousemove --window "$w" 40 150 click 2
    expect_log '^[[200~paste-this^[[201~'
    # A paste that holds the end marker and a line end: the marker is gone,
    # the line end is a CR, the bracket closes once, at the end.
    printf 'one\033[201~two\nthree' | xclip -selection clipboard
    focus "$w"
    xdotool key ctrl+shift+v
    expect_log '^[[200~onetwo^Mthree^[[201~'
}

# 5 MB pasted with Ctrl+Shift+V: all of it reaches the child, which reads it
# as it can (the line discipline takes about 4 KB at a time), also when it
# starts reading late; with bracketed paste the closing bracket arrives, and
# a key typed after the paste comes after it.
case_large_paste_reaches_the_child() {
    python3 -c 'import sys
for i in range(60000):
    sys.stdout.write("paste line %06d %s\n" % (i, "abcdefghijklmnopqrstuvwxyz0123456789" * 2))' >"$work/paste.txt"
    [ "$(stat -c %s "$work/paste.txt")" -gt 5000000 ] || fail "the paste is too small"
    xclip -selection clipboard <"$work/paste.txt"
    python3 -c 'import sys
data = open(sys.argv[1], "rb").read().replace(b"\n", b"\r")
open(sys.argv[2], "wb").write(b"\x1b[200~" + data + b"\x1b[201~q")' "$work/paste.txt" "$work/bracketed.txt"
    { cat "$work/paste.txt"; printf 'q\n'; } >"$work/typed.txt"
    shipped_conf | install_tree
    local child expected w
    for child in "cat >$work/got" "sleep 5; cat >$work/got" \
        "printf '\033[?2004h'; stty raw -echo; head -c $(stat -c %s "$work/bracketed.txt") >$work/got"; do
        rm -f "$work/got"
        : >"$work/out.log"
        start_velmora main --size=80x24 --hold=0 -e sh -c "$child"
        w=$(window_named '^velmora$')
        focus "$w"
        xdotool key ctrl+shift+v
        xdotool key q Return ctrl+d
        expected="$work/typed.txt"
        case $child in printf*) expected="$work/bracketed.txt" ;; esac
        wait_exit "$last_pid" 60
        [ "$exit_code" != running ] || fail "the child did not end after the paste: $child"
        cmp "$expected" "$work/got" || fail "the paste arrived changed: $child"
        ! err_has main dropped || fail "input dropped: $(cat "$work/main.err")"
    done
}

# A program that asks for focus reports (1004) hears of the keyboard going to
# another window and coming back, as xterm tells it.
case_focus_events_reach_the_program() {
    shipped_conf | install_tree
    start_velmora main --size=40x8 -e sh -c "stty raw -echo; printf 'ready\033[?1004h'; exec cat -v"
    local a b
    a=$(window_of "$last_pid")
    expect_log 'ready'
    "$program" --log=0 -e sleep 60 2>"$work/other.err" &
    pids+=($!)
    b=$(window_of $!)
    xdotool windowmove --sync "$b" 0 320 2>/dev/null || xdotool windowmove "$b" 0 320
    focus "$a"
    focus "$b"
    focus "$a"
    expect_log '^[[O^[[I'
}

case_less_pages_with_page_down() {
    seq -f 'line-%03g' 200 >"$work/lines.txt"
    shipped_conf | install_tree
    start_velmora main --size=80x24 -e less "$work/lines.txt"
    local w
    w=$(window_named '^velmora$')
    expect_log 'line-023'
    sleep 0.5
    ! log_has 'line-030' || fail "more than the first page shown"
    focus "$w"
    xdotool key Next
    expect_log 'line-040'
}

# A program that asks for the CSI u protocol's disambiguation and event
# types (flags 1 and 2): what real key presses and releases send, read back
# on its side (cat -v shows ESC as ^[).
case_keyboard_protocol_seen_by_the_child() {
    shipped_conf | install_tree
    start_velmora main --size=80x24 -e sh -c "printf '\033[>3u\033[?u'; stty raw -echo; exec cat -v"
    local w
    w=$(window_named '^velmora$')
    expect_log '^[[?3u'
    focus "$w"
    xdotool key a
    expect_log 'a^[[97;1:3u'
    xdotool key shift+Return ctrl+Return ctrl+Tab
    expect_log '^[[13;2u^[[13;5u^[[9;5u'
    # The release with the modifiers held at that moment.
    xdotool keydown ctrl keydown shift keydown a keyup a keyup shift keyup ctrl
    expect_log '^[[97;6u^[[97;6:3u'
    xdotool key Escape
    expect_log '^[[27u^[[27;1:3u'
}

# modifyOtherKeys 2, as vim asks for it: Ctrl+I is not Tab.
case_modify_other_keys_seen_by_the_child() {
    shipped_conf | install_tree
    start_velmora main --size=80x24 -e sh -c "printf '\033[>4;2m\033[?4m'; stty raw -echo; exec cat -v"
    local w
    w=$(window_named '^velmora$')
    expect_log '^[[>4;2m'
    focus "$w"
    xdotool key ctrl+i Tab ctrl+Return shift+a
    expect_log $'^[[27;5;105~\t^[[27;5;13~A'
}

"case_$case_name"
echo "ok $case_name"

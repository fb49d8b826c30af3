#!/usr/bin/env bash
# One end-to-end case of the phone's keys with the shipped configuration and
# --desktop-keys=0, at the phone's 240x320, under Xvfb: only the keypad
# (0-9, *, #), the d-pad, select (Return), clear (BackSpace), Back and the
# soft keys (F1, F2).
#   phone.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

shipped_conf() { cat "$(dirname "$0")/../../etc/velmora.conf"; }

# Short presses, one after the other, to whichever window has the keyboard.
press() {
    local key
    for key in "$@"; do
        xdotool key --delay 0 "$key"
        sleep 0.12
    done
}
# A long press, through the X test extension so that it auto-repeats.
long() {
    xdotool keydown "$1"
    sleep 0.8
    xdotool keyup "$1"
    sleep 0.2
}
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

start_phone() {
    shipped_conf | install_tree
    cd "$work"
    start_velmora main --desktop-keys=0 "$@"
    phone_window=$(window_named '^velmora')
    focus "$phone_window"
}

# A bash without start-up files, with a short prompt.
phone_bash() {
    start_phone -e env HOME="$work" PS1='$ ' bash --norc --noprofile
    expect_log '$ '
}

# How many pixels of the mode text's colour the title strip's right end shows.
mode_pixels() {
    import -window "$phone_window" -crop 90x26+150+0 "$work/mode.png"
    convert "$work/mode.png" -fuzz 20% -fill '#ff00ff' -opaque '#ffd75f' -fuzz 0 \
        -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

case_enter_erase_and_history() {
    phone_bash
    # echo abc, c erased, Enter; then Up and Enter run it again.
    press 3 2 2 4 4 4 6 0 2 Right 2 2 2 Right 2 2 BackSpace Return
    expect_log $'\rab\r\n'
    press Up
    expect_log $'$ echo ab'
    press Return
    ran_twice() { [ "$(grep -a -o $'\rab\r' "$work/out.log" | wc -l)" -ge 2 ]; }
    wait_for 10 ran_twice || fail "the command from history did not run again"
}

case_ctrl_c_on_sleep() {
    phone_bash
    # sleep 100 (the digits by long presses), Enter
    press 7 5 3 Right 3 7 7 7 0
    long 1
    long 0
    long 0
    press Return
    sleep 1
    # Ctrl-C in two presses: the Ctrl keys (long *), shown, then 2; then echo done
    long asterisk
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Ctrl$" >/dev/null' || fail "no Ctrl keys shown"
    press 2
    press 3 2 2 4 4 4 6 0 3 3 6 Right 6 6 3 Return
    expect_log $'\rdone\r\n'
    # "cho x", Ctrl-A by holding 2 in the Ctrl keys (none of its repeats
    # typed), "e": echo x
    press 2 2 4 4 4 6 0 9 9 9
    long asterisk
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Ctrl$" >/dev/null' || fail "no Ctrl keys shown"
    long 2
    press 3 Return
    expect_log $'\rx\r\n'
}

case_vi_escape_and_wq() {
    start_phone -e vi "$work/t"
    sleep 1
    # i, "hi", Escape from the keys picker (long select, 1), then :wq
    press 4 Right 4 4 4 Right 4 Right
    long Return
    press 1
    press numbersign Right 3 9 9 7 7 7 7 Return
    wait_for 10 test -s "$work/t" || fail "vi wrote nothing"
    [ "$(cat "$work/t")" = hi ] || fail "vi wrote: $(cat "$work/t")"
}

case_less_paged_and_quit() {
    seq -f 'line-%03g' 200 >"$work/lines.txt"
    start_phone -e sh -c "less '$work/lines.txt'; echo less-ended; exec sleep 60"
    expect_log 'line-019'
    sleep 0.5
    ! log_has 'line-030' || fail "more than the first page shown"
    # Page Down from the keys picker (long select, 8), then q
    long Return
    press 8
    expect_log 'line-035'
    press 7 7 7 7 Right
    expect_log 'less-ended'
}

case_dialogs_cancelled() {
    start_phone -e sh -c 'read l; echo "got[$l]"; exec sleep 60'
    # The line editor: typed into, cancelled with the right soft key.
    long Left
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Send string$" >/dev/null' ||
        fail "no line editor"
    press 2 2 F2
    # The symbols: cancelled with clear; the keys: cancelled with Back.
    press numbersign
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Symbols$" >/dev/null' ||
        fail "no symbol picker"
    press BackSpace
    long Return
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Keys$" >/dev/null' || fail "no keys picker"
    press XF86Back
    sleep 0.5
    ! xdotool search --onlyvisible --name '^(Send string|Symbols|Keys)$' >/dev/null ||
        fail "a dialog is still open"
    press 2 Return
    expect_log 'got[a]'
}

case_modes_shown() {
    phone_bash
    local letters digits ctrl
    letters=$(mode_pixels)
    long numbersign
    digits=$(mode_pixels)
    long numbersign
    long Return
    press 3
    ctrl=$(mode_pixels)
    [ "$letters" -gt 20 ] || fail "no mode shown for letters ($letters pixels)"
    [ "$digits" -gt 20 ] && [ "$digits" -ne "$letters" ] ||
        fail "digits not shown apart from letters ($digits, $letters pixels)"
    [ "$ctrl" -gt $((letters + 20)) ] || fail "Ctrl not shown ($ctrl, $letters pixels)"
}

# Opens the left menu and chooses an entry (the text before its first dot or
# backslash): as many Downs as entries come before it in the shipped files' menus.
choose_left() {
    local before
    before=$(cat "$work/tree/etc/velmora.conf" "$work/tree/etc/velmora-phone.conf" |
        sed -n 's/^eval = (menu "Left\.\([^".\\]*\).*/\1/p' | awk '!seen[$0]++' |
        grep -n -x -F -- "$1" | cut -d: -f1)
    [ -n "$before" ] || fail "no $1 in the left menu"
    press F1
    sleep 0.3
    for _ in $(seq 2 "$before"); do press Down; done
    press Return
}

case_hidden_window_comes_back() {
    phone_bash
    choose_left Hide
    wait_for 10 eval '! xdotool search --onlyvisible --name "^velmora" >/dev/null' ||
        fail "the window did not hide"
    # Select on the idle screen brings it back (after the message, which select closes).
    press Return
    wait_for 10 eval 'xdotool search --onlyvisible --name "^INFO$" >/dev/null' ||
        fail "select on the idle screen did nothing"
    press Return
    wait_for 10 eval 'xdotool search --onlyvisible --name "^velmora" >/dev/null' ||
        fail "the window did not come back"
    # Hidden again, the shipped desktop entry's command hands over to it.
    focus "$(xdotool search --onlyvisible --name '^velmora' | head -n 1)"
    choose_left Hide
    wait_for 10 eval '! xdotool search --onlyvisible --name "^velmora" >/dev/null' ||
        fail "the window did not hide again"
    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$work/tree/share/applications/velmora.desktop")
    [ "$exec_line" = 'velmora --unhide=1' ] || fail "the desktop entry runs: $exec_line"
    PATH="$work/tree/bin:$PATH" $exec_line --log-file="$work/second.log" 2>"$work/second.err"
    expect_err main 'show() is called by QCop; trying to unhide'
}

case_save_screen_says_where() {
    phone_bash
    press 3 2 2 4 4 4 6 0 9 9 7 7 6 8 3 Return
    expect_log $'\rwrote\r\n'
    choose_left 'Save screen'
    local saved="$work/tree/bin/../var/log/velmora-screen.txt"
    wait_for 10 eval 'xdotool search --onlyvisible --name "^Screen saved to $saved$" >/dev/null' ||
        fail "Save screen did not say where in the title"
    expect_err main "Screen saved to $saved"
    grep -q '^wrote$' "$saved" || fail "the screen was not written"
    # The title comes back by itself, and the keys were never held up.
    press 3 2 2 4 4 4 6 0 6 5 5 Return
    expect_log $'\rok\r\n'
    wait_for 10 eval 'xdotool search --onlyvisible --name "^velmora$" >/dev/null' ||
        fail "the title did not come back"
}

"case_$case_name"
echo "ok $case_name"

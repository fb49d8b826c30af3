#!/usr/bin/env bash
# One end-to-end case of the installed program under Xvfb:
#   run.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

# Bindings shared by the cases: H and I send themselves, Return a line end. Letter keys
# have the codes of their capitals (0x48 is H), with or without Shift.
common_conf() {
    cat <<'CONF'
long-key-ms = 400
key-accept-ms = 500
[set-key]
keycode-0x48 = (send "h")
keycode-0x49 = (send "i")
keycode-0x1004 = (send "\n")
CONF
}

case_keys_reach_the_child() {
    common_conf | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" h i Return
    # The terminal echoes the line, then cat writes it back.
    expect_log $'hi\r\nhi\r\n'
}

case_long_press() {
    { common_conf; echo 'keycode-0x4c = (send "short\n")'; echo 'long_keycode-0x4c = (send "LONG\n")'; } |
        install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    # Held for many repeats: each one must stay part of the same press, also under load.
    hold_key "$w" l 2.5
    keys "$w" l
    expect_log $'LONG\r\nLONG'
    expect_log $'short\r\nshort'
    # One action per press: the held key fired once.
    [ "$(grep -o LONG "$work/out.log" | wc -l)" -eq 2 ] || fail "the held key fired more than once"
}

case_keyboard_mode() {
    { common_conf; echo 'keycode-0x4d = (toggle-kbd-mode "caps")'; echo 'mode-caps_keycode-0x48 = (send "H")'; } |
        install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" h m h i m h Return
    expect_log $'hHih\r\nhHih\r\n'
}

case_multi_press() {
    { common_conf; echo 'keycode-0x32 = (suggest-char "abc2")'; echo 'keycode-0x38 = (suggest-char "tuv8")'; } |
        install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" 2 2 2
    wait_for 5 eval '[ -n "$(xdotool search --name "^velmora - \"c\"$")" ]' || fail "no suggestion in the title"
    sleep 0.8
    keys "$w" 2
    sleep 0.8
    keys "$w" 8 Return
    expect_log $'cat\r\ncat\r\n'
}

case_soft_key_menu() {
    # Before common_conf: its last lines are in the [set-key] section.
    { echo 'eval = (menu "Left.Say hello" "(send \"menu-ok\\n\")")'; common_conf; } | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" F1
    sleep 0.5
    # Keys typed while a menu is open go to the menu.
    keys "$w" Return
    expect_log $'menu-ok\r\nmenu-ok'
}

case_hold_off_ends_with_the_child() {
    common_conf | install_tree
    start_velmora main --hold=0 -e sh -c 'exit 3'
    wait_exit "$last_pid" 15
    [ "$exit_code" = 0 ] || fail "exit code $exit_code"
    expect_log 'EXITED with code 3'
    expect_err main 'QApplication::exit() is called'
}

case_hold_on_waits_for_a_key() {
    common_conf | install_tree
    start_velmora main --hold=1 -e true
    local w
    w=$(window_named '^velmora$')
    expect_log 'EXITED with success'
    sleep 0.5
    wait_exit "$last_pid" 0
    [ "$exit_code" = running ] || fail "ended without hold"
    closing_key "$w" h
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "exit code $exit_code"
}

case_unhide_hands_over() {
    common_conf | install_tree
    start_velmora first -e cat
    local first=$last_pid
    window_named '^velmora$' >/dev/null
    start_velmora second --unhide=1 -e sh -c 'echo SECOND-RAN'
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "second start: exit code $exit_code"
    expect_err first 'show() is called by QCop; trying to unhide'
    local dialog
    dialog=$(window_named '^INFO$')
    closing_key "$dialog" Return
    ! log_has SECOND-RAN || fail "the second start ran its child"
    [ "$(xdotool search --onlyvisible --name '^velmora$' | wc -l)" -eq 1 ] || fail "a second window"
    kill -0 "$first" || fail "the first instance ended"
}

case_error_dialog() {
    common_conf | install_tree
    start_velmora main --nosuch=1
    local dialog
    dialog=$(window_named '^ERROR$')
    closing_key "$dialog" Return
    wait_exit "$last_pid" 10
    [ "$exit_code" = 1 ] || fail "exit code $exit_code"
    expect_err main '[ERROR]   Option "nosuch" appears to be unknown'
}

# A binding with a syntax error, pressed in the phone's way (a keypad digit)
# or a desktop keyboard's (a letter): its warning is on the diagnostic log and
# in a dialog titled WARN, and once that is closed the terminal goes on.
script_warning_shown() {
    local way=$1 key=$2
    { common_conf; echo 'keycode-0x35 = (send "five'; echo 'keycode-0x57 = (send "w'
      echo 'keycode-0x36 = (send "six\n")'; } | install_tree
    start_velmora main --desktop-keys="$way" -e cat
    local w dialog
    w=$(window_named '^velmora$')
    keys "$w" "$key"
    dialog=$(window_named '^WARN$')
    closing_key "$dialog" Return
    expect_err main '[WARN]    ScriptInterpreter::EvalException: '
    keys "$w" 6
    expect_log $'six\r\nsix\r\n'
}
case_script_warning_with_phone_keys() { script_warning_shown 0 5; }
case_script_warning_with_desktop_keys() { script_warning_shown 1 w; }

case_colours_on_screen() {
    common_conf | install_tree
    start_velmora main --hold=1 --show-status=0 -e printf '\033[31mred\033[0m plain'
    local w
    w=$(window_named '^velmora$')
    expect_log 'plain'
    sleep 0.5
    import -window "$w" "$work/shot.png"
    # Red ink where "red" is drawn, grey ink for the plain text.
    local red grey
    red=$(convert "$work/shot.png" -fx '(r>0.5&&g<0.25&&b<0.25)?1:0' -format '%[fx:int(mean*w*h)]' info:)
    grey=$(convert "$work/shot.png" -fx '(abs(r-g)<0.05&&abs(g-b)<0.05&&r>0.35&&r<0.65)?1:0' \
        -format '%[fx:int(mean*w*h)]' info:)
    [ "$red" -gt 20 ] || fail "no red text ($red pixels)"
    [ "$grey" -gt 20 ] || fail "no grey text ($grey pixels)"
    cp "$work/shot.png" "${E2E_SHOT_DIR:-$work}/colours.png" 2>/dev/null || true
}

# The screen's rows as write-screen writes them, after F12.
screen_conf() { echo "keycode-0x103b = (write-screen \"$work/screen.txt\")"; }
screen_rows() {
    rm -f "$work/screen.txt"
    keys "$1" F12
    wait_for 5 test -e "$work/screen.txt" || fail "write-screen wrote nothing"
    python3 "$(dirname "$0")/screen_text.py" plain <"$work/screen.txt"
}
expect_rows() {
    local got
    got=$(screen_rows "$1")
    text_has "$2" "$got" || fail "the screen lacks rows:"$'\n'"$2"$'\n'"--- it shows:"$'\n'"$got"
}

# The window's own texts (the exit status, a file shown) are lines starting
# at column 0, as the child's are; the output log keeps them as they are.
case_own_texts_start_at_column_0() {
    printf 'hold = 1\ntab-size = 8\n' >"$work/shown.conf"
    { common_conf; screen_conf; } | install_tree
    start_velmora main --size=80x24 "--eval=(cat-dlg \"$work/shown.conf\")" -e sh -c 'printf "prompt> "; exit 0'
    local w
    w=$(window_named '^velmora$')
    expect_log 'EXITED with success'
    expect_rows "$w" $'### START OF FILE: "'"$work/shown.conf"$'"\nhold = 1\ntab-size = 8\n### END OF FILE: "'"$work/shown.conf"'"'
    expect_rows "$w" $'prompt>\nEXITED with success'
    expect_log $'hold = 1\ntab-size = 8\n'
    closing_key "$w" h
    wait_exit "$last_pid" 10

    : >"$work/out.log"
    start_velmora killed --size=80x24 -e sh -c 'printf "prompt> "; kill -9 $$'
    w=$(window_named '^velmora$')
    expect_log 'GNU status: 9'
    expect_rows "$w" $'prompt>\nTERMINATED ABNORMALLY\nGNU status: 9'
    expect_log $'prompt> \nTERMINATED ABNORMALLY\nGNU status: 9'
}

# (quit) on a running child: hang-up, stop, the status shown, then the end.
case_quit_shows_the_status() {
    { common_conf; echo 'keycode-0x51 = (quit)'; } | install_tree
    start_velmora main --hold=0 -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" h Return
    expect_log $'h\r\n'
    closing_key "$w" q
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "quit: exit code $exit_code"
    expect_log $'\nTERMINATED ABNORMALLY\nGNU status: 1\n'
    [ "$(grep -c 'QApplication::exit() is called' "$work/main.err")" -eq 2 ] ||
        fail "QApplication::exit() logged $(grep -c 'QApplication::exit() is called' "$work/main.err") times"
}

# The shipped configuration, as a user gets it.
shipped_conf() { cat "$(dirname "$0")/../../etc/velmora.conf"; }

case_shipped_keys_type_a_command() {
    shipped_conf | install_tree
    start_velmora main -e sh
    local w
    w=$(window_named '^velmora$')
    keys "$w" e c h o space h e l l o Return
    expect_log $'\r\nhello\r\n'
}

case_shipped_keypad_types_a_word() {
    shipped_conf | install_tree
    start_velmora main --key-accept-ms=400 -e cat
    local w
    w=$(window_named '^velmora$')
    hold_key "$w" numbersign 0.75 # a long press (500 ms) of # switches the keypad on
    keys "$w" 2 2 2
    sleep 0.7
    keys "$w" 2
    sleep 0.7
    keys "$w" 8 Return
    expect_log $'cat\r\ncat\r\n'
}

case_shipped_menu_sends_a_string() {
    shipped_conf | install_tree
    start_velmora main -e sh
    local w
    w=$(window_named '^velmora$')
    # F1 is the program's on a desktop keyboard; the Menu key opens the left menu.
    keys "$w" Menu
    sleep 0.5
    keys "$w" Return # the first entry: Send string...
    local dialog
    dialog=$(window_named '^Send string$')
    xdotool type --window "$dialog" 'echo via-dialog'
    closing_key "$dialog" Return
    sleep 0.3
    keys "$w" Return
    expect_log $'\r\nvia-dialog\r\n'
}

# The right button opens a menu of Copy, Paste and the left menu's entries.
case_shipped_right_click_menu() {
    shipped_conf | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    xdotool mousemove --window "$w" 60 80 click 3
    sleep 0.5
    keys "$w" Up Right Return # the left menu's last entry, View Conf..., and its one file
    expect_log "### START OF FILE: \"$work/tree/bin/../etc/velmora.conf\""
}

case_shipped_menu_shows_the_configuration() {
    shipped_conf | install_tree
    start_velmora main -e cat
    local w
    w=$(window_named '^velmora$')
    keys "$w" shift+F10
    sleep 0.5
    keys "$w" Up Right Return # the last entry, View Conf..., and its one file
    expect_log "### START OF FILE: \"$work/tree/bin/../etc/velmora.conf\""
    expect_log "### END OF FILE: \"$work/tree/bin/../etc/velmora.conf\""
    expect_log 'mode-keypad_keycode-0x23 = (toggle-kbd-mode "digits")'
}

"case_$case_name"
echo "ok $case_name"

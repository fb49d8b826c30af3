#!/usr/bin/env bash
# End-to-end cases of starting up, under Xvfb: the window's first size, Qt's
# options and the child's words, unhiding, the keyboard around dialogs.
#   startup.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

# H and I send themselves, Return a line end; F sends "after".
base_conf() {
    cat <<'CONF'
long-key-ms = 400
[set-key]
keycode-0x48 = (send "h")
keycode-0x49 = (send "i")
keycode-0x1004 = (send "\n")
CONF
}

# The terminal size the child saw first and the one a second later; without
# a resize in between they are the same.
two_sizes() { printf '%s' 'stty size; sleep 1; stty size; exec cat'; }

first_and_later_size() {
    expect_log $'\r\n' 10
    sleep 1.5
    local first later
    first=$(sed -n 1p "$work/out.log" | tr -d '\r')
    later=$(sed -n 2p "$work/out.log" | tr -d '\r')
    [ -n "$later" ] || fail "no second size"
    echo "$first|$later"
}

# The sizes the program gave the child's terminal, each once: one when the
# window never had another size than its first.
pty_sizes() { sed -n 's/.*Setting text buffer size: //p' "$work/main.err" | sort -u; }

one_pty_size() {
    [ "$(pty_sizes | wc -l)" -eq 1 ] || fail "the terminal had several sizes: $(pty_sizes | tr '\n' ' ')"
}

case_geometry_from_the_first_frame() {
    base_conf | install_tree
    start_velmora main -geometry 640x400+0+0 -e sh -c "$(two_sizes)"
    local w sizes
    w=$(window_named '^velmora$')
    sizes=$(first_and_later_size)
    [ "${sizes%|*}" = "${sizes#*|}" ] || fail "the child started at another size: $sizes"
    one_pty_size
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/ *Geometry: //p')" = 640x400 ] ||
        fail "window geometry $(xdotool getwindowgeometry "$w")"
}

case_size_in_cells() {
    base_conf | install_tree
    start_velmora main --size=80x24 -e sh -c "$(two_sizes)"
    window_named '^velmora$' >/dev/null
    local sizes
    sizes=$(first_and_later_size)
    [ "$sizes" = "24 80|24 80" ] || fail "sizes $sizes"
    [ "$(pty_sizes)" = 24x80 ] || fail "the terminal had the sizes $(pty_sizes | tr '\n' ' ')"
}

case_phone_size_by_default() {
    base_conf | install_tree
    start_velmora main -e sh -c "$(two_sizes)"
    local w
    w=$(window_named '^velmora$')
    first_and_later_size >/dev/null
    one_pty_size
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/ *Geometry: //p')" = 240x320 ] ||
        fail "window geometry $(xdotool getwindowgeometry "$w")"
}

# The words after -e reach the child byte for byte, also those Qt reads as its own.
case_child_words_after_e() {
    base_conf | install_tree
    start_velmora main --hold=0 --show-status=0 -e sh -c 'echo "$*"' x -style fusion -reverse -name foo
    wait_exit "$last_pid" 15
    [ "$exit_code" = 0 ] || fail "exit code $exit_code"
    printf -- '-style fusion -reverse -name foo\r\n' >"$work/expected"
    cmp "$work/expected" "$work/out.log" || fail "the child got other words: $(od -c "$work/out.log")"
}

# The window keeps its toolkit from starting a session bus where there is
# none, but the child gets the environment as it was: no address when there
# was none, the same address when there was one.
case_child_gets_the_bus_address_as_it_was() {
    base_conf | install_tree
    local address
    for address in "" "unix:path=$work/no-bus"; do
        if [ -n "$address" ]; then
            export DBUS_SESSION_BUS_ADDRESS=$address
        else
            unset DBUS_SESSION_BUS_ADDRESS
        fi
        rm -f "$work/out.log"
        start_velmora main --hold=0 --show-status=0 -e sh -c 'printf "[%s]\\n" "${DBUS_SESSION_BUS_ADDRESS-none}"'
        wait_exit "$last_pid" 15
        [ "$exit_code" = 0 ] || fail "exit code $exit_code"
        printf '[%s]\r\n' "${address:-none}" >"$work/expected"
        cmp "$work/expected" "$work/out.log" || fail "the child got: $(cat "$work/out.log")"
    done
}

# One --unhide gives a hidden instance one dialog, one log line, and its window back.
case_unhide_shows_one_dialog() {
    { base_conf; echo "keycode-0x4a = (toggle 'hide)"; } | install_tree
    start_velmora first -e cat
    local first=$last_pid w
    w=$(window_named '^velmora$')
    keys "$w" j
    wait_for 10 eval '[ -z "$(xdotool search --onlyvisible --name "^velmora$")" ]' ||
        fail "the window did not hide"
    start_velmora second --unhide=1 -e sh -c 'echo SECOND-RAN'
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "second start: exit code $exit_code"
    local dialog
    dialog=$(window_named '^INFO$')
    sleep 1.5
    [ "$(xdotool search --onlyvisible --name '^INFO$' | wc -l)" -eq 1 ] || fail "more than one dialog"
    closing_key "$dialog" Return
    wait_for 10 eval '[ -n "$(xdotool search --onlyvisible --name "^velmora$")" ]' ||
        fail "the window did not come back"
    sleep 1
    [ -z "$(xdotool search --onlyvisible --name '^INFO$')" ] || fail "a second dialog after the first"
    [ "$(grep -c 'slotRaise() is activated; trying to unhide' "$work/first.err")" -eq 1 ] ||
        fail "slotRaise logged $(grep -c 'slotRaise() is activated' "$work/first.err") times"
    kill -0 "$first" || fail "the first instance ended"
    # The window that came back has the keyboard.
    xdotool key --delay 60 h i Return
    expect_log $'hi\r\nhi\r\n'
    ! log_has SECOND-RAN || fail "the second start ran its child"
}

# After a dialog closes the keyboard is the terminal's again: typing goes on
# through the keyboard (XTEST), not to a window named by id. There is no
# window manager, and the pointer is outside the window: nothing but the
# program itself gives the keyboard back.
case_focus_back_after_a_dialog() {
    { echo 'eval = (menu "Left.Send string" "(send-string-dlg)")'; base_conf; } | install_tree
    start_velmora main -e cat
    local w dialog
    w=$(window_named '^velmora$')
    xdotool mousemove 700 550
    xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
    xdotool key F1
    sleep 0.5
    xdotool key Return
    dialog=$(window_named '^Send string$')
    xdotool type --delay 60 'ok'
    xdotool key Return
    expect_log 'ok'
    xdotool key --delay 60 h i Return
    # The dialog sends no line end: the keys typed next join its text.
    expect_log $'okhi\r\nokhi\r\n'
}

# A long press whose binding opens a dialog: the held key's repeats stay out of the dialog.
case_long_press_dialog_gets_no_repeats() {
    { base_conf; echo 'keycode-0x4c = (send "l")'; echo 'long_keycode-0x4c = (send-string-dlg)'; } |
        install_tree
    start_velmora main -e cat
    local w dialog
    w=$(window_named '^velmora$')
    hold_key "$w" l 2.5
    dialog=$(window_named '^Send string$')
    xdotool type --window "$dialog" 'ok'
    closing_key "$dialog" Return
    expect_log 'ok'
    sleep 0.5
    ! grep -q 'lok\|ll' "$work/out.log" || fail "repeats reached the dialog: $(cat "$work/out.log")"
    # The key works again after its long press.
    keys "$w" l Return
    expect_log $'okl\r\nokl\r\n'
}

"case_$case_name"
echo "ok $case_name"

#!/usr/bin/env bash
# End-to-end cases of searching the scrollback and of resizing, with the
# shipped configuration, under Xvfb:
#   search.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

shipped_conf() { cat "$(dirname "$0")/../../etc/velmora.conf"; }

# Pixels of a screenshot in the current match's colour (#ff8700) and in the
# other matches' (#ffd75f).
current_pixels() {
    convert "$1" -fx '(r>0.95&&abs(g-0.53)<0.03&&b<0.05)?1:0' -format '%[fx:int(mean*w*h)]' info:
}
match_pixels() {
    convert "$1" -fx '(r>0.95&&abs(g-0.84)<0.03&&abs(b-0.37)<0.03)?1:0' \
        -format '%[fx:int(mean*w*h)]' info:
}

# Lines 1 … 300, of which "needle 77" and "needle 177" hold the text, and
# then a line to wait for; the view starts at the bottom, far from both.
haystack() { printf '%s' 'seq 1 300 | sed "s/^\(1\{0,1\}77\)$/needle \1/"; echo haystack-done; exec cat'; }

# Return in a dialog, through the X test extension to the focused window: a
# release sent to the window the press closed would never arrive, and the
# server would repeat the key as held.
accept_dialog() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key Return
}

shot() {
    sleep 0.6
    import -window "$1" "$work/$2.png"
    cp "$work/$2.png" "${E2E_SHOT_DIR:-$work}/search-$2.png" 2>/dev/null || true
}

case_desktop_keys_find_and_highlight() {
    shipped_conf | install_tree
    start_velmora main --size=60x20 -e sh -c "$(haystack)"
    local w dialog
    w=$(window_named '^velmora$')
    expect_log 'haystack-done'
    shot "$w" before
    [ "$(current_pixels "$work/before.png")" = 0 ] || fail "a highlight before searching"
    dialog_key "$w" ctrl+shift+f
    dialog=$(window_named '^Search$')
    sleep 0.5
    xdotool type --window "$dialog" 'NEEDLE'
    accept_dialog "$dialog"
    shot "$w" newest
    # "needle 177": the current match, scrolled into view; "needle 77" is
    # 100 lines further back, out of view.
    [ "$(current_pixels "$work/newest.png")" -gt 100 ] || fail "no current match shown"
    [ "$(match_pixels "$work/newest.png")" = 0 ] || fail "another match shown"
    keys "$w" ctrl+shift+Up
    shot "$w" older
    [ "$(current_pixels "$work/older.png")" -gt 100 ] || fail "no current match after Ctrl+Shift+Up"
    cmp -s "$work/newest.png" "$work/older.png" && fail "the view did not move to the older match"
    # Nothing was typed to the child on the way.
    ! log_has 'NEEDLE' || fail "the search text reached the child"
    # A second dialog right after the first takes keys too: a text that is
    # nowhere says so.
    dialog_key "$w" ctrl+shift+f
    dialog=$(window_named '^Search$')
    sleep 0.5
    xdotool type --window "$dialog" 'straw'
    accept_dialog "$dialog"
    expect_err main 'Not found: "straw"'
}

case_phone_keys_find_and_highlight() {
    shipped_conf | install_tree
    start_velmora main --desktop-keys=0 -e sh -c "$(haystack)"
    local w dialog
    w=$(window_named '^velmora$')
    expect_log 'haystack-done'
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/ *Geometry: //p')" = 240x320 ] ||
        fail "window geometry $(xdotool getwindowgeometry "$w")"
    # The left soft key, down to the fifth entry (Search...), select.
    keys "$w" F1
    sleep 0.5
    keys "$w" Down Down Down Down Return
    dialog=$(window_named '^Search$')
    sleep 0.5
    # Keypad digits type digits in a dialog.
    keys "$dialog" 7 7
    accept_dialog "$dialog"
    shot "$w" phone
    # "77" is in 77, 177 and 277: the newest is current, the other lines
    # on view are marked too.
    [ "$(current_pixels "$work/phone.png")" -gt 50 ] || fail "no current match shown"
}

# The rows of the saved screen that hold the line, joined, and each of them
# as wide as the screen or the line's last piece.
saved_rows_hold() {
    local saved=$1 width=$2 rest=$3
    while [ ${#rest} -gt 0 ]; do
        grep -q -x -F "${rest:0:$width}" "$saved" || return 1
        rest=${rest:$width}
    done
}

save_screen() {
    rm -f "$work/tree/var/log/velmora-screen.txt"
    # Save screen... from the left menu (the Menu key), its eighth entry.
    keys "$1" Menu
    sleep 0.5
    keys "$1" Down Down Down Down Down Down Down Return
    wait_for 10 test -s "$work/tree/var/log/velmora-screen.txt" || fail "the screen was not saved"
}

# A line wider than the screen stays whole through a narrower and a wider
# window: the child is told the new size, the text is wrapped again.
case_resize_keeps_wrapped_text() {
    shipped_conf | install_tree
    local line saved="$work/tree/var/log/velmora-screen.txt"
    line=$(printf 'A%.0s' $(seq 60))$(printf 'B%.0s' $(seq 40))
    start_velmora main --size=80x24 -e sh -c "echo $line; stty size; exec sh"
    local w geometry narrow
    w=$(window_named '^velmora$')
    expect_log '24 80'
    geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/ *Geometry: //p')
    xdotool windowsize "$w" $((${geometry%x*} / 2)) "${geometry#*x}"
    sleep 1
    keys "$w" s t t y space s i z e Return
    wait_for 10 eval 'narrow=$(grep -a -o "^24 [1-7][0-9]" "$work/out.log" | head -n 1); [ -n "$narrow" ]' ||
        fail "no narrower size reported"
    narrow=${narrow#24 }
    save_screen "$w"
    saved_rows_hold "$saved" "$narrow" "$line" || fail "not in rows of $narrow: $(cat "$saved")"
    xdotool windowsize "$w" "${geometry%x*}" "${geometry#*x}"
    sleep 1
    keys "$w" s t t y space s i z e Return
    wait_for 10 eval '[ "$(grep -a -c -F "24 80" "$work/out.log")" -ge 2 ]' || fail "not 80 columns again"
    save_screen "$w"
    saved_rows_hold "$saved" 80 "$line" || fail "not in rows of 80: $(cat "$saved")"
}

# The same text narrowed in tmux, which wraps its panes again too: the rows
# of text are the same (tmux may show fewer of them on the screen: it keeps
# the cursor on its row, so its scrollback is read as well).
case_reflow_as_tmux() {
    shipped_conf | install_tree
    printf 'hello world, this line wraps at thirty and again\r\nshort\r\nx\344\270\255\346\226\207\345\255\227\347\254\246\345\256\275\345\255\227\347\254\246\345\234\250\350\277\231\351\207\214\346\215\242\350\241\214 wide end\r\ne\314\201e\314\201 marks go with their letters, all the way\r\n' >"$work/text"
    start_velmora main --size=30x16 -e sh -c "cat '$work/text'; echo text-done; exec sh"
    local w geometry narrow
    w=$(window_named '^velmora$')
    expect_log 'text-done'
    geometry=$(xdotool getwindowgeometry "$w" | sed -n 's/ *Geometry: //p')
    xdotool windowsize "$w" $((${geometry%x*} * 2 / 3)) "${geometry#*x}"
    sleep 1
    keys "$w" s t t y space s i z e Return
    wait_for 10 eval 'narrow=$(grep -a -o "^16 [12][0-9]" "$work/out.log" | head -n 1); [ -n "$narrow" ]' ||
        fail "no narrower size reported"
    narrow=${narrow#16 }
    save_screen "$w"
    sed -n '/^text-done$/q;p' "$work/tree/var/log/velmora-screen.txt" | grep -v '^$' >"$work/ours"

    local tmux="tmux -L velmora-e2e-$$ -f /dev/null"
    $tmux new-session -d -x 30 -y 16 "cat '$work/text'; exec sleep 60"
    $tmux set -g status off
    sleep 0.5
    $tmux resize-window -x "$narrow" -y 16
    sleep 0.5
    $tmux capture-pane -p -S - | sed 's/ *$//' | grep -v '^$' >"$work/theirs"
    $tmux kill-server
    [ -s "$work/theirs" ] || fail "tmux showed nothing"
    diff "$work/theirs" "$work/ours" >"$work/diff" || fail "at $narrow columns, tmux (<) and velmora (>) differ: $(cat "$work/diff")"
}

"case_$case_name"

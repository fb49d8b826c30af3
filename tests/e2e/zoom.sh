#!/usr/bin/env bash
# One end-to-end case of zooming and of the sign of a scrolled-back view,
# with the shipped configuration, under Xvfb:
#   zoom.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"

start_x

shipped_conf() { cat "$(dirname "$0")/../../etc/velmora.conf"; }

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

# A child that draws a block of ten magenta cells and writes the size the
# terminal gave it, at start and at every SIGWINCH.
block_child=(bash -c 'f() { printf "\033[H\033[2J\033[?25l\033[48;2;255;0;255m%10s\033[m\r\nsize=%s\r\n" "" "$(stty size)"; }
trap f WINCH; f; while :; do sleep 0.1; done')

sizes() { grep -a -o 'size=[0-9]* [0-9]*' "$work/out.log" 2>/dev/null | wc -l; }
last_size() { grep -a -o 'size=[0-9]* [0-9]*' "$work/out.log" | tail -n 1 | cut -d= -f2; }
# The sizes velmora gave the pseudo-terminal, as its diagnostic log says.
sizes_set() { grep -a -c 'Setting text buffer size: ' "$work/main.err" || true; }
last_size_set() { grep -a -o 'Setting text buffer size: [0-9]*x[0-9]*' "$work/main.err" | tail -n 1 | sed 's/.*: //; s/x/ /'; }

# After the keys of "$@", the child is told a new size; the screen is then
# shot and the block measured: cell_w, cell_h from its ten cells, and the
# size the child was told (rows, columns).
seen=0
measure_after() {
    "$@"
    if ! wait_for 10 eval '[ "$(sizes)" -gt "$seen" ]'; then
        fail "the child was told no new size"
    fi
    # Every step of several keys may tell a size: wait until they stop (a
    # sanitizer build takes more than a second for a step) and the child has
    # answered the last size velmora set.
    local now set_now set_seen end=$((SECONDS + 60))
    seen=$(sizes)
    set_seen=$(sizes_set)
    while sleep 1.5; now=$(sizes) set_now=$(sizes_set)
        [ "$now" -gt "$seen" ] || [ "$set_now" -gt "$set_seen" ] || [ "$(last_size)" != "$(last_size_set)" ]; do
        [ $SECONDS -lt $end ] || fail "the sizes do not settle: velmora set $(last_size_set), the child has $(last_size)"
        seen=$now set_seen=$set_now
    done
    import -window "$w" "$work/shot.png"
    local box
    # The block's bounding box: every other pixel made black, then trimmed.
    box=$(convert "$work/shot.png" -fill black +opaque '#ff00ff' -format '%@' info:)
    local bw=${box%%x*} rest=${box#*x}
    local bh=${rest%%+*}
    cell_w=$((bw / 10))
    cell_h=$bh
    [ $((cell_w * 10)) -eq "$bw" ] || fail "the block is $bw pixels wide, not ten cells"
    told=$(last_size)
    # The content area is 240x264 (the window less the title strip and the soft-key bar).
    local expected="$((264 / cell_h)) $((240 / cell_w))"
    [ "$told" = "$expected" ] || fail "told $told, cells of ${cell_w}x$cell_h make $expected"
    echo "cells ${cell_w}x$cell_h, size $told"
}

same_as() {
    [ "$cell_w $cell_h $told" = "$1" ] || fail "now ${cell_w}x$cell_h $told, expected $1"
}

case_zoom_with_desktop_keys_and_wheel() {
    shipped_conf | install_tree
    start_velmora main -e "${block_child[@]}"
    w=$(window_named '^velmora$')
    focus "$w"
    measure_after true
    local start="$cell_w $cell_h $told" start_w=$cell_w
    measure_after xdotool key --delay 80 ctrl+plus ctrl+plus ctrl+plus
    [ "$cell_w" -gt "$start_w" ] || fail "Ctrl++ made the cells no larger"
    local larger="$cell_w $cell_h $told"
    measure_after xdotool key ctrl+0
    same_as "$start"
    measure_after xdotool key --delay 80 ctrl+minus ctrl+minus ctrl+minus
    [ "$cell_w" -lt "$start_w" ] || fail "Ctrl+- made the cells no smaller"
    local smaller="$cell_w $cell_h $told"
    measure_after xdotool key --delay 80 ctrl+equal ctrl+equal ctrl+equal
    same_as "$start"
    measure_after xdotool key --delay 80 ctrl+equal ctrl+equal ctrl+equal
    same_as "$larger"
    xdotool key ctrl+0
    # The wheel with Ctrl held: up is larger, down smaller, a step each.
    xdotool mousemove --window "$w" 120 150
    measure_after eval 'xdotool keydown ctrl; for i in 1 2 3; do xdotool click 5; sleep 0.08; done; xdotool keyup ctrl'
    same_as "$smaller"
    measure_after eval 'xdotool keydown ctrl; for i in 1 2 3 4 5 6; do xdotool click 4; sleep 0.08; done; xdotool keyup ctrl'
    same_as "$larger"
    # The window kept its size all along.
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 240x320' || fail "the window changed its size"
}

# The right-edge bar, from a screenshot: the number of pixels of the
# suggestion colour in the content area's right three columns, and anywhere.
cyan_at_edge() { convert "$work/$1" -crop 3x264+237+26 +repage -fill black +opaque '#00ffff' -fill white -opaque '#00ffff' -format '%[fx:int(mean*w*h)]' info:; }
cyan_anywhere() { convert "$work/$1" -fill black +opaque '#00ffff' -fill white -opaque '#00ffff' -format '%[fx:int(mean*w*h)]' info:; }
title_of() { xdotool getwindowname "$1"; }

case_scrolled_back_view_is_shown() {
    shipped_conf | install_tree
    start_velmora main -e bash -c 'seq 1 300; printf "end-of-output"; sleep 100'
    w=$(window_named '^velmora$')
    focus "$w"
    expect_log 'end-of-output'
    sleep 0.5
    import -window "$w" "$work/live.png"
    [ "$(cyan_anywhere live.png)" -eq 0 ] || fail "the live screen shows the suggestion colour"
    [ "$(title_of "$w")" = velmora ] || fail "title at the live screen: $(title_of "$w")"
    xdotool key --delay 100 shift+Prior shift+Prior
    # Ten rows of 264 / 26 pixels: a page is nine lines.
    wait_for 5 eval '[ "$(title_of "$w")" = "velmora -18 lines" ]' ||
        fail "title while scrolled back: $(title_of "$w")"
    sleep 0.3
    import -window "$w" "$work/back.png"
    local edge all
    edge=$(cyan_at_edge back.png)
    all=$(cyan_anywhere back.png)
    [ "$edge" -ge 18 ] || fail "no bar at the right edge ($edge pixels)"
    [ "$edge" -eq "$all" ] || fail "the suggestion colour outside the bar ($all against $edge)"
    # Two pages back of some thirty: the bar stands in the lowest tenth.
    local top
    top=$(convert "$work/back.png" -crop 3x264+237+26 +repage -fill black +opaque '#00ffff' -format '%@' info:)
    top=${top##*+}
    [ "$top" -gt 220 ] || fail "the bar stands at $top, not near the bottom"
    xdotool key --delay 100 shift+Next shift+Next
    wait_for 5 eval '[ "$(title_of "$w")" = velmora ]' || fail "title back home: $(title_of "$w")"
    sleep 0.3
    import -window "$w" "$work/home.png"
    local differ
    differ=$(compare -metric AE "$work/live.png" "$work/home.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || fail "back at the live screen $differ pixels differ from before"
}

# The phone's keys, with the installed phone key map: the volume keys zoom.
case_zoom_with_phone_keys() {
    shipped_conf | install_tree
    start_velmora main --desktop-keys=0 -e "${block_child[@]}"
    w=$(window_named '^velmora')
    measure_after true
    local start="$cell_w $cell_h $told" start_w=$cell_w
    measure_after keys "$w" XF86AudioRaiseVolume XF86AudioRaiseVolume XF86AudioRaiseVolume
    [ "$cell_w" -gt "$start_w" ] || fail "the volume key made the cells no larger"
    measure_after keys "$w" XF86AudioLowerVolume XF86AudioLowerVolume XF86AudioLowerVolume
    same_as "$start"
}

# A long Up goes a page back, a long Right to the live screen again.
case_scrolled_back_with_phone_keys() {
    shipped_conf | install_tree
    start_velmora main --desktop-keys=0 -e bash -c 'seq 1 300; printf "end-of-output"; sleep 100'
    w=$(window_named '^velmora')
    expect_log 'end-of-output'
    sleep 0.5
    import -window "$w" "$work/live.png"
    hold_key "$w" Up 1
    wait_for 5 eval 'title_of "$w" | grep -q -E "^velmora -[1-9][0-9]* lines"' ||
        fail "title while scrolled back: $(title_of "$w")"
    sleep 0.3
    import -window "$w" "$work/back.png"
    [ "$(cyan_at_edge back.png)" -ge 6 ] || fail "no bar at the right edge"
    hold_key "$w" Right 1
    wait_for 5 eval '! title_of "$w" | grep -q lines' || fail "title back home: $(title_of "$w")"
    sleep 0.3
    import -window "$w" "$work/home.png"
    local differ
    differ=$(compare -metric AE "$work/live.png" "$work/home.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || fail "back at the live screen $differ pixels differ from before"
}

# Predictive typing on the phone's keys: long clear switches it on, 5 and 7
# propose "ls" (the history has it), Down the next word, clear takes presses
# back, select takes the word and ends the line.
case_predictive_word_with_phone_keys() {
    shipped_conf | install_tree
    printf 'ls -l\nls\n' >"$work/history"
    HISTFILE="$work/history" start_velmora main --desktop-keys=0 -e cat
    w=$(window_named '^velmora')
    hold_key "$w" BackSpace 1
    keys "$w" 5 7
    wait_for 5 eval 'title_of "$w" | grep -q -F "\"ls\""' || fail "no ls proposed: $(title_of "$w")"
    keys "$w" Down
    wait_for 5 eval '! title_of "$w" | grep -q -F "\"ls\""' || fail "Down kept ls: $(title_of "$w")"
    keys "$w" BackSpace BackSpace
    wait_for 5 eval '! title_of "$w" | grep -q "\""' || fail "still proposing: $(title_of "$w")"
    keys "$w" 5 7 Return
    expect_log $'ls\r\nls\r\n'
    ! log_has $'\x7f' || fail "clear sent an erase while a word was typed"
}

"case_$case_name"

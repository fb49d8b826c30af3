#!/usr/bin/env bash
# One fault case of the installed program under Xvfb:
#   run.sh CASE BUILD_DIR
# FLOOD_MB sets the size of the flood cases (default 150); the measured
# figures (peak memory, time to quit) are printed as "measured: ...".
case_name=$1
shift
source "$(dirname "$0")/../e2e/lib.sh"

flood_mb=${FLOOD_MB:-150}
flooder="$build/tests/channel_flood"
peer="$build/tests/qcop_peer"

start_x

# Q quits, A and Return reach the child, H hides the window.
fault_conf() {
    cat <<'CONF'
[set-key]
keycode-0x51 = (quit)
keycode-0x41 = (send "a")
keycode-0x1004 = (send "\n")
keycode-0x48 = (toggle 'hide)
CONF
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2>/dev/null; }
measured() { echo "measured: $*"; }

# Presses Q and waits at most $2 seconds for the program to end; prints the time taken.
quit_and_time() {
    local w=$1 limit=$2 start
    start=$(now_ms)
    closing_key "$w" q
    wait_exit "$last_pid" "$limit"
    [ "$exit_code" = 0 ] || fail "quit: exit code $exit_code"
    quit_ms=$(($(now_ms) - start))
}

# The child writes FLOOD_MB of lines; memory stays bounded, the output is all
# shown, and quit still ends the program afterwards.
case_flood() {
    fault_conf | install_tree
    local lines='the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ'
    # AddressSanitizer keeps 256 MB of freed memory by default; in a sanitizer
    # tree a small quarantine leaves the bound its meaning.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=16"
    # No log rotation: the last lines and the status must land in the same file.
    start_velmora main --hold=1 --max-log-file-size=0 \
        -e sh -c "sleep 1; yes '$lines' | head -c ${flood_mb}M; echo; echo flood-done"
    local w start peak=0 rss
    w=$(window_named '^velmora$')
    xdotool windowsize "$w" 800 600
    start=$(now_ms)
    until log_has 'EXITED with success'; do
        kill -0 "$last_pid" 2>/dev/null || fail "the program ended during the flood"
        rss=$(status_kb "$last_pid" VmRSS)
        [ -n "$rss" ] && [ "$rss" -gt "$peak" ] && peak=$rss
        [ $(($(now_ms) - start)) -lt 300000 ] || fail "the flood was not shown within 300 s"
        sleep 0.2
    done
    local took=$(($(now_ms) - start - 1000)) hwm
    hwm=$(status_kb "$last_pid" VmHWM)
    expect_log 'flood-done'
    quit_and_time "$w" 10
    measured "flood of ${flood_mb} MB shown in ${took} ms; peak RSS $((hwm / 1024)) MB" \
        "(sampled $((peak / 1024)) MB); quit took ${quit_ms} ms"
    # The screen log and the block queue are bounded: nothing near the flood's size is kept.
    [ $((hwm / 1024)) -lt 200 ] || fail "peak RSS $((hwm / 1024)) MB"
}

# PASTE_MB (default 5) of lines pasted into a child that reads after a pause:
# all of it arrives; printed: the time until it has, and the memory it took.
case_large_paste() {
    local paste_mb=${PASTE_MB:-5}
    python3 -c 'import sys
line = "paste line %08d " + "abcdefghijklmnopqrstuvwxyz0123456789" * 2 + "\n"
for i in range(int(sys.argv[1]) * 1048576 // 92):
    sys.stdout.write(line % i)' "$paste_mb" >"$work/paste.txt"
    xclip -selection clipboard <"$work/paste.txt"
    { echo 'desktop-keys = 1'; fault_conf; } | install_tree
    start_velmora main --size=80x24 --hold=0 -e sh -c "sleep 2; cat >$work/got"
    local w before start size
    w=$(window_named '^velmora$')
    xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
    sleep 0.3
    before=$(status_kb "$last_pid" VmHWM)
    start=$(now_ms)
    xdotool key ctrl+shift+v
    size=$(stat -c %s "$work/paste.txt")
    wait_for 120 eval '[ "$(stat -c %s "$work/got" 2>/dev/null || echo 0)" -ge "$size" ]' ||
        fail "the paste did not arrive"
    local took=$(($(now_ms) - start)) hwm
    hwm=$(status_kb "$last_pid" VmHWM)
    cmp "$work/paste.txt" "$work/got" || fail "the paste arrived changed"
    measured "paste of $size bytes read by the child ${took} ms after the paste (2 s of it" \
        "before the child reads); peak RSS $((before / 1024)) MB before, $((hwm / 1024)) MB after"
}

# Quit in the middle of an endless flood ends the program.
case_quit_during_flood() {
    fault_conf | install_tree
    start_velmora main --hold=1 -e yes 'endless output to the screen'
    local w
    w=$(window_named '^velmora$')
    expect_log 'endless output'
    sleep 2
    quit_and_time "$w" 10
    measured "quit during a flood took ${quit_ms} ms"
}

# A child that ignores SIGHUP and SIGTERM is killed: quit still ends the program.
case_child_ignores_hangup() {
    fault_conf | install_tree
    start_velmora main -e sh -c 'trap "" HUP TERM; echo ready; while :; do sleep 0.2; done'
    local w
    w=$(window_named '^velmora$')
    expect_log ready
    quit_and_time "$w" 5
    measured "quit with a child ignoring SIGHUP and SIGTERM took ${quit_ms} ms"
    [ "$quit_ms" -lt 3000 ] || fail "quit took ${quit_ms} ms"
}

# The status of a child that dies of a signal, cannot be run, or whose shell
# is missing is shown; the program ends with the child or holds until a key.
case_child_status() {
    fault_conf | install_tree
    local hold status
    while IFS='|' read -r hold status cmd; do
        : >"$work/out.log"
        if [ "$cmd" = "missing shell" ]; then
            SHELL=/nonexistent/shell start_velmora main --hold="$hold"
        else
            eval "start_velmora main --hold=$hold -e $cmd"
        fi
        expect_log "$status"
        if [ "$hold" = 0 ]; then
            wait_exit "$last_pid" 10
        else
            local w
            w=$(window_named '^velmora$')
            sleep 0.3
            wait_exit "$last_pid" 0
            [ "$exit_code" = running ] || fail "$cmd: ended despite hold"
            closing_key "$w" a
            wait_exit "$last_pid" 10
        fi
        [ "$exit_code" = 0 ] || fail "$cmd: exit code $exit_code"
    done <<'CASES'
0|TERMINATED ABNORMALLY|sh -c 'kill -KILL $$'
1|TERMINATED ABNORMALLY|sh -c 'kill -SEGV $$'
0|EXITED with code 1|/nonexistent/program
1|EXITED with code 1|missing shell
CASES
}

# A background process keeps the terminal open after the child's end: the
# program still ends with the child, and quit still ends it while it holds.
case_background_holds_terminal() {
    fault_conf | install_tree
    start_velmora main --hold=0 -e sh -c "sleep 30 & echo \$! >'$work/bg.pid'; echo started"
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "without hold: exit code $exit_code"
    expect_log 'EXITED with success'
    kill -0 "$(cat "$work/bg.pid")" || fail "the background process did not survive"
    kill "$(cat "$work/bg.pid")"

    start_velmora main --hold=1 -e sh -c "sleep 30 & echo \$! >'$work/bg.pid'; echo started"
    local w
    w=$(window_named '^velmora$')
    expect_log 'EXITED with success'
    quit_and_time "$w" 5
    kill "$(cat "$work/bg.pid")" 2>/dev/null || true
    measured "quit with a background process holding the terminal took ${quit_ms} ms"
}

# The log's directory is removed while output flows: the terminal goes on,
# the failure is reported once, and the log resumes once the directory is back.
case_log_dir_removed() {
    fault_conf | install_tree
    mkdir "$work/logs"
    start_velmora main --log-file="$work/logs/out.log" --max-log-file-size=2000 -e sh -c \
        "echo before; while [ ! -e '$work/go' ]; do sleep 0.05; done
         i=0; while [ \$i -lt 3000 ]; do echo \"line \$i\"; i=\$((i+1)); done
         while [ ! -e '$work/go2' ]; do sleep 0.05; done; echo after-marker"
    window_named '^velmora$' >/dev/null
    wait_for 10 grep -q before "$work/logs/out.log" || fail "no log at the start"
    rm -rf "$work/logs"
    touch "$work/go"
    expect_err main "Log file isn't open"
    mkdir "$work/logs"
    touch "$work/go2"
    wait_for 10 grep -q after-marker "$work/logs/out.log" || fail "the log did not resume"
    [ "$(grep -c "Log file isn't" "$work/main.err")" = 1 ] || fail "not reported once"
    kill -0 "$last_pid" || fail "the program ended"
}

# The disk is full (/dev/full as the log): the failure is reported once, the
# terminal goes on.
case_log_disk_full() {
    fault_conf | install_tree
    start_velmora main --log-file=/dev/full --hold=1 -e sh -c \
        'i=0; while [ $i -lt 2000 ]; do echo "line $i of output"; i=$((i+1)); done; echo done'
    local w
    w=$(window_named '^velmora$')
    expect_err main "Log file isn't written"
    sleep 1
    [ "$(grep -c "Log file isn't" "$work/main.err")" = 1 ] || fail "not reported once"
    quit_and_time "$w" 5
}

# A start-up expression shows a file before the child starts.
case_start_up_shows_a_file() {
    fault_conf | install_tree
    echo 'shown at start-up' >"$work/note.txt"
    start_velmora main "--eval=(cat-dlg \"$work/note.txt\")" -e cat
    local w
    w=$(window_named '^velmora$')
    expect_log 'shown at start-up'
    keys "$w" a
    expect_log 'a'
    quit_and_time "$w" 5
}

socket_path() { echo "$XDG_RUNTIME_DIR/qcop-nimbrel"; }

# Another user's message is ignored even when it reaches the socket; the
# owner's own message is heard.
case_channel_other_user() {
    getent passwd nobody >/dev/null && [ "$(id -u)" = 0 ] || { echo "skip: needs root and nobody"; return; }
    local usage=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$peer" >/dev/null 2>&1 || usage=$?
    [ $usage = 2 ] || { echo "skip: nobody cannot run the helper here"; return; }
    fault_conf | install_tree
    start_velmora main -e cat
    local w first=$last_pid
    w=$(window_named '^velmora$')
    keys "$w" h # hidden
    wait_for 5 eval '[ -z "$(xdotool search --onlyvisible --name "^velmora$")" ]' || fail "not hidden"
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$peer" send nimbrel 'show()' &&
        fail "nobody reached the channel through its directory"
    chmod 0711 "$work" "$XDG_RUNTIME_DIR"
    chmod 0777 "$(socket_path)"
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$peer" raw-send "$(socket_path)" 'show()' ||
        fail "nobody could not connect to the opened socket"
    chmod 0700 "$work" "$XDG_RUNTIME_DIR"
    sleep 1
    ! err_has main 'show() is called by QCop' || fail "another user's message was delivered"
    [ -z "$(xdotool search --onlyvisible --name '^velmora$')" ] || fail "shown for another user"
    "$peer" send nimbrel 'show()' || fail "the owner's message was not written"
    expect_err main 'show() is called by QCop'
    closing_key "$(window_named '^INFO$')" Return
    kill -0 "$first" || fail "the program ended"
}

# A socket left by a killed instance neither blocks a new instance nor makes
# a start with --unhide=1 exit.
case_channel_stale_socket() {
    fault_conf | install_tree
    start_velmora killed -e cat
    window_named '^velmora$' >/dev/null
    kill -KILL "$last_pid"
    wait "$last_pid" 2>/dev/null || true
    [ -S "$(socket_path)" ] || fail "no stale socket left"

    start_velmora unhide --unhide=1 -e sh -c 'echo unhide-ran'
    expect_log unhide-ran
    local second=$last_pid
    wait_exit "$second" 0
    [ "$exit_code" = running ] || fail "--unhide=1 exited on a stale socket"
    start_velmora third --unhide=1 -e sh -c 'echo third-ran'
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "the hand-over to the new instance failed: $exit_code"
    ! log_has third-ran || fail "the third start ran its child"
    expect_err unhide 'show() is called by QCop'
    kill "$second"
}

# Hundreds of connections that send nothing, half a frame or garbage, more
# than the program has descriptors, block neither the window nor the channel.
case_channel_connection_flood() {
    fault_conf | install_tree
    # Fewer descriptors than connections: the flood must not use them all up.
    (
        ulimit -n 256
        exec "$program" --log-file="$work/out.log" -e cat 2>"$work/main.err"
    ) &
    last_pid=$!
    pids+=($last_pid)
    local w
    w=$(window_named '^velmora$')
    local mode made flooders=()
    for mode in idle partial garbage; do
        "$flooder" "$(socket_path)" 500 4000 "$mode" >"$work/flood-$mode" &
        flooders+=($!)
    done
    pids+=("${flooders[@]}")
    wait_for 10 eval '[ -s "$work/flood-garbage" ] && [ -s "$work/flood-idle" ] && [ -s "$work/flood-partial" ]' ||
        fail "the flooders did not connect"
    for mode in idle partial garbage; do
        made=$(cat "$work/flood-$mode")
        [ "$made" -gt 0 ] || fail "no $mode connection made"
        measured "$made $mode connections held"
    done
    keys "$w" a Return
    expect_log $'a\r\n' 5
    "$peer" send nimbrel 'raise()' || fail "a message did not get through the flood"
    expect_err main 'raise() is called by QCop'
    closing_key "$(window_named '^INFO$')" Return
    wait "${flooders[@]}"
    # The channel still serves after the flood.
    start_velmora again --unhide=1 -e sh -c 'echo again-ran'
    wait_exit "$last_pid" 10
    [ "$exit_code" = 0 ] || fail "the hand-over after the flood failed: $exit_code"
}

"case_$case_name"
echo "ok $case_name"

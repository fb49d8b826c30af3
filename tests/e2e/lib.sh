# Helpers for the end-to-end cases: a private X server, the installed tree,
# the program's logs, key events through xdotool, screenshots.
set -euo pipefail

build=$1
work=$(mktemp -d)
program="$work/tree/bin/velmora"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    # A child of the terminal may still be writing there (a shell's history
    # as it is hung up): try once more, and leave it if it still holds on.
    if [ "${KEEP_E2E:-}" ]; then
        echo "kept $work"
    else
        rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" || true; }
    fi
}
trap cleanup EXIT

# On stderr, so a failure inside $(...) is seen too.
fail() {
    {
        echo "FAIL: $*"
        for f in "$work"/*.err "$work"/out.log; do
            [ -f "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
        done
    } >&2
    exit 1
}

# Waits until a command succeeds, at most $1 seconds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

start_x() {
    # -noreset: a server that resets when its last client leaves refuses the
    # next one for a moment, and forgets the key repeat rates set with xset.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset -ardelay 300 -arinterval 50 \
        3>"$work/display" >"$work/xvfb.err" 2>&1 &
    pids+=($!)
    wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$work/display")"
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    unset VELMORA_DIALOG_TIMEOUT_MS
}

# The installed tree with a main configuration file of the case's own.
install_tree() {
    # Installs of one build tree write its install manifest: one at a time.
    flock "$build/install.lock" cmake --install "$build" --prefix "$work/tree" >/dev/null
    cat >"$work/tree/etc/velmora.conf"
}

# Starts velmora in the background; its stderr goes to $work/NAME.err.
start_velmora() {
    local name=$1
    shift
    "$program" --log-file="$work/out.log" "$@" 2>"$work/$name.err" &
    last_pid=$!
    pids+=($last_pid)
}

# The id of the first window whose title matches the pattern.
window_named() {
    local pattern=$1 id=""
    wait_for 20 eval 'id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1); [ -n "$id" ]' ||
        fail "no window named $pattern"
    echo "$id"
}

# Whether a file holds the text exactly, line ends and all (grep would take
# each line of a text for a pattern of its own, and an empty one matches
# anything).
file_has() {
    python3 -c 'import os, sys
try:
    data = open(sys.argv[2], "rb").read()
except OSError:
    sys.exit(1)
sys.exit(0 if os.fsencode(sys.argv[1]) in data else 1)' "$1" "$2"
}
# Whether a text holds another exactly.
text_has() { [[ $2 == *"$1"* ]]; }

log_has() { file_has "$1" "$work/out.log"; }
expect_log() { wait_for "${2:-10}" log_has "$1" || fail "output log lacks: $1"; }
err_has() { file_has "$2" "$work/$1.err"; }
expect_err() { wait_for 10 err_has "$1" "$2" || fail "$1.err lacks: $2"; }

# Sends key events to a window (no auto-repeat).
keys() {
    local window=$1
    shift
    xdotool key --window "$window" --delay 60 "$@"
}

# A key or chord whose press opens a dialog. xdotool sends each event
# through the X test extension only while the window it was given has the
# focus, and the rest as events sent to that window: once the dialog has
# taken the focus, the releases never reach the server, which then holds
# Ctrl and Shift down for every key typed later (a line edit takes no
# control character, Return with Ctrl is no dialog's default). Sent to the
# focused window, every event goes through the test extension.
dialog_key() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --delay 60 "$2"
}

# A key that closes the window it goes to: the release may find the window
# gone, or go out as a sent event once the focus has moved, and the server
# would then hold the key down. A release through the test extension follows
# (the server drops one for a key that is not down).
closing_key() {
    xdotool key --window "$1" "$2" 2>/dev/null || true
    xdotool keyup "$2" 2>/dev/null || true
}

# Holds a key down through the X test extension, so it auto-repeats.
hold_key() {
    local window=$1 key=$2 seconds=$3
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool keydown "$key"
    sleep "$seconds"
    xdotool keyup "$key"
}

# Waits at most $2 seconds for a process to end; sets exit_code (or "running").
wait_exit() {
    local pid=$1 end=$((SECONDS + $2))
    while kill -0 "$pid" 2>/dev/null && ! grep -q '^Z' "/proc/$pid/stat" 2>/dev/null; do
        if [ $SECONDS -ge $end ]; then
            exit_code=running
            return
        fi
        sleep 0.1
    done
    exit_code=0
    wait "$pid" || exit_code=$?
}

#!/usr/bin/env bash
# The installed tree carries the terminfo entry, and the installed program,
# started as a desktop launcher starts it (no TERM, no TERMINFO_DIRS, nothing
# installed system-wide), gives its child a TERM that the child can look up.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source passes tic's checks without a word.
source=$(dirname "$0")/../../etc/terminfo/velmora.ti
checked=$(tic -c -x "$source" 2>&1)
[ -z "$checked" ] || { echo "tic -c: $checked"; exit 1; }

# Installs of one build tree write its install manifest: one at a time.
flock "$build/install.lock" cmake --install "$build" --prefix "$work/tree" >/dev/null
terminfo=$work/tree/share/terminfo
for name in x/xterm-velmora-256color v/velmora v/velmora-256color; do
    test -f "$terminfo/$name" || { echo "missing share/terminfo/$name"; exit 1; }
done

# Only the tree is searched: no TERMINFO, no ~/.terminfo, no empty entry
# that would stand for the system's places.
unset TERMINFO
export HOME=$work
TERMINFO_DIRS=$terminfo infocmp -x velmora >"$work/entry"
grep -q "from file: $terminfo/v/velmora\$" "$work/entry" || { cat "$work/entry"; exit 1; }
# One entry under all its names.
TERMINFO_DIRS=$terminfo infocmp -x xterm-velmora-256color >"$work/first"
[ "$(grep -v 'from file' "$work/first")" = "$(grep -v 'from file' "$work/entry")" ] ||
    { echo "xterm-velmora-256color is not velmora"; exit 1; }
expect() { # what, expected, command...
    local what=$1 expected=$2 got
    shift 2
    got=$("$@")
    [ "$got" = "$expected" ] || { echo "$what: $(printf %q "$got"), not $(printf %q "$expected")"; exit 1; }
}
export TERMINFO_DIRS=$terminfo
expect "cup 4 9" $'\e[5;10H' tput -T velmora cup 4 9
expect "setaf 196 of the alias" $'\e[38;5;196m' tput -T velmora-256color setaf 196
expect "bracketed paste on" $'\e[?2004h' tput -T velmora BE
expect "the keypad's plus" $'\eOk' tput -T xterm-velmora-256color kpADD
# The stops follow tab-size: the entry names no distance.
expect "initial tab stops" "-1" tput -T velmora it
unset TERMINFO_DIRS

runtime=$work/runtime
mkdir -m 700 "$runtime"
env -i HOME="$work" PATH="$PATH" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
    VELMORA_DIALOG_TIMEOUT_MS=0 timeout 60 "$work/tree/bin/velmora" --hold=0 --unhide=0 \
    -e sh -c 'exec >"$0" 2>&1; echo "TERM=$TERM"; echo "TERMINFO_DIRS=$TERMINFO_DIRS"
              echo "COLORTERM=$COLORTERM"; tput cup 4 9' "$work/child" >/dev/null 2>&1
expect "the child's TERM" "TERM=xterm-velmora-256color" sed -n 1p "$work/child"
# The tree as the program names its own files: bin/.. of where it was started.
expect "the child's TERMINFO_DIRS" "TERMINFO_DIRS=$work/tree/bin/../share/terminfo:" sed -n 2p "$work/child"
expect "the child's COLORTERM" "COLORTERM=truecolor" sed -n 3p "$work/child"
expect "the child's cup 4 9" $'\e[5;10H' sed -n 4p "$work/child"
echo "installed terminfo ok"

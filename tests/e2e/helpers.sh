#!/usr/bin/env bash
# The end-to-end helpers that check text must fail when the text is absent:
#   helpers.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"

problems=0
# Runs a check in a subshell (fail exits); it must succeed or fail as said.
must() {
    local want=$1
    shift
    if ("$@") >/dev/null 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "expected $want, got $got: $*"
        problems=$((problems + 1))
    fi
}

# What a case once passed with: cat was expected, the log held the keys.
printf '22228' >"$work/out.log"
printf '[INFO]    started\n' >"$work/main.err"
must fail log_has $'cat\r\ncat\r\n'
must fail log_has $'LONG\r\nLONG'
must fail log_has $'\r\n'
must fail expect_log $'cat\r\n' 1
must fail err_has main $'QApplication::exit() is called\n'
must fail expect_err main 'QApplication::exit() is called'
must fail text_has $'b\n' $'a\nc'
must fail text_has '[x]' 'x'

printf 'typed cat\r\ncat\r\n' >"$work/out.log"
printf '[INFO]    QApplication::exit() is called\n' >"$work/main.err"
must pass log_has $'cat\r\ncat\r\n'
must pass expect_log $'cat\r\n' 1
must pass err_has main $'QApplication::exit() is called\n'
must pass expect_err main 'QApplication::exit() is called'
must pass text_has $'b\nc' $'a\nb\nc'
must fail file_has 'x' "$work/no-such-file"

[ "$problems" -eq 0 ] || { echo "FAIL: $problems helper checks"; exit 1; }
echo "every helper fails without its text"

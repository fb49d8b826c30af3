#!/usr/bin/env bash
# The manual page says what --help says: every option with its parameter,
# default and description; it documents every script function the
# interpreter knows; and groff reads it without a warning.
#   manpage.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
page=$build/share/man/man1/velmora.1
fail() { echo "$*"; exit 1; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"

# One long line per paragraph, no hyphenation, no justification, so a text
# can be looked for in it whatever its length.
groff -man -Tutf8 -P-cbou -rLL=2000n -rHY=0 "$page" 2>/dev/null | tr -s ' \t' ' ' >"$build/man-page.txt"
QT_QPA_PLATFORM=offscreen "$build/bin/velmora" --help >"$build/man-help.txt"

python3 - "$build/man-help.txt" "$build/man-page.txt" <<'PY'
import re, sys
help_text = open(sys.argv[1]).read().split("\n")
page = " ".join(open(sys.argv[2]).read().split())
page = page.replace("\u2010", "-").replace("\u2212", "-").replace("\u2019", "'").replace("\u2018", "'")
entries, current = [], None
for line in help_text:
    if re.match(r"^  -", line):
        current = [line.strip()]
        entries.append(current)
    elif current is not None and line.startswith("   ") and line.strip():
        current.append(line.strip())
    else:
        current = None
if len(entries) < 10:
    sys.exit("only %d options read from --help" % len(entries))
missing = []
for words in entries:
    entry = " ".join(" ".join(words).split())
    # The help shows a short form as "-e [ --e ]", the page as "-e, --e".
    entry = re.sub(r"^(-\w) \[ (--\w+) \]", r"\1, \2", entry)
    name = re.match(r"^(\S+(?:, \S+)?)(?: (arg(?: \(=[^)]*\))?))? +(.*)$", entry)
    wanted = " ".join(x for x in name.groups() if x)
    if wanted not in page:
        missing.append(wanted)
if missing:
    sys.exit("the manual page lacks:\n  " + "\n  ".join(missing))
print("%d options agree" % len(entries))
PY

functions=$(grep -o 'name == "[a-z_-]*"' "$source/script/BuiltinFunctions.cpp" | sed 's/name == "\(.*\)"/\1/' | sort -u)
[ -n "$functions" ] || fail "no script function read from BuiltinFunctions.cpp"
for f in $functions; do
    grep -qF "($f" "$build/man-page.txt" || fail "the manual page does not document ($f"
done
for section in OPTIONS "KEY NAMES" "SCRIPT FUNCTIONS" FILES ENVIRONMENT; do
    grep -qx "$section" "$build/man-page.txt" || fail "no section $section"
done
echo "manual page ok"

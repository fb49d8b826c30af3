#!/usr/bin/env bash
# The installation tree has its layout, and a copy of it elsewhere reads its
# own configuration file: the program finds its files relative to itself.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen VELMORA_DIALOG_TIMEOUT_MS=0

# Installs of one build tree write its install manifest: one at a time.
flock "$build/install.lock" sh -c 'cmake --install "$1" --prefix "$2/a" >/dev/null &&
    cp "$1/install_manifest.txt" "$2/manifest"' sh "$build" "$work"
for p in bin/velmora etc/velmora.conf; do test -f "$work/a/$p" || { echo "missing $p"; exit 1; }; done
for p in share var/log; do test -d "$work/a/$p" || { echo "missing $p/"; exit 1; }; done
for p in share/lucon.ttf share/man/man1/velmora.1.gz share/applications/velmora.desktop \
    share/icons/hicolor/scalable/apps/velmora.svg share/icons/hicolor/48x48/apps/velmora.png \
    share/doc/velmora/README.md; do
    test -f "$work/a/$p" || { echo "missing $p"; exit 1; }
done
# The tree is all below DIR: the system's files (/etc/velmora.conf) are the package's alone.
outside=$(grep -v "^$work/a/" "$work/manifest" || true)
[ -z "$outside" ] || { echo "installed outside the tree: $outside"; exit 1; }
# Read whole first: grep -q leaving early would end velmora by SIGPIPE.
version=$("$work/a/bin/velmora" --version)
grep -q '^velmora 1.4.2-ezx-v8-kestor-sdk$' <<<"$version"

cp -r "$work/a" "$work/b"
# At the head of the file: below a [section] line the name would get a prefix.
sed -i '1i nosuch = 1' "$work/b/etc/velmora.conf"
if "$work/b/bin/velmora" --version >/dev/null 2>"$work/err"; then
    echo "the moved tree did not read its own configuration file"; exit 1
fi
grep -q 'Option "nosuch" appears to be unknown' "$work/err"
"$work/a/bin/velmora" --version >/dev/null
# Started through PATH, it still finds its own tree.
PATH="$work/b/bin:$PATH" velmora --version >/dev/null 2>&1 && { echo "PATH start ignored its tree"; exit 1; }
echo "install tree ok"

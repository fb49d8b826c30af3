#!/usr/bin/env bash
# The Debian package, made from this build tree as `cpack -G DEB` makes it:
# unpacked into an empty root, where every file is checked, then installed
# with apt as a user installs it, used as installed, and purged again.
#   package.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 \
            velmora >"$work/purge.log" 2>&1 || cat "$work/purge.log"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

# Installs of one build tree write its install manifest: one at a time.
flock "$build/install.lock" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
    >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/velmora_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single velmora_*.deb: ${debs[*]}"
deb=${debs[0]}

# The terminfo entry's names, from its source: those before the description.
mapfile -t terminfo_names < <(grep -m1 -v -e '^#' -e '^[[:space:]]*$' "$source/etc/terminfo/velmora.ti" |
    sed 's/,$//' | tr '|' '\n' | sed '$d')
[ ${#terminfo_names[@]} -ge 1 ] || fail "no terminfo name read from velmora.ti"

# Every file of the package, and nothing else.
root=$work/root
dpkg-deb -x "$deb" "$root"
{
    printf '%s\n' ./etc/velmora.conf ./etc/velmora-phone.conf ./usr/bin/velmora ./usr/share/lucon.ttf \
        ./usr/share/applications/velmora.desktop ./usr/share/man/man1/velmora.1.gz \
        ./usr/share/doc/velmora/README.md ./usr/share/doc/velmora/copyright \
        ./usr/share/doc/velmora/changelog.Debian.gz \
        ./usr/share/icons/hicolor/scalable/apps/velmora.svg \
        ./usr/share/icons/hicolor/48x48/apps/velmora.png \
        ./usr/share/icons/hicolor/128x128/apps/velmora.png
    for name in "${terminfo_names[@]}"; do echo "./usr/share/terminfo/${name:0:1}/$name"; done
} | sort >"$work/expected"
(cd "$root" && find . ! -type d | sort) >"$work/found"
diff "$work/expected" "$work/found" || fail "the package's files differ from the list above (< missing, > unexpected)"

mode() { stat -c %a "$root/$1"; }
[ "$(mode usr/bin/velmora)" = 755 ] || fail "usr/bin/velmora has mode $(mode usr/bin/velmora)"
while read -r f; do
    [ -L "$root/$f" ] || [ "$(mode "$f")" = 644 ] || fail "$f has mode $(mode "$f"), not 644"
done < <(grep -v usr/bin/velmora "$work/expected")
cmp -s "$root/etc/velmora.conf" "$source/etc/velmora.conf" || fail "etc/velmora.conf is not the shipped file"
cmp -s "$root/etc/velmora-phone.conf" "$source/etc/velmora-phone.conf" ||
    fail "etc/velmora-phone.conf is not the shipped file"
cmp -s "$root/usr/share/doc/velmora/README.md" "$source/README.md" || fail "README.md is not the repository's"
[ "$(readlink "$root/usr/share/lucon.ttf")" = fonts/truetype/dejavu/DejaVuSansMono.ttf ] ||
    fail "usr/share/lucon.ttf is no link to DejaVu Sans Mono"
grep -q ', stripped' <<<"$(file -b "$root/usr/bin/velmora")" || fail "usr/bin/velmora is not stripped"
gzip -t "$root/usr/share/man/man1/velmora.1.gz" || fail "the manual page is no gzip file"
for size in 48 128; do
    picture=$root/usr/share/icons/hicolor/${size}x$size/apps/velmora.png
    [ "$(identify -format '%m %wx%h' "$picture")" = "PNG ${size}x$size" ] || fail "the $size icon is $(identify "$picture")"
    # Drawn, not blank: the icon's lit key is the cursor's cyan.
    [ "$(convert "$picture" -alpha off -format '%k' info:)" -gt 8 ] || fail "the $size icon has hardly any colours"
    grep -qi '#00FFFF' <<<"$(convert "$picture" -alpha off txt:-)" || fail "the $size icon has no cyan key"
done
grep -qx 'Exec=velmora --unhide=1' "$root/usr/share/applications/velmora.desktop" || fail "the desktop entry does not start velmora --unhide=1"
grep -qx 'Icon=velmora' "$root/usr/share/applications/velmora.desktop" || fail "the desktop entry names no icon velmora"
desktop-file-validate "$root/usr/share/applications/velmora.desktop" || fail "desktop-file-validate"

# Debian's own checks, but for the placeholder maintainer address a
# publisher sets (VELMORA_PACKAGE_MAINTAINER) and the bug number that only an
# upload to Debian's archive would close.
lintian --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog,initial-upload-closes-no-bugs "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian finds the faults above"; fi

# Control: the configuration is a conffile; the libraries the program needs
# come with it, each from a package that Depends names.
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles"
[ "$(cat "$work/conffiles")" = $'/etc/velmora.conf\n/etc/velmora-phone.conf' ] ||
    fail "conffiles: $(cat "$work/conffiles")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_names=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')
package_of() { dpkg -S "*/$1" 2>/dev/null | sed 's/:.*//;s/, /\n/g' | sort -u; }
while read -r soname; do
    owners=$(package_of "$soname")
    [ -n "$owners" ] || fail "no package holds $soname"
    covered=0
    for owner in $owners; do
        grep -qxF "$owner" <<<"$depends_names" && covered=1
    done
    [ $covered = 1 ] || fail "$soname comes from $owners, which Depends does not name"
done < <(objdump -p "$root/usr/bin/velmora" | awk '$1 == "NEEDED" { print $2 }')
grep -qxF fonts-dejavu-core <<<"$depends_names" || fail "Depends does not name the font's package"

# Installed as a user installs it. A velmora installed by hand is not ours to replace.
if [ "$(dpkg-query -W -f='${Status}' velmora 2>/dev/null)" = 'install ok installed' ]; then
    echo "velmora is already installed on this machine: the installation is not tried"
    exit 77
fi
[ "$(id -u)" = 0 ] || { echo "installing the package needs root"; exit 77; }
exec 9>/run/lock/velmora-package-test.lock
flock 9
installed=1
env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }
[ "$(dpkg-query -W -f='${Status}' velmora)" = 'install ok installed' ] || fail "velmora is not installed"

home=$work/home
mkdir -m 700 "$home"
as_user() { env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
[ "$(as_user sh -c 'command -v velmora')" = /usr/bin/velmora ] || fail "velmora is not found on PATH"
grep -q '^velmora 1.4.2-ezx-v8-kestor-sdk$' <<<"$(as_user velmora --version)" || fail "velmora --version"
# Started by its name, it reads the system's configuration in /etc.
cp /etc/velmora.conf "$work/velmora.conf"
sed -i '1i nosuch = 1' /etc/velmora.conf
as_user velmora --version >/dev/null 2>"$work/err" && { cp "$work/velmora.conf" /etc/velmora.conf; fail "velmora did not read /etc/velmora.conf"; }
cp "$work/velmora.conf" /etc/velmora.conf
grep -q 'Option "nosuch" appears to be unknown' "$work/err" || fail "velmora --version: $(cat "$work/err")"

# A user's own file comes after it, and only while no one else can change it.
mkdir -p "$home/.config/velmora"
echo 'nosuch-of-the-user = 1' >"$home/.config/velmora/velmora.conf"
as_user velmora --version >/dev/null 2>"$work/err" && fail "velmora did not read ~/.config/velmora/velmora.conf"
grep -q 'Option "nosuch-of-the-user" appears to be unknown' "$work/err" || fail "velmora --version: $(cat "$work/err")"
chmod g+w "$home/.config/velmora/velmora.conf"
as_user velmora --version >/dev/null 2>"$work/err" && fail "velmora read a file its group can change"
grep -q 'velmora.conf" is not read: someone other than you or root can change it' "$work/err" || fail "velmora --version: $(cat "$work/err")"
rm -r "$home/.config"

[ "$(as_user man -w velmora)" = /usr/share/man/man1/velmora.1.gz ] || fail "man -w velmora: $(as_user man -w velmora 2>&1)"
grep -q 'keypad' <<<"$(as_user sh -c 'MANWIDTH=80 man velmora 2>/dev/null')" || fail "man velmora shows no page"

# Found where every program looks: no TERMINFO, no TERMINFO_DIRS, no ~/.terminfo.
for name in "${terminfo_names[@]}"; do
    entry=$(as_user infocmp -x "$name") || fail "infocmp $name"
    grep -q "from file: /usr/share/terminfo/${name:0:1}/$name\$" <<<"$entry" || fail "infocmp $name: $(head -2 <<<"$entry")"
done
desktop-file-validate /usr/share/applications/velmora.desktop || fail "desktop-file-validate of the installed entry"

[ -f /usr/share/lucon.ttf ] && [ "$(readlink -f /usr/share/lucon.ttf)" = /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] ||
    fail "/usr/share/lucon.ttf does not lead to DejaVu Sans Mono"

# Started as the menu starts it, in an X server: a window that shows what is
# typed, its output log in the user's own state directory (the system's tree
# is no one's to write), and a second start that hands over and ends.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.err" 2>&1 &
xvfb=$!
velmora=""
trap 'kill $xvfb ${velmora:-} 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
mkdir -m 700 "$home/runtime"
launch=(env -i HOME="$home" PATH=/usr/bin:/bin SHELL=/bin/sh DISPLAY=":$(head -n 1 "$work/display")"
    XDG_RUNTIME_DIR="$home/runtime")
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/velmora.desktop)
# shellcheck disable=SC2086 # the Exec line's words, as a launcher splits them
"${launch[@]}" $exec_line 2>"$work/run.err" &
velmora=$!
window=""
for _ in $(seq 200); do
    window=$("${launch[@]}" xdotool search --onlyvisible --name '^velmora' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/run.err"; fail "no velmora window"; }
"${launch[@]}" xdotool type --window "$window" --delay 30 'echo log-$((20+7))-marker' 2>/dev/null
"${launch[@]}" xdotool key --window "$window" Return 2>/dev/null
log=$home/.local/state/velmora/velmora.log.txt.bin
for _ in $(seq 100); do grep -q log-27-marker "$log" 2>/dev/null && break; sleep 0.1; done
grep -q log-27-marker "$log" 2>/dev/null || { cat "$work/run.err"; fail "the output log is not in $log"; }
[ "$(stat -c %a "$log")" = 600 ] && [ "$(stat -c %a "$(dirname "$log")")" = 700 ] || fail "the user's log or its directory is open to others"
# The shell's answer is drawn: the text's grey is on the screen.
"${launch[@]}" import -window "$window" "$work/window.png"
grey=$(convert "$work/window.png" -alpha off txt:- | grep -ci '#808080') || true
[ "${grey:-0}" -gt 20 ] || fail "the window shows no text (grey pixels: ${grey:-0})"
timeout 20 "${launch[@]}" $exec_line 2>"$work/second.err" || fail "a second start from the menu did not hand over: $(cat "$work/second.err")"
kill -0 $velmora 2>/dev/null || fail "the first velmora ended"
kill $velmora; wait $velmora 2>/dev/null || true
[ ! -e /usr/var ] || fail "/usr/var was made"

env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 velmora >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "apt-get purge"; }
installed=0
for f in /usr/bin/velmora /etc/velmora.conf /usr/share/terminfo/v/velmora; do
    [ ! -e "$f" ] || fail "$f is left after the purge"
done
echo "package ok"

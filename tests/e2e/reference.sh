#!/usr/bin/env bash
# Everyday programs in velmora against tmux as the reference screen: the same
# program at 80x24 in both, the same keys, and velmora's write-screen text must
# come out as tmux's capture-pane.
#   reference.sh CASE BUILD_DIR
case_name=$1
shift
source "$(dirname "$0")/lib.sh"
# A command that fails outside a condition ends the case: say which.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
here=$(cd "$(dirname "$0")" && pwd)

start_x

tmux_socket="$work/tmux.sock"
trap 'tmux -S "$tmux_socket" kill-server 2>/dev/null || true; cleanup' EXIT
ref() { tmux -S "$tmux_socket" "$@"; }

screens="$work/screens"
home="$work/home"
files="$work/case/files"
mkdir -p "$screens" "$home" "$files"

# Keys by tmux's names, as xdotool names them; the shipped configuration
# sends them as tmux does. F12 writes the screen for the comparison.
declare -A xkey=(
    [Enter]=Return [BSpace]=BackSpace [Escape]=Escape [Tab]=Tab [Space]=space
    [Up]=Up [Down]=Down [Left]=Left [Right]=Right
    [NPage]=Next [PPage]=Prior [Home]=Home [End]=End [F1]=F1 [F2]=F2 [F10]=F10
    [C-u]=ctrl+u [C-x]=ctrl+x [C-c]=ctrl+c [C-l]=ctrl+l [C-b]=ctrl+b
)
write_screen="--set-key.keycode-0x103b=(write-screen \"$screens/velmora.txt\")(write-screen \"$screens/written\")"

# Options of the case's own for velmora.
velmora_options=()

# Runs the command in both terminals, in the same directory and environment.
start_both() {
    install_tree <"$here/../../etc/velmora.conf"
    local env=(env HOME="$home" LANG=C.UTF-8 LC_ALL=C.UTF-8 SHELL=/bin/bash)
    cd "$files"
    start_velmora main --size=80x24 "${velmora_options[@]}" "$write_screen" -e "${env[@]}" "$@"
    cd - >/dev/null
    window=$(window_of "$last_pid")
    # The same bytes on both sides: the child in tmux also runs with velmora's TERM.
    printf 'set -g status off\nset -g history-limit 0\n' >"$work/tmux.conf"
    ref -f "$work/tmux.conf" new-session -d -x 80 -y 24 -c "$files" \
        "${env[@]}" TERM=xterm-velmora-256color COLORTERM=truecolor \
        TERMINFO_DIRS="$work/tree/share/terminfo:/usr/share/terminfo" "$@"
}

window_of() {
    local pid=$1 id=""
    wait_for 20 eval 'id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1); [ -n "$id" ]' ||
        fail "no window of velmora"
    echo "$id"
}

# Text to both, as typed.
type_both() {
    xdotool type --window "$window" --delay 20 -- "$1" 2>/dev/null
    ref send-keys -l -- "$1"
}

# Keys to both, by tmux's names; a single character is itself.
key_both() {
    local k
    for k in "$@"; do
        if [ ${#k} -eq 1 ]; then
            xdotool type --window "$window" -- "$k" 2>/dev/null
        else
            [ -n "${xkey[$k]:-}" ] || fail "no key for $k"
            xdotool key --window "$window" "${xkey[$k]}" 2>/dev/null
        fi
        ref send-keys "$k"
        sleep 0.05
    done
}

velmora_screen() {
    rm -f "$screens/written"
    xdotool key --window "$window" F12 2>/dev/null
    wait_for 5 test -e "$screens/written" || fail "write-screen wrote nothing"
    python3 "$here/screen_text.py" plain <"$screens/velmora.txt"
}

tmux_screen() { ref capture-pane -p -e | python3 "$here/screen_text.py" tmux; }

tmux_has() {
    local text
    text=$(tmux_screen)
    text_has "$1" "$text"
}
tmux_lacks() { ! tmux_has "$1"; }

# Waits until tmux shows the text (the keys have had their effect there).
reference_shows() { wait_for "${2:-10}" tmux_has "$1" || fail "tmux never showed: $1"$'\n'"$(tmux_screen)"; }
reference_lacks() { wait_for "${2:-10}" tmux_lacks "$1" || fail "tmux still shows: $1"$'\n'"$(tmux_screen)"; }

# Where tmux is known to differ from xterm, as xterm shows it: ROW=TEXT
# words (a whole row) or ROW,COLUMN=TEXT (from that column on); the
# comparison takes them in place of what tmux shows.
xterm_rows=()

# tmux's screen with the rows xterm shows otherwise put right.
corrected_tmux_screen() {
    tmux_screen | python3 -c '
import sys
lines = sys.stdin.read().split("\n")[:-1]
for fix in sys.argv[1:]:
    where, text = fix.split("=", 1)
    row, _, col = where.partition(",")
    row = int(row)
    lines += [""] * (row - len(lines))
    if col:
        line = lines[row - 1].ljust(int(col))
        text = line[: int(col) - 1] + text + line[int(col) :]
    lines[row - 1] = text
while lines and not lines[-1]:
    lines.pop()
sys.stdout.write("".join(line + "\n" for line in lines))' "${xterm_rows[@]}"
}

# The screens are the same: the whole screen, or rows FIRST..LAST of it with
# the changing numbers masked.
screens_match() {
    local rows=("$@")
    if [ ${#rows[@]} -eq 0 ]; then
        velmora_screen >"$screens/v"
        corrected_tmux_screen >"$screens/t"
    else
        velmora_screen | python3 "$here/screen_text.py" layout "${rows[@]}" >"$screens/v"
        tmux_screen | python3 "$here/screen_text.py" layout "${rows[@]}" >"$screens/t"
    fi
    cmp -s "$screens/v" "$screens/t"
}

# Compares after a step, allowing the screens a moment to settle.
same_screen() {
    local label=$1
    shift
    wait_for 10 screens_match "$@" && return
    fail "$label: velmora's screen differs from tmux's (< velmora, > tmux):
$(diff "$screens/v" "$screens/t")
--- velmora
$(cat "$screens/v")
--- tmux
$(cat "$screens/t")"
}

# Debian's default .bashrc: editing a line, the history, a line that wraps.
case_bash() {
    cp /etc/skel/.bashrc /etc/skel/.profile "$home/"
    start_both bash -i
    reference_shows 'files'
    same_screen "the first prompt"
    type_both 'echo hello wolrd'
    key_both BSpace BSpace BSpace
    type_both 'rld'
    key_both Enter
    reference_shows 'hello world'
    same_screen "Backspace"
    type_both 'echo discarded'
    key_both C-u
    type_both 'echo kept'
    key_both Enter
    reference_shows 'kept'
    same_screen "Ctrl-U"
    key_both Up Up Enter
    wait_for 10 eval '[ "$(tmux_screen | grep -c "^hello world")" -eq 2 ]' || fail "no history in tmux"
    same_screen "history"
    local long
    long=$(printf 'word%02d ' $(seq 1 24))
    type_both "echo $long"
    reference_shows 'word24'
    same_screen "a line that wraps"
    # Back over the wrap onto the row above, then on.
    key_both $(printf 'BSpace %.0s' $(seq 60))
    reference_lacks 'd17'
    same_screen "Backspace back over the wrap"
    type_both 'end'
    key_both Enter
    wait_for 10 eval '[ "$(tmux_screen | grep -c "^word01")" -eq 1 ]' || fail "the wrapped line did not run in tmux"
    same_screen "the wrapped line run"
}

# A program run by itself: when it ends the shell says so and stays, so the
# screen it leaves behind can be compared too.
then_stay() { printf '%s; echo "-- ended --"; exec sleep 600' "$1"; }

case_less() {
    start_both env LESSHISTFILE=- sh -c "$(then_stay 'less /etc/services')"
    reference_shows '/etc/services'
    same_screen "the first page"
    key_both NPage
    reference_lacks 'Network services'
    same_screen "Page Down"
    key_both G
    reference_shows '(END)'
    same_screen "G"
    key_both g
    reference_shows 'Network services'
    same_screen "g"
    type_both '/domain'
    same_screen "typing a search"
    key_both Enter
    reference_lacks '/domain'
    same_screen "the search"
    key_both q
    reference_shows '-- ended --'
    same_screen "after q"
}

case_man() {
    start_both env MANPAGER=less LESSHISTFILE=- sh -c "$(then_stay 'man ls')"
    reference_shows 'NAME'
    same_screen "the first page"
    key_both NPage
    reference_lacks 'NAME'
    same_screen "Page Down"
    type_both '/--sort'
    key_both Enter
    reference_lacks '/--sort'
    same_screen "a search"
    key_both q
    reference_shows '-- ended --'
    same_screen "after q"
}

case_vim() {
    seq -f 'line %g of the file' 1 60 >"$files/text"
    start_both sh -c "$(then_stay 'vim -u NONE -i NONE -n text')"
    reference_shows 'line 23'
    same_screen "the file opened"
    key_both j j j l l l l w
    type_both 'iInserted '
    key_both Escape
    reference_shows 'line Inserted 4'
    same_screen "insert"
    key_both j d d
    reference_lacks 'line 5 '
    same_screen "dd"
    type_both '40G'
    reference_shows 'line 41'
    same_screen "40G"
    type_both ':q!'
    same_screen ":q! typed"
    key_both Enter
    reference_shows '-- ended --'
    same_screen "after :q!"
}

# vim with Debian's defaults: the mouse on in every mode (TERM names an
# xterm), as under tmux; and the background that velmora answers vim's
# query with (black by default, so dark; tmux answers nothing, so vim
# guesses light there).
case_vim_defaults() {
    start_both sh -c "$(then_stay 'vim -u DEFAULTS -i NONE -n')"
    reference_shows '~'
    type_both ':set mouse?'
    key_both Enter
    reference_shows 'mouse=a'
    same_screen "the mouse setting"
    type_both ':set bg?'
    key_both Enter
    reference_shows 'background='
    wait_for 10 eval 'velmora_screen | grep -q "background=dark"' ||
        fail "vim did not find velmora's background dark: $(velmora_screen | tail -n 2)"
    type_both ':q!'
    key_both Enter
    reference_shows '-- ended --'
}

case_nano() {
    start_both sh -c "$(then_stay 'nano --ignorercfiles notes')"
    reference_shows '^X'
    same_screen "the empty buffer"
    type_both 'first line'
    key_both Enter
    type_both 'second line'
    key_both Up Left Left BSpace
    reference_shows 'first lne'
    same_screen "typing and editing"
    key_both C-x
    reference_shows 'Save modified buffer'
    same_screen "the question on leaving"
    key_both n
    reference_shows '-- ended --'
    same_screen "after leaving"
}

# The header and the column titles; the processes and numbers differ.
case_top() {
    start_both sh -c "$(then_stay 'top -d 1')"
    reference_shows 'load average'
    same_screen "the header" 1 7
    key_both q
    reference_shows '-- ended --'
}

case_htop() {
    start_both sh -c "$(then_stay 'htop -d 10')"
    reference_shows 'PID USER'
    # As many rows of meters as the machine has processors, then the titles.
    local titles
    tmux_screen >"$screens/t"
    titles=$(grep -n -m 1 'PID USER' "$screens/t" | cut -d: -f1)
    same_screen "the meters and the column titles" 1 "$titles"
    same_screen "the function keys" 24 24
    key_both F10
    reference_shows '-- ended --'
}

# F1 and F2 are htop's Help and Setup: the desktop keyboard's F1 and F2 go
# to the program, not to velmora's menus.
case_htop_function_keys() {
    start_both sh -c "$(then_stay 'htop -d 10')"
    reference_shows 'PID USER'
    key_both F1
    reference_shows 'CPU usage bar:'
    same_screen "the help screen" 1 24
    key_both Escape
    reference_lacks 'CPU usage bar:'
    key_both F2
    reference_shows 'Display options'
    same_screen "the setup screen" 1 24
    key_both Escape
    reference_lacks 'Display options'
    key_both F10
    reference_shows '-- ended --'
}

# mc with its mouse on (mc turns it on for an xterm-like TERM): a click on a
# file selects it, in velmora through a real click, in tmux through the
# report the same click makes (mc asks for SGR reports).
case_mc_mouse() {
    touch -d '2020-01-02 03:04' "$files/alpha" "$files/beta" "$files/gamma"
    start_both sh -c "$(then_stay 'mc -u --nocolor')"
    reference_shows 'alpha'
    # The free space below the panels changes while the case runs: masked.
    same_screen "the panels" 1 24
    # The row of gamma in the left panel, its column, counted from 1.
    local row column
    tmux_screen >"$screens/t"
    row=$(grep -n -m 1 'gamma' "$screens/t" | cut -d: -f1)
    column=$(($(head -n "$row" "$screens/t" | tail -n 1 | grep -b -o 'gamma' | head -n 1 | cut -d: -f1) + 1))
    measure_cells
    xdotool mousemove --window "$window" "$(((column - 1) * cell_w + cell_w / 2 + 2))" \
        "$((26 + (row - 1) * cell_h + cell_h / 2))" click 1
    ref send-keys -l $'\e'"[<0;$column;${row}M"$'\e'"[<0;$column;${row}m"
    # The panel's bar is on gamma in tmux (drawn in its own colours, which
    # the text leaves out), and both screens are the same: the mini status
    # line names the file under the bar.
    wait_for 10 eval 'ref capture-pane -p -e | grep -q $'"'"'\e\[[0-9;]*m gamma'"'"'' ||
        fail "the click did not move tmux's bar: $(ref capture-pane -p -e | grep gamma)"
    same_screen "gamma clicked" 1 24
    key_both F10
    reference_shows '-- ended --'
}

# The size of a cell in velmora's window: the window less the title strip
# (26 pixels) and the soft-key bar (30), over 80x24.
measure_cells() {
    local geometry
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    cell_w=$((${geometry%x*} / 80))
    cell_h=$(((${geometry#*x} - 26 - 30) / 24))
}

# Debian's .bashrc gives the colour prompt and sets the title for an
# xterm-like TERM that ends in -256color, as in xterm.
case_bash_colour_prompt() {
    home=$work/fresh-home
    mkdir -p "$home"
    cp -r /etc/skel/. "$home/"
    start_both bash -i
    reference_shows '@'
    same_screen "the first prompt"
    # The reference draws the user in bold green, the directory in bold blue.
    local prompt
    prompt=$(ref capture-pane -p -e | head -n 1)
    grep -q $'\e\[1m\e\[32m\|\e\[1;32m\|\e\[01;32m' <<<"$prompt" ||
        fail "no colour prompt in tmux: $(printf %q "$prompt")"
    # velmora draws it too: green pixels on the prompt's row, blue ones after.
    import -window "$window" "$screens/shot.png"
    measure_cells
    local green blue
    green=$(convert "$screens/shot.png" -crop "$((cell_w * 40))x${cell_h}+0+26" +repage \
        -fx '(g>0.5&&r<0.35&&b<0.35)?1:0' -format '%[fx:int(mean*w*h)]' info:)
    blue=$(convert "$screens/shot.png" -crop "$((cell_w * 80))x${cell_h}+0+26" +repage \
        -fx '(b>0.5&&r<0.35&&g<0.55)?1:0' -format '%[fx:int(mean*w*h)]' info:)
    [ "$green" -gt 20 ] && [ "$blue" -gt 20 ] ||
        fail "the prompt is not green and blue in velmora: $green green, $blue blue pixels"
    # The title: user@host: directory, in both.
    local title
    title=$(ref display-message -p '#{pane_title}')
    [[ $title == *@*:* ]] || fail "tmux got no title: $title"
    wait_for 10 eval '[ "$(xdotool getwindowname "$window")" = "$title" ]' ||
        fail "velmora's title is $(xdotool getwindowname "$window"), not $title"
}

case_mc() {
    touch -d '2020-01-02 03:04' "$files/alpha" "$files/beta" "$files/gamma"
    mkdir -p "$files/subdir"
    start_both sh -c "$(then_stay 'mc -u -d --nocolor')"
    reference_shows 'alpha'
    same_screen "the panels"
    key_both Down Down
    same_screen "the selection moved"
    key_both F10
    reference_shows '-- ended --'
    same_screen "after leaving"
}

# A curses program that leaves gaps in its rows, with tab stops every 2
# columns: what the terminfo entry says of tabs holds whatever tab-size is.
case_curses_at_tab_size_2() {
    velmora_options=(--tab-size=2)
    cat >"$files/gaps.py" <<'PY'
import curses
def main(screen):
    for row in range(12):
        screen.addstr(row, 0, "x\ty%d\tz" % row)
        screen.addstr(row, 30 + row, "col%d" % (30 + row))
    screen.refresh()
    screen.getch()
curses.wrapper(main)
PY
    start_both python3 gaps.py
    reference_shows 'col41'
    same_screen "text placed after gaps"
}

case_dialog() {
    start_both sh -c "$(then_stay 'dialog --yesno "Go on with the test?" 8 40; echo "answer $?"')"
    reference_shows 'Go on'
    same_screen "the question"
    key_both Tab
    same_screen "No chosen"
    key_both Enter
    reference_shows 'answer 1'
    same_screen "after the answer"
}

# tmux in velmora, against tmux in tmux: a split window with a shell in each part.
case_tmux() {
    cat >"$work/inner.conf" <<'CONF'
set -g status-right "inner"
set -g status-left "[s] "
CONF
    # Each side's inner server has a socket of its own.
    trap 'for s in "$work"/inner.*.sock; do tmux -S "$s" kill-server 2>/dev/null; done
          ref kill-server 2>/dev/null || true; cleanup' EXIT
    start_both env PS1='$ ' sh -c 'exec tmux -S "$0/inner.$$.sock" -f "$0/inner.conf" new-session' "$work"
    reference_shows '[s]'
    same_screen "the inner session"
    type_both 'seq 1 30'
    key_both Enter
    reference_shows '30'
    same_screen "output scrolled in the inner session"
    key_both C-b '"'
    reference_shows '───'
    same_screen "split"
    type_both 'echo lower part'
    key_both Enter
    reference_shows 'lower part'
    same_screen "the lower part"
}

# vttest: one menu, screen after screen. Each word names text the screen
# shows; "" is a screen known only by having changed, "same:TEXT" one whose
# text is the screen's before it; after "|" come rows where tmux is known to
# differ from xterm, as ROW=TEXT words between "|".
vttest_screens() {
    local label=$1 i=0 marker
    shift
    for marker; do
        i=$((i + 1))
        if [[ $marker == same:* ]]; then
            marker=${marker#same:}
        else
            wait_for 10 eval '[ "$(tmux_screen)" != "$previous" ]' || fail "$label $i: tmux's screen stayed"
        fi
        xterm_rows=()
        if [[ $marker == *'|'* ]]; then
            IFS='|' read -r -a xterm_rows <<<"${marker#*|}"
            marker=${marker%%|*}
        fi
        if [[ $marker == margins:* ]]; then
            reference_shows "${marker#margins:}"
            wait_for 10 margins_in_order || fail "$label, screen $i: the margins are out of order:
$(cat "$screens/v")"
        else
            [ -z "$marker" ] || reference_shows "$marker"
            same_screen "$label, screen $i"
        fi
        previous=$(tmux_screen)
        key_both Enter
    done
}

# vttest's own reading of its autowrap screen, where tmux is no reference (a
# backspace in the last column goes back from one column further than in
# xterm): each row of the region has a capital in the first column and the
# same small letter in the last, and the capitals run in order to Z.
margins_in_order() {
    velmora_screen >"$screens/v"
    python3 -c '
import string, sys
rows = [r for r in open(sys.argv[1]).read().split("\n")[2:21] if r.strip()]
letters = "".join(r[0] for r in rows)
ok = len(rows) >= 18 and all(
    len(r) == 80 and r[0].isupper() and r[79] == r[0].lower() and not r[1:79].strip() for r in rows)
sys.exit(0 if ok and string.ascii_uppercase.endswith(letters) else 1)' "$screens/v"
}

# A menu entry; the screen before it is the one the next screen must differ from.
choose() {
    previous=$(tmux_screen)
    type_both "$1"
    key_both Enter
}

start_vttest() {
    start_both sh -c "$(then_stay vttest)"
    reference_shows 'Enter choice number'
    same_screen "the main menu"
}

case_vttest_cursor_movements() {
    # The frame drawn for 132 columns at 80: after a '+' in the last column,
    # CUB 1 goes to column 79 in xterm, as the wrap is pending; tmux counts
    # from one column further and stays at 80.
    local plus_in_79='' row
    for row in 3 4 5 6 7 8 9 11 15 16 17 18 19 20 21 22; do plus_in_79+="|$row,79=+"; done
    start_vttest
    choose 1
    vttest_screens "menu 1" 'Push <RETURN>  E' "$plus_in_79" 'margins:Test of autowrap' \
        'same:margins:Test of autowrap' \
        'inside ESC sequences' 'leading zeros'
    reference_shows 'Choose test type'
    same_screen "back in the main menu"
}

case_vttest_screen_features() {
    # tmux homes the cursor to the screen's top on DECSTBM also in origin
    # mode, where xterm goes to the region's top.
    local origin_mode_bottom='Origin mode test. This line should be at the bottom of the screen.'
    start_vttest
    choose 2
    vttest_screens "menu 2" 'three identical lines' 'TAB setting' '132 column mode, light' \
        '80 column mode, light' '132 column mode, dark' '80 column mode, dark' \
        'Soft scroll down region [12..13]' 'Soft scroll down region [1..24]' \
        'Jump scroll down region [12..13]' 'Jump scroll down region [1..24]' \
        "Origin mode test|2=|24=$origin_mode_bottom" 'at the top of the screen' 'Graphic rendition' 'same:Graphic rendition' \
        'AAAAA'
    reference_shows 'Choose test type'
    same_screen "back in the main menu"
}

case_vttest_terminal_reports() {
    start_vttest
    choose 6
    reference_shows 'Menu 6'
    same_screen "menu 6"
    local test
    # 2 asks for typing; 7 (DECREQTPARM) is answered by neither, and vttest waits.
    for test in 1 3 4 5 6; do
        choose $test
        wait_for 10 eval '! tmux_has "Enter choice number"' || fail "menu 6.$test did not start"
        # Neither answers ENQ or the tertiary attributes: vttest reads Return instead.
        [ $test != 1 ] && [ $test != 6 ] || key_both Enter
        reference_shows 'Push <RETURN>'
        # tmux reports the cursor's position from the screen's top also in
        # origin mode, where xterm counts from the region's top.
        [ $test != 3 ] || xterm_rows=('8=Report is: <27> [ 5 ; 1 R  -- OK')
        case $test in
        # Which terminal it is: velmora's own answer, which vttest must read whole.
        4 | 5)
            same_screen "menu 6.$test" 1 1
            velmora_screen >"$screens/v"
            grep -q '<27> \[ [?>] [0-9]' "$screens/v" && ! grep -q -i 'fail\|unknown' "$screens/v" ||
                fail "menu 6.$test: $(cat "$screens/v")"
            ;;
        *) same_screen "menu 6.$test" ;;
        esac
        xterm_rows=()
        key_both Enter
        reference_shows 'Menu 6'
        same_screen "menu 6 after 6.$test"
    done
}

case_vttest_insert_delete() {
    start_vttest
    choose 8
    vttest_screens "menu 8" 'Screen accordion' 'Top line: A' "'Insert Mode'" "'Delete Character'" \
        'staggered' '' "'Insert Character'" \
        'Screen accordion' 'Top line: A' "'Insert Mode'" "'Delete Character'" \
        'staggered' '' "'Insert Character'"
    reference_shows 'Choose test type'
    same_screen "back in the main menu"
}

"case_$case_name"
echo "ok $case_name"

#!/usr/bin/env python3
"""Screens as text for the end-to-end cases, read on standard input.

  screen_text.py plain          a screen written by write-screen
  screen_text.py tmux           tmux's `capture-pane -p -e`: rendition dropped,
                                DEC graphics (between SO and SI) as the
                                characters they draw
  screen_text.py layout FIRST LAST
                                rows FIRST..LAST (from 1) with what changes from
                                one moment to the next masked: each run of
                                digits (with . : / between) becomes one #, bars
                                inside [ ] are dropped, blanks are squeezed

Every form cuts trailing blanks and trailing empty lines, as write-screen does.
"""
import re
import sys

DEC_GRAPHICS = dict(
    zip(
        "`abcdefghijklmnopqrstuvwxyz{|}~",
        "◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·",
    )
)

# What capture-pane -e writes besides text: SGR, and OSC 8 links.
RENDITION = re.compile(r"\x1b\[[0-9;:]*m|\x1b\]8;[^\x1b\x07]*(\x1b\\|\x07)")


def trimmed(lines):
    lines = [line.rstrip(" ") for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def from_tmux(text):
    rows = []
    for line in text.split("\n"):
        line = RENDITION.sub("", line)
        out, graphics = [], False
        for ch in line:
            if ch == "\x0e":
                graphics = True
            elif ch == "\x0f":
                graphics = False
            else:
                out.append(DEC_GRAPHICS.get(ch, ch) if graphics else ch)
        rows.append("".join(out))
    return rows


def layout(lines, first, last):
    rows = []
    for line in lines[first - 1 : last]:
        line = re.sub(r"\[[^\]]*\]", "[]", line)
        line = re.sub(r"[0-9]+([.:/][0-9]+)*", "#", line)
        rows.append(re.sub(r" +", " ", line).strip())
    return rows


def main():
    mode = sys.argv[1]
    text = sys.stdin.read()
    if mode == "tmux":
        lines = trimmed(from_tmux(text))
    else:
        lines = trimmed(text.split("\n"))
    if mode == "layout":
        lines = layout(lines, int(sys.argv[2]), int(sys.argv[3]))
    sys.stdout.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()

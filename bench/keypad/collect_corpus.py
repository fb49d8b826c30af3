#!/usr/bin/env python3
"""Collects shell command lines written on this machine into corpus.txt.

  bench/keypad/collect_corpus.py > bench/keypad/corpus.txt

Sources, each with its share of the lines: the examples in the manual pages
of section 1, the example scripts under /usr/share/doc, the bash completion
files, and the shell scripts in /usr/bin. A line is kept when it is printable
ASCII, 6 to 80 characters long after its indentation, not a comment, and its
first word is a command on PATH or one of the shell's own words: lines one
could type at a prompt. The choice within a source is by a hash of the line,
so the same machine gives the same corpus.
"""
import glob
import gzip
import hashlib
import os
import re
import shutil
import sys

SHELL_WORDS = set(
    "if then else elif fi for while until do done case esac function in select "
    "echo printf cd export local test read set unset shift return exit eval exec "
    "source . alias type trap wait kill ulimit umask pwd pushd popd declare "
    "readonly let getopts command builtin hash shopt [".split()
)

PER_FILE = 2
SHARES = [("man", 130), ("doc", 90), ("completion", 80), ("bin", 130)]


def usable(line):
    line = line.strip()
    if not (6 <= len(line) <= 80) or line.startswith("#"):
        return None
    if any(not (" " <= c <= "~") for c in line):
        return None
    first = re.split(r"[\s;|&()<>]", line, 1)[0]
    if not first or "=" in first:
        return None
    if first in SHELL_WORDS or shutil.which(first):
        return line
    return None


def read_text(path):
    try:
        with (gzip.open(path, "rt", errors="replace") if path.endswith(".gz") else
              open(path, errors="replace")) as f:
            return f.read(400000)
    except OSError:
        return ""


def groff_plain(line):
    line = re.sub(r"\\f[BIRP]|\\f\(..|\\f\[[^]]*\]", "", line)
    line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\(aq", "'")
    line = line.replace("\\(dq", '"').replace("\\(ti", "~").replace("\\(ha", "^")
    line = line.replace("\\ ", " ").replace("\\&", "").replace("\\(rs", "\\")
    line = re.sub(r"\\\(..", "", line)
    return line


def from_man():
    for path in sorted(glob.glob("/usr/share/man/man1/*")):
        in_examples = in_block = False
        for raw in read_text(path).splitlines():
            if raw.startswith(".SH"):
                in_examples = "EXAMPLE" in raw.upper()
                continue
            if not in_examples:
                continue
            if raw.startswith((".nf", ".EX")):
                in_block = True
                continue
            if raw.startswith((".fi", ".EE")):
                in_block = False
                continue
            if raw.startswith("."):
                continue
            text = groff_plain(raw)
            if text.lstrip().startswith("$ "):
                text = text.lstrip()[2:]
            elif not in_block:
                continue
            yield path, text


def shell_lines(paths):
    for path in paths:
        if not os.path.isfile(path):
            continue
        for line in read_text(path).splitlines():
            yield path, line


def is_shell_script(path):
    try:
        with open(path, "rb") as f:
            head = f.read(64)
    except OSError:
        return False
    return head.startswith(b"#!") and re.match(rb"#!\s*\S*/(env\s+)?(ba|da|k)?sh\b", head)


def from_doc():
    paths = sorted(p for p in glob.glob("/usr/share/doc/*/examples/**/*", recursive=True)
                   if p.endswith(".sh") or is_shell_script(p))
    return shell_lines(paths)


def from_completion():
    return shell_lines(sorted(glob.glob("/usr/share/bash-completion/completions/*")))


def from_bin():
    return shell_lines(sorted(p for p in glob.glob("/usr/bin/*") if is_shell_script(p)))


def main():
    sources = {"man": from_man, "doc": from_doc, "completion": from_completion, "bin": from_bin}
    seen = set()
    for name, share in SHARES:
        lines = []
        for path, raw in sources[name]():
            line = usable(raw)
            if line and line not in seen:
                seen.add(line)
                lines.append((path, line))
        lines.sort(key=lambda l: hashlib.sha1(l[1].encode()).hexdigest())
        # A few lines from each file, so that no one program's pages fill a share.
        taken, per_file = [], {}
        for path, line in lines:
            if len(taken) == share:
                break
            if per_file.get(path, 0) < PER_FILE:
                per_file[path] = per_file.get(path, 0) + 1
                taken.append(line)
        for line in taken:
            print(line)
        print(f"{name}: {len(taken)} of {len(lines)} lines", file=sys.stderr)


main()

#!/usr/bin/env python3
"""A child that writes hostile output to its terminal and keeps what came back.

  hostile_child.py answer INPUT OUT
      Writes the bytes of the file INPUT, then a status request (CSI 5 n), and
      writes to OUT whatever the terminal answered before the status report:
      the answer to INPUT alone, since answers come in order.
  hostile_child.py flood COUNT DIR
      Waits for DIR/start, writes COUNT cursor position requests while reading
      nothing, sets the title "flooded" (shown once the terminal has taken
      every request before it), creates DIR/flooded, waits for DIR/drain,
      then reads until the answers stop and writes their number of bytes to
      DIR/read.

The terminal is raw, so nothing typed or answered is echoed. Afterwards the
child stays, so the window can still be looked at.
"""
import os
import select
import sys
import time
import tty

STATUS_REQUEST = b"\x1b[5n"
STATUS_OK = b"\x1b[0n"


def write_all(data):
    view = memoryview(data)
    while view:
        view = view[os.write(1, view) :]


def wait_for_file(path):
    while not os.path.exists(path):
        time.sleep(0.05)


def read_until(marker, seconds):
    """What arrives before marker, or everything read when time runs out."""
    got = b""
    deadline = time.monotonic() + seconds
    while marker not in got:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([0], [], [], left)[0]:
            return got, False
        got += os.read(0, 65536)
    return got[: got.index(marker)], True


def read_while_coming(quiet_seconds):
    total = 0
    while select.select([0], [], [], quiet_seconds)[0]:
        chunk = os.read(0, 65536)
        if not chunk:
            break
        total += len(chunk)
    return total


def stay():
    while True:
        time.sleep(600)


def answer(input_path, out_path):
    with open(input_path, "rb") as f:
        hostile = f.read()
    write_all(hostile + STATUS_REQUEST)
    got, complete = read_until(STATUS_OK, 20)
    with open(out_path + ".part", "wb") as f:
        f.write(got if complete else b"NO STATUS REPORT: " + got)
    os.rename(out_path + ".part", out_path)


def flood(count, directory):
    wait_for_file(os.path.join(directory, "start"))
    request = b"\x1b[6n" * 4096
    for _ in range(count // 4096):
        write_all(request)
    write_all(b"\x1b[6n" * (count % 4096))
    write_all(b"\x1b]0;flooded\x07")
    open(os.path.join(directory, "flooded"), "w").close()
    wait_for_file(os.path.join(directory, "drain"))
    total = read_while_coming(2)
    with open(os.path.join(directory, "read.part"), "w") as f:
        f.write(str(total))
    os.rename(os.path.join(directory, "read.part"), os.path.join(directory, "read"))


def main():
    tty.setraw(0)
    if sys.argv[1] == "answer":
        answer(sys.argv[2], sys.argv[3])
    else:
        flood(int(sys.argv[2]), sys.argv[3])
    stay()


if __name__ == "__main__":
    main()

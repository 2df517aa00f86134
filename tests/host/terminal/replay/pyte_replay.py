#!/usr/bin/env python3
"""Replays what a terminal was sent in pyte, the Python terminal emulator, and prints the
screen it ends with: one line a row, trailing blanks removed. A terminal cast (asciicast v2,
its output events), or with --raw the bytes as they were written to an 80x25 terminal.

pyte 0.8 has no REP (CSI n b, repeat the preceding graphic character): it is taught here as
ECMA-48 has it, the glyph drawn last drawn n more times.
    pyte_replay.py CAST
    pyte_replay.py --raw FILE
"""
import json
import sys

import pyte


class Screen(pyte.Screen):
    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.last = None

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat_last(self, count=1, *rest, **options):
        if self.last is not None:
            super().draw(self.last * max(count, 1))


class Stream(pyte.Stream):
    csi = dict(pyte.Stream.csi, b="repeat_last")


def main():
    if sys.argv[1] == "--raw":
        screen = Screen(80, 25)
        with open(sys.argv[2], "rb") as raw:
            Stream(screen).feed(raw.read().decode("utf-8", errors="replace"))
        for row in screen.display:
            print(row.rstrip())
        return
    with open(sys.argv[1], encoding="utf-8") as cast:
        header = json.loads(cast.readline())
        screen = Screen(header["width"], header["height"])
        stream = Stream(screen)
        for line in cast:
            time, code, text = json.loads(line)
            if code == "o":
                stream.feed(text)
    for row in screen.display:
        print(row.rstrip())


if __name__ == "__main__":
    main()

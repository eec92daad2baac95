#!/usr/bin/env python3
"""Writes a canonical Inventor model for the whole-process benchmark.

    make_model.py TRIANGLES OUT.iv [SEED]

The layout is the one Inventor libraries write: a Coordinate3 node whose
"point [" opener line carries the first point, one point per line after it,
the last closed by "]"; an IndexedFaceSet whose "coordIndex [" opener line
carries the first two triangles, then lines of eight indices (two
triangles), the last line of four or eight closed by "]"; an empty line
before each node's "}". The model has TRIANGLES triangles over
TRIANGLES // 2 points (at least 3).

Coordinates have 3 to 7 significant digits, both signs, magnitudes from
0.01 to 1000, written as those libraries write them ("0.5", "-3",
"125.25"). Indices are valid 0-based point numbers. A fixed seed makes the
same file every time.
"""
import random
import sys


def coordinate(rng):
    digits = rng.randint(3, 7)
    while True:
        value = rng.uniform(-1000.0, 1000.0) * 10.0 ** -rng.randint(0, 4)
        text = "%.*g" % (digits, value)
        if abs(value) >= 0.01 and "e" not in text:
            return text


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    triangles = int(sys.argv[1])
    points = max(3, triangles // 2)
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) == 4 else 4242)
    out = []
    put = out.append
    put("#Inventor V2.0 ascii\n\nSeparator {\n  Coordinate3 {\n")
    for n in range(points):
        x, y, z = coordinate(rng), coordinate(rng), coordinate(rng)
        lead = "    point [ " if n == 0 else "      "
        tail = " ]\n" if n == points - 1 else ",\n"
        put(lead + x + " " + y + " " + z + tail)
    put("\n  }\n  IndexedFaceSet {\n")
    pick = rng.randrange
    for first in range(0, triangles, 2):
        count = min(2, triangles - first)
        values = []
        for _ in range(count):
            values += [str(pick(points)), str(pick(points)), str(pick(points)), "-1"]
        lead = "    coordIndex [ " if first == 0 else "      "
        tail = " ]\n" if first + count == triangles else ",\n"
        put(lead + ", ".join(values) + tail)
    put("\n  }\n}\n")
    with open(sys.argv[2], "w", newline="\n") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()

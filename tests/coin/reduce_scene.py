#!/usr/bin/env python3
"""Cuts a failing scene down to the nodes and fields the failure needs.

    reduce_scene.py COIN_BATCH SCENE.iv SMALL.iv -- COMMAND ARGUMENT...

COMMAND is run with every "{}" among its arguments replaced by a candidate
scene; a candidate is kept while COMMAND exits with the status it gave for
SCENE.iv (which must not be 0). For example, a scene whose conversion
differs from the reference:

    reduce_scene.py build/tests/coin/coin_batch seed-24.iv small.iv -- \\
        sh -c 'korvel --triangulate -q "$1" -o /tmp/c.obj && coin_attributes "$1" /tmp/c.obj' - {}

The scene is first written out by the reference library (coin_batch ascii):
a node or a field a line, children indented. Then, until nothing more can
go, each node (with its children) and each one-line field is taken out in
turn and left out where the failure stays. SMALL.iv is the last candidate
kept, in the same layout.
"""

import os
import re
import subprocess
import sys
import tempfile

NODE = re.compile(r"^(\s*)(DEF \S+ )?[A-Za-z_][\w]* \{$")
FIELD = re.compile(r"^\s+[a-z]\w* +[^\s\[{][^\[{]*$")  # a field and its value on one line (no list, no node)


def status(command, text, work):
    path = os.path.join(work, "candidate.iv")
    with open(path, "w") as f:
        f.write(text)
    try:
        return subprocess.run([path if a == "{}" else a for a in command], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=60).returncode
    except subprocess.TimeoutExpired:
        return None


def pieces(lines):
    """(first, last) line ranges that may go: a node that is a child (not a
    field's value, not the root) with its body, or a one-line field."""
    found = []
    for i, line in enumerate(lines):
        node = NODE.match(line)
        before = lines[i - 1].strip() if i > 0 else ""
        if node and node.group(1) and not re.fullmatch(r"[a-z]\w*", before):
            indent = node.group(1)
            for j in range(i + 1, len(lines)):
                if lines[j] == indent + "}":
                    found.append((i, j))
                    break
        elif line.strip().startswith("USE ") and not re.fullmatch(r"[a-z]\w*", before):
            found.append((i, i))
        elif FIELD.match(line) and not NODE.match(line):
            found.append((i, i))
    return found


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        sys.stderr.write(__doc__)
        return 2
    coin_batch, scene, small, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[5:]
    with tempfile.TemporaryDirectory() as work:
        canonical = os.path.join(work, "canonical.iv")
        answer = subprocess.run([coin_batch], input=f"ascii\t{os.path.abspath(scene)}\t{canonical}\n",
                                capture_output=True, text=True).stdout.strip()
        if answer != "written":
            print(f"reduce_scene: the reference does not read {scene}: {answer}")
            return 1
        with open(canonical) as f:
            lines = f.read().split("\n")
        wanted = status(command, "\n".join(lines), work)
        if not wanted:
            print(f"reduce_scene: the command does not fail on {scene} (status {wanted})")
            return 1
        shrunk = True
        while shrunk:
            shrunk = False
            # Larger pieces first: whole groups go in one step.
            for first, last in sorted(pieces(lines), key=lambda p: p[0] - p[1]):
                if last >= len(lines):
                    continue
                candidate = lines[:first] + lines[last + 1:]
                if status(command, "\n".join(candidate), work) == wanted:
                    lines, shrunk = candidate, True
                    break
        with open(small, "w") as f:
            f.write("\n".join(line for line in lines if line.strip()) + "\n")
    print(f"reduce_scene: {small} fails as {scene} does (status {wanted})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks a korvel --report file against the files it names.

    report_check.py REPORT [INPUT_ROOT]

Every line must parse as one JSON object with the members and types below;
for a converted input every output must exist, the counts must equal the
lines of each kind in the OBJ (v, vn, vt, f, l, p), the newmtl entries of
the .mtl and the distinct images its map_Kd lines name, and bytes_out the
outputs' sizes; a failed input names an error,
a skipped one (its output newer, or a file -r passed over) a reason.
With INPUT_ROOT, every input must lie under it and no input may appear
twice. Prints one line of totals; exits 1 with a line per fault.
"""
import json
import os
import sys

COUNTS = {"vertices": "v", "normals": "vn", "texture_coordinates": "vt", "faces": "f", "lines": "l",
          "points": "p", "materials": None, "textures": None}
MEMBERS = {"input": str, "outputs": list, "status": str, "counts": dict, "messages": list, "seconds": float,
           "bytes_in": int, "bytes_out": int}
MESSAGE = {"severity": str, "file": str, "line": int, "column": int, "message": str, "count": int}


def obj_counts(path):
    counts = dict.fromkeys(COUNTS, 0)
    keys = {tag: name for name, tag in COUNTS.items() if tag}
    with open(path, "rb") as obj:
        for line in obj:
            tag = line.split(b" ", 1)[0].decode("ascii", "replace")
            if tag in keys:
                counts[keys[tag]] += 1
    return counts


def mtl_counts(path):
    """The materials and the distinct images of a .mtl ("map_Kd [-clamp on] NAME")."""
    materials = 0
    images = set()
    with open(path, "rb") as mtl:
        for line in mtl:
            if line.startswith(b"newmtl "):
                materials += 1
            elif line.startswith(b"map_Kd "):
                name = line[len(b"map_Kd "):].rstrip(b"\n")
                images.add(name.removeprefix(b"-clamp on "))
    return materials, len(images)


def check_entry(entry, faults, where):
    for name, kind in MEMBERS.items():
        value = entry.get(name)
        if not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
            if not (kind is float and isinstance(value, int)):
                faults.append(f"{where}: '{name}' is missing or not {kind.__name__}: {value!r}")
                return
    if entry["status"] not in ("converted", "failed", "skipped"):
        faults.append(f"{where}: unknown status {entry['status']!r}")
    if (entry["status"] == "skipped") != isinstance(entry.get("reason"), str):
        faults.append(f"{where}: a reason must be given for a skipped input and only for one")
    for message in entry["messages"]:
        for name, kind in MESSAGE.items():
            if not isinstance(message.get(name), kind):
                faults.append(f"{where}: a message has no {kind.__name__} '{name}': {message!r}")
        if message.get("severity") not in ("warning", "error"):
            faults.append(f"{where}: unknown severity in {message!r}")
    if set(entry["counts"]) != set(COUNTS):
        faults.append(f"{where}: counts are {sorted(entry['counts'])}")
        return
    errors = [m for m in entry["messages"] if m.get("severity") == "error"]
    if entry["status"] == "failed" and not errors:
        faults.append(f"{where}: failed without an error message")
    if entry["status"] != "converted":
        if entry["outputs"] or entry["bytes_out"]:
            faults.append(f"{where}: {entry['status']} but names outputs or bytes out")
        return
    if errors:
        faults.append(f"{where}: converted with an error: {errors[0]}")
    outputs = entry["outputs"]
    if not outputs or not all(os.path.isfile(path) for path in outputs):
        faults.append(f"{where}: outputs missing: {outputs}")
        return
    found = obj_counts(outputs[0])
    mtls = [path for path in outputs[1:] if path.endswith(".mtl")]
    found["materials"], found["textures"] = mtl_counts(mtls[0]) if mtls else (0, 0)
    if found != entry["counts"]:
        faults.append(f"{where}: counts {entry['counts']} but the outputs hold {found}")
    size = sum(os.path.getsize(path) for path in outputs)
    if size != entry["bytes_out"]:
        faults.append(f"{where}: bytes_out {entry['bytes_out']} but the outputs hold {size}")
    if entry["bytes_in"] != os.path.getsize(entry["input"]):
        faults.append(f"{where}: bytes_in {entry['bytes_in']} but the input holds {os.path.getsize(entry['input'])}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.normpath(sys.argv[2]) if len(sys.argv) == 3 else None
    faults = []
    seen = set()
    statuses = {}
    with open(sys.argv[1], "rb") as report:
        for number, raw in enumerate(report, 1):
            where = f"line {number}"
            try:
                entry = json.loads(raw.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                faults.append(f"{where}: does not parse: {error}")
                continue
            if not isinstance(entry, dict):
                faults.append(f"{where}: not an object")
                continue
            check_entry(entry, faults, f"{where} ({entry.get('input')})")
            statuses[entry.get("status")] = statuses.get(entry.get("status"), 0) + 1
            name = entry.get("input")
            if root is not None and name is not None:
                if os.path.commonpath([root, os.path.normpath(name)]) != root:
                    faults.append(f"{where}: input {name} is not under {root}")
                if name in seen:
                    faults.append(f"{where}: input {name} is reported twice")
            seen.add(name)
    for fault in faults:
        print(f"report_check: {fault}")
    totals = ", ".join(f"{status} {count}" for status, count in sorted(statuses.items(), key=str))
    print(f"report_check: {sum(statuses.values())} lines: {totals}; {len(faults)} faults")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

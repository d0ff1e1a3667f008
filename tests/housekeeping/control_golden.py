#!/usr/bin/env python3
"""One case of the control-file golden table: builds the case's description with
`zenotool kvf` and its data files with the small writer below, runs `zenotool control-export`
and the independent reference (control_reference.py) on them, and requires the same exit
status, the same final text and the same files, byte for byte.

    control_golden.py --zenotool <zenotool> --cases <control_cases.json> --case <name> --work <dir>
"""
import argparse
import filecmp
import json
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def text(value):
    data = value.encode("cp1250")
    return struct.pack("<H", len(data)) + data


def pairs(values):
    out = struct.pack("<H", len(values))
    for did, value in values.items():
        out += struct.pack("<H", int(did)) + text(value)
    return out


def data_file(content):
    """A data file: "D4", version byte, program version (u16 length, 19 bytes), origin, the
    remark flag, the taxpayer flag, eight header strings, the remark, fixed pairs, page groups."""
    remark = content.get("remark", "")
    out = b"D4" + bytes([0x10]) + struct.pack("<H", 4) + b"2.45" + bytes(15)
    out += bytes([1, 1 if remark else 0, 0])
    for value in (content["form"], content.get("tax", ""), content.get("name", ""), "20260101",
                  "20261231", "2026.12.01", "", ""):
        out += text(value)
    if remark:
        out += text(remark)
    out += pairs(content.get("fixed", {}))
    groups = content.get("groups", [])
    out += struct.pack("<H", len(groups))
    for group in groups:
        out += text(group["pid"]) + struct.pack("<H", len(group["copies"]))
        for copy in group["copies"]:
            out += pairs(copy)
    return out


def snapshot(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zenotool", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    case = json.load(open(args.cases, encoding="utf-8"))[args.case]

    work = os.path.abspath(os.path.join(args.work, args.case))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(work, "leiras.kvf.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n".join(case["kvf"]) + "\n")
    description = os.path.join(work, "leiras.kvf")
    subprocess.run([args.zenotool, "kvf", source, "-o", description], check=True)
    dats = []
    for content in case["dats"]:
        path = os.path.join(work, content["file"])
        with open(path, "wb") as f:
            f.write(data_file(content))
        dats.append(path)

    control = os.path.join(work, "out", "Kontroll")
    common = ["--kvf", description, "--tax-number", case["tax"], "--out", control,
              "--clock", case.get("clock", "2026.12.14 09:15:00")] + dats
    ours = subprocess.run([args.zenotool, "control-export"] + common, capture_output=True)
    kept = os.path.join(work, "ours")
    if os.path.isdir(control):
        os.rename(control, kept)
    reference = subprocess.run([sys.executable, os.path.join(HERE, "control_reference.py")] + common,
                               capture_output=True)

    failures = []
    if (ours.returncode == 0) != (reference.returncode == 0):
        failures.append("exit status %d, reference %d (%s / %s)" % (
            ours.returncode, reference.returncode, ours.stderr.decode(), reference.stderr.decode()))
    if ours.returncode == 0 and ours.stdout != reference.stdout:
        failures.append("final text differs:\n%s\nreference:\n%s" % (
            ours.stdout.decode(), reference.stdout.decode()))
    if ours.returncode != 0 and snapshot(kept):
        failures.append("a refused export wrote %s" % snapshot(kept))
    if snapshot(kept) != snapshot(control):
        failures.append("files %s, reference %s" % (snapshot(kept), snapshot(control)))
    for name in snapshot(kept):
        if name in snapshot(control) and not filecmp.cmp(os.path.join(kept, name),
                                                         os.path.join(control, name), shallow=False):
            failures.append("%s differs from the reference's" % name)
    # Nothing lands beside the control folder, whatever the names held.
    beside = sorted(set(os.listdir(os.path.join(work, "out"))) - {"Kontroll"}) \
        if os.path.isdir(os.path.join(work, "out")) else []
    if beside:
        failures.append("written outside the control folder: %s" % beside)
    for expected in case.get("expect_files", []):
        if expected not in snapshot(kept):
            failures.append("%s missing among %s" % (expected, snapshot(kept)))
    if failures:
        print("\n".join(failures))
        return 1
    print(ours.stdout.decode())
    return 0


if __name__ == "__main__":
    sys.exit(main())

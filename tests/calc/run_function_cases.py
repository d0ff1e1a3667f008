#!/usr/bin/env python3
"""Runs a table of function cases through `zenotool eval` and compares the result code and the
value of every case. Usage: run_function_cases.py <zenotool> <case file>...

A case file holds one case a line, "formula<TAB>code<TAB>value" in UTF-8; "#" lines are comments.
A file may name a form for its cases: "#! form <template source>" (packed with zenotool pack) and
"#! keys <fill script>" (saved into a data file with zenotool fill ... -o), both paths taken from
the case file's folder; the cases are then evaluated with --form and --data.
zenotool prints "code<TAB>value<TAB>empty<TAB>error<TAB>warning" with line breaks, tabs and
backslashes escaped inside the texts."""
import os
import subprocess
import sys
import tempfile


def unescape(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


def form_options(zenotool, name, lines, work):
    """The --form/--data options the case file asks for, made in the folder `work`."""
    directives = dict(line[2:].strip().split(" ", 1) for line in lines if line.startswith("#!"))
    if "form" not in directives:
        return []
    folder = os.path.dirname(os.path.abspath(name))
    template = os.path.join(work, "form.bev")
    subprocess.run([zenotool, "pack", os.path.join(folder, directives["form"]), "-o", template],
                   check=True, capture_output=True)
    options = ["--form", template]
    if "keys" in directives:
        data = os.path.join(work, "form.dat")
        subprocess.run([zenotool, "fill", template, "--keys", os.path.join(folder, directives["keys"]), "-o", data],
                       check=True, capture_output=True)
        options += ["--data", data]
    return options


def main():
    zenotool, files = sys.argv[1], sys.argv[2:]
    failures = total = 0
    for name in files:
        with open(name, encoding="utf-8") as cases, tempfile.TemporaryDirectory() as work:
            lines = [line.rstrip("\n") for line in cases]
            options = form_options(zenotool, name, lines, work)
            for number, line in enumerate(lines, 1):
                if not line or line.startswith("#"):
                    continue
                formula, code, value = line.split("\t", 2)
                total += 1
                run = subprocess.run([zenotool, "eval", formula] + options, capture_output=True, encoding="utf-8")
                fields = run.stdout.rstrip("\n").split("\t")
                if run.returncode != 0 or len(fields) != 5:
                    failures += 1
                    print(f"{name}:{number}: {formula}: zenotool failed ({run.returncode}): {run.stderr.strip()}")
                    continue
                got_code, got_value, error = fields[0], unescape(fields[1]), unescape(fields[3])
                if got_code != code or got_value != value:
                    failures += 1
                    print(f"{name}:{number}: {formula}: expected {code} {value!r}, got {got_code} {got_value!r}"
                          + (f" (error: {error})" if error else ""))
    print(f"{total - failures} of {total} cases passed")
    return 1 if failures or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

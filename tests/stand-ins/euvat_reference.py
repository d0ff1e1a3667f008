#!/usr/bin/env python3
"""libeuvat.so held against python-stdnum, the independent reference for EU VAT numbers.

For every member state, numbers in its canonical written form are generated from a fixed seed:
random digits (or letters) in the right places, with the check places run through every value,
so that each shape yields valid and invalid numbers alike. eu_vat (loaded with dlopen, as the
program loads it) and stdnum judge each one. A disagreement fails the test unless it falls under
one of the KEPT differences below, each of which has its line in docs/DECISIONS.md.

Then every row of euvat_cases.tsv is judged by the library, by `zenotool eval` through
eu_jóadószám, and by the reference: the library and zenotool must give the row's verdict, and
the reference must agree unless a kept difference covers the row.

usage: euvat_reference.py <libeuvat.so> <zenotool> <euvat_cases.tsv> <DECISIONS.md>
"""

import ctypes
import datetime
import random
import subprocess
import sys

from stdnum.cz import rc as birth_number
from stdnum.eu import vat as reference
from stdnum.fr import siren

SEED = 20261214
PER_STATE = 3000
DIGITS = "0123456789"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def digits(rng, count):
    return "".join(rng.choice(DIGITS) for _ in range(count))


def birth_date(rng):
    """A calendar date between 1900 and 2053 as (year, month, day)."""
    day = datetime.date(1900, 1, 1) + datetime.timedelta(days=rng.randrange(56000))
    return day.year, day.month, day.day


def czech_birth_number(rng):
    """The first nine digits of a 10-digit birth number: YYMMDD (women + 50, overflow + 20)
    and a serial; sometimes an impossible month or day."""
    year, month, day = birth_date(rng)
    month += rng.choice([0, 0, 50, 20, 70, 40, 90])
    if rng.random() < 0.1:
        day = rng.choice([0, 29, 30, 31, 32])
    return "%02d%02d%02d%s" % (year % 100, month, day, digits(rng, 3))


def latvian_personal(rng):
    """DDMMYY, a century digit (sometimes out of range) and three digits."""
    year, month, day = birth_date(rng)
    century = (year - 1800) // 100 if rng.random() < 0.9 else rng.randrange(10)
    return "%02d%02d%02d%d%s" % (day, month, year % 100, century, digits(rng, 3))


def bulgarian_personal(rng):
    """YYMMDD with the month + 40 after 1999 and three digits before the check digit."""
    year, month, day = birth_date(rng)
    return "%02d%02d%02d%s" % (year % 100, month + (40 if year >= 2000 else 0), day,
                               digits(rng, 3))


ITALIAN_OFFICES = ["%03d" % n for n in range(1, 101)] + ["120", "121", "888", "999", "000", "150"]
FRENCH_KEY = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"
D = DIGITS  # a check place that runs through every digit

# Per state, the shapes of its numbers: each a function giving a list of parts, a text being
# written as it is and an alphabet (a list of one text) being run through in full.
SHAPES = {
    "AT": [lambda r: ["U", digits(r, 7), [D]]],
    "BE": [lambda r: [r.choice("01"), digits(r, 7), [D], [D]],
           lambda r: [r.choice("23456789"), digits(r, 7), [D], [D]],
           lambda r: [digits(r, 7), [D], [D]],
           lambda r: ["%08d" % (97 * r.randrange(1030000) + r.choice([0, 95, 96])), [D], [D]]],
    "BG": [lambda r: [digits(r, 8), [D]],
           lambda r: [digits(r, 9), [D]],
           lambda r: [bulgarian_personal(r), [D]]],
    "CY": [lambda r: [digits(r, 8), [LETTERS]],
           lambda r: ["12", digits(r, 6), [LETTERS]]],
    "CZ": [lambda r: [digits(r, 7), [D]],
           lambda r: ["6", digits(r, 7), [D]],
           lambda r: [czech_birth_number(r)[:8], [D]],
           lambda r: [czech_birth_number(r), [D]]],
    "DE": [lambda r: [digits(r, 8), [D]]],
    "DK": [lambda r: [digits(r, 7), [D]]],
    "EE": [lambda r: [digits(r, 8), [D]],
           lambda r: ["10", digits(r, 6), [D]]],
    "EL": [lambda r: [digits(r, 8), [D]],
           lambda r: [digits(r, 7), [D]]],
    "ES": [lambda r: [digits(r, 8), [LETTERS]],
           lambda r: [r.choice("XYZKLM"), digits(r, 7), [LETTERS]],
           lambda r: [r.choice("ABCDEFGHJNPQRSUVW"), digits(r, 7), [D]],
           lambda r: [r.choice("ABCDEFGHJNPQRSUVW"), digits(r, 7), ["JABCDEFGHI"]]],
    "FI": [lambda r: [digits(r, 7), [D]]],
    "FR": [lambda r: [[D], [D], digits(r, 8), [D]],
           lambda r: [r.choice(FRENCH_KEY[10:]), [FRENCH_KEY], digits(r, 8), [D]],
           lambda r: [r.choice(FRENCH_KEY), [FRENCH_KEY[10:]], digits(r, 8), [D]],
           lambda r: [[D], [D], "000", digits(r, 6)]],
    "HR": [lambda r: [digits(r, 10), [D]]],
    "HU": [lambda r: [digits(r, 7), [D]]],
    "IE": [lambda r: [digits(r, 7), [LETTERS]],
           lambda r: [digits(r, 7), [LETTERS], r.choice("ABCDEFGHIW")],
           lambda r: [digits(r, 1), r.choice(LETTERS + "+*"), digits(r, 5), [LETTERS]]],
    "IT": [lambda r: [digits(r, 7), r.choice(ITALIAN_OFFICES), [D]]],
    "LT": [lambda r: [digits(r, 7), "1", [D]],
           lambda r: [digits(r, 10), "1", [D]],
           lambda r: [digits(r, 8), [D]]],
    "LU": [lambda r: [digits(r, 6), [D], [D]]],
    "LV": [lambda r: [r.choice("456789"), digits(r, 9), [D]],
           lambda r: [latvian_personal(r), [D]],
           lambda r: ["32", digits(r, 8), [D]]],
    "MT": [lambda r: [digits(r, 6), [D], [D]]],
    "NL": [lambda r: [digits(r, 8), [D], "B", r.choice(["01", "02", "00", "12", "99"])],
           lambda r: [digits(r, 9), "B", [D], [D]]],
    "PL": [lambda r: [digits(r, 9), [D]]],
    "PT": [lambda r: [digits(r, 8), [D]]],
    "RO": [lambda r: [r.choice(DIGITS[1:]), digits(r, r.randrange(0, 9)), [D]],
           lambda r: [digits(r, 12), [D]]],
    "SE": [lambda r: [digits(r, 9), [D], r.choice(["01", "01", "02", "00", "10", "99"])]],
    "SI": [lambda r: [digits(r, 7), [D]]],
    "SK": [lambda r: [digits(r, 9), [D]]],
}


def expand(parts):
    """Every number a list of parts stands for."""
    numbers = [""]
    for part in parts:
        choices = part[0] if isinstance(part, list) else [part]
        numbers = [n + c for n in numbers for c in choices]
    return numbers


def generated(country):
    """A few thousand numbers of the country, the same ones on every run."""
    rng = random.Random("%s-%s" % (SEED, country))
    shapes = SHAPES[country]
    numbers = []
    while len(numbers) < PER_STATE:
        for shape in shapes:
            numbers.extend(expand(shape(rng)))
    return numbers


# ---- Differences kept on purpose: (name, country, whether it covers a number, our verdict).
# Each name is quoted in docs/DECISIONS.md with the rule it follows.

def belgian(number):
    return number.zfill(10) if len(number) == 9 else number


def czech_birth_month_unused(number):
    if len(number) not in (9, 10) or number.startswith("6") and len(number) == 9:
        return False
    month = int(number[2:4])
    return not any(low <= month <= low + 11 for low in (1, 21, 51, 71))


def latvian_personal_check(number):
    weights = (1, 6, 3, 7, 9, 10, 5, 8, 4, 2)
    return (1101 - sum(w * int(d) for w, d in zip(weights, number))) % 11


def slovak_rule(number):
    """The reference's own rule for Slovak numbers that are not birth numbers."""
    return number[0] != "0" and number[2] in "234789" and int(number) % 11 == 0


KEPT = [
    ("BE first digit 0 or 1", "BE", lambda n: belgian(n)[0] not in "01", False),
    ("BE check 97 - n mod 97", "BE", lambda n: belgian(n)[8:] in ("00", "98", "99"), False),
    ("CZ birth-number months", "CZ", czech_birth_month_unused, False),
    ("FR letter keys", "FR",
     lambda n: not n[:2].isdigit() and (n[2:5] == "000" or siren.is_valid(n[2:])), True),
    ("LV personal codes 32", "LV", lambda n: n.startswith("32"), True),
    ("LV century digit", "LV", lambda n: n[0] <= "3" and n[:2] != "32" and n[6] > "2", False),
    ("LV personal check 10", "LV",
     lambda n: n[0] <= "3" and latvian_personal_check(n) == 10, False),
    ("SK birth numbers", "SK", lambda n: birth_number.is_valid(n) and not slovak_rule(n), False),
    ("RO personal numbers", "RO", lambda n: len(n) == 13, False),
]


def kept_difference(country, number, ours):
    for name, kept_country, covers, verdict in KEPT:
        if kept_country == country and verdict == ours and covers(number):
            return name
    return None


class Library:
    def __init__(self, path):
        self.library = ctypes.CDLL(path)
        self.library.eu_vat.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.library.eu_vat.restype = ctypes.c_int

    def valid(self, country, number):
        return self.library.eu_vat(country.encode(), number.encode()) == 1


def zenotool_verdicts(zenotool, rows):
    """eu_jóadószám through one `zenotool eval` over (country, number) rows: a formula joining
    ha(eu_jóadószám(…), '1', '0') per row, answered as a list of bools."""
    formula = " + ".join("ha(eu_jóadószám('%s', '%s'), '1', '0')" % row for row in rows)
    run = subprocess.run([zenotool, "eval", formula], capture_output=True, text=True,
                         check=False)
    fields = run.stdout.split("\t")
    answer = fields[1].lstrip("§") if len(fields) > 1 else ""
    if run.returncode != 0 or len(answer) != len(rows) or set(answer) - set("01"):
        raise RuntimeError("zenotool eval: exit %d, %r %r" % (run.returncode, run.stdout,
                                                               run.stderr))
    return [c == "1" for c in answer]


def differential(library):
    """The disagreements on generated numbers that no kept difference covers, and the kept
    differences never met."""
    failures = []
    met = set()
    for country in sorted(SHAPES):
        for number in generated(country):
            ours = library.valid(country, number)
            theirs = reference.is_valid(country + number)
            if ours == theirs:
                continue
            name = kept_difference(country, number, ours)
            if name is None:
                failures.append("%s%s: eu_vat says %s, the reference %s"
                                % (country, number, ours, theirs))
            else:
                met.add(name)
    unmet = ["kept difference never met: %s" % name for name, *_ in KEPT if name not in met]
    return failures + unmet


def table(library, zenotool, path):
    rows = []
    with open(path, encoding="utf-8") as cases:
        for line_number, line in enumerate(cases, 1):
            if line.strip() and not line.startswith("#"):
                country, number, verdict, what = line.rstrip("\n").split("\t")[:4]
                rows.append((line_number, country, number, verdict == "valid", what))
    through_zenotool = zenotool_verdicts(zenotool, [(row[1], row[2]) for row in rows])
    failures = []
    for (line_number, country, number, expected, what), evaluated in zip(rows, through_zenotool):
        where = "%s:%d %s %s (%s)" % (path, line_number, country, number, what)
        verdict = "valid" if expected else "invalid"
        if library.valid(country, number) != expected:
            failures.append("%s: eu_vat does not say %s" % (where, verdict))
        if evaluated != expected:
            failures.append("%s: zenotool eval does not say %s" % (where, verdict))
        theirs = reference.is_valid(country + number)
        if theirs != expected and kept_difference(country, number, expected) is None:
            failures.append("%s: the reference says %s" % (where, theirs))
    return failures


def undocumented(decisions_path):
    with open(decisions_path, encoding="utf-8") as decisions:
        text = decisions.read()
    return ["kept difference not in %s: %s" % (decisions_path, name)
            for name, *_ in KEPT if "`%s`" % name not in text]


def main():
    library_path, zenotool, cases_path, decisions_path = sys.argv[1:5]
    library = Library(library_path)
    failures = differential(library)
    failures += table(library, zenotool, cases_path)
    failures += undocumented(decisions_path)
    for failure in failures:
        print(failure)
    print("%d disagreements" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

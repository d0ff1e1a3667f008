#!/usr/bin/env python3
"""An independent reference for control-file export, written from the description of the
record files alone: it reads a control description (.kvf) and saved data files (.dat) and writes
the output files, the summary (.kif) and the log exactly as `zenotool control-export` should.
It shares no code with the program; text is converted with Python's own cp1250 and cp852 codecs.

    control_reference.py --kvf <d.kvf> --tax-number <n> --out <folder> --clock "<stamp>" <dat>...
"""
import argparse
import os
import struct
import sys

CRLF = b"\r\n"


class Damaged(Exception):
    pass


def lines_of(data):
    parts = data.split(b"\n")
    if parts and parts[-1] == b"":
        parts.pop()
    return [p[:-1] if p.endswith(b"\r") else p for p in parts]


def key_value(line, key):
    if b"=" not in line:
        return None
    k, v = line.split(b"=", 1)
    if k.strip(b" \t").decode("cp1250", "replace").lower() != key.lower():
        return None
    return v.strip(b" \t")


def number(token):
    t = token.strip(b" \t")
    return int(t) if t and all(48 <= c <= 57 for c in t) else None


def length(token, default):
    n = number(token)
    if n is None:
        return default
    if n > 65535:
        raise Damaged()
    return n


def read_description(path):
    data = open(path, "rb").read()
    lines = lines_of(data)
    if len(lines) <= 4:
        return None
    try:
        first = lines[0].strip(b" \t").decode("ascii")
        expected = int(first)
    except (UnicodeDecodeError, ValueError):
        raise Damaged()
    if expected != sum(sum(line) + 13 + 10 for line in lines[1:]):
        raise Damaged()
    desc = {"type": None, "one": True, "count": None, "outputs": []}
    i = 1
    while i < len(lines) and not lines[i].startswith(b"File"):
        for key, slot in (("Nyomtatványtípus", "type"), ("EgyDATból", "one"), ("KimenetekSzáma", "count")):
            value = key_value(lines[i], key)
            if value is None:
                continue
            if slot == "type":
                desc["type"] = value
            elif slot == "one":
                desc["one"] = value == b"1"
            else:
                desc["count"] = number(value)
                if desc["count"] is None:
                    raise Damaged()
            break
        i += 1
    if desc["type"] is None or not desc["count"]:
        raise Damaged()
    if desc["count"] > 100:
        return desc
    # Cut the rest into blocks at the lines beginning with "File".
    blocks = []
    while i < len(lines):
        j = i + 1
        while j < len(lines) and not lines[j].startswith(b"File"):
            j += 1
        blocks.append(lines[i + 1:j])
        i = j
    if len(blocks) < desc["count"]:
        raise Damaged()
    for block in blocks[: desc["count"]]:
        extension = None
        for setting in block[:2]:
            value = key_value(setting, "Kiterjesztés")
            if value is not None:
                extension = value
        if extension is None:
            raise Damaged()
        fields = []
        for line in block[2:]:
            if b"=" not in line:
                continue
            name, rest = line.split(b"=", 1)
            if not rest:
                continue
            letter, detail = chr(rest[0]), rest[1:]
            field = {"name": name.strip(b" \t"), "letter": letter}
            if letter in "BS":
                parts = detail.split(b",")
                field["length"] = length(parts[1], 10) if len(parts) > 1 else 10
                ids = []
                for p in parts[2:]:
                    n = number(p)
                    ids.append(n if n is not None and n <= 65535 else -1)
                field["ids"] = ids
            elif letter == "K":
                if len(detail) > 65535:
                    raise Damaged()
                field["text"] = detail
            elif letter in "RHT":
                field["length"] = length(detail, 6)
            else:
                continue
            fields.append(field)
        desc["outputs"].append({"ext": extension, "fields": fields})
    return desc


def read_data_file(path):
    data = open(path, "rb").read()
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise Damaged()
        part = data[pos:pos + n]
        pos += n
        return part

    def u16():
        return struct.unpack("<H", take(2))[0]

    def string():
        return take(u16())

    if take(2) not in (b"D3", b"D4"):
        raise Damaged()
    take(1)  # form version
    take(21)  # program version: length word and 19 bytes
    take(1)  # origin
    remark = take(1)[0]  # offset 25
    take(1)  # taxpayer flag
    header = [string() for _ in range(8)]
    if remark == 1:
        string()
    fixed = [(u16(), string()) for _ in range(u16())]
    groups = []
    for _ in range(u16()):
        string()  # page identifier
        copies = []
        for _ in range(u16()):
            copies.append([(u16(), string()) for _ in range(u16())])
        groups.append(copies)
    return {"form": header[0], "fixed": fixed, "groups": groups}


def value_of(data, field_id, copy):
    """The value of a field id: a fixed value, else the one of copy `copy` (from 1)."""
    if field_id < 0:
        return b""
    for did, value in data["fixed"]:
        if did == field_id:
            return value
    for copies in data["groups"]:
        if copy <= len(copies):
            for did, value in copies[copy - 1]:
                if did == field_id:
                    return value
    return b""


def plain(name):
    name = bytes(b if b >= 0x20 and b != 0x7F and b not in b"/\\:" else ord("_") for b in name)
    if name.startswith(b"."):
        name = b"_" + name[1:]
    if name in (b"", b".", b"..") or any(b in (0x81, 0x83, 0x88, 0x90, 0x98) for b in name):
        return None
    return name


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kvf", required=True)
    parser.add_argument("--tax-number", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--clock", required=True)
    parser.add_argument("dats", nargs="+")
    args = parser.parse_args()

    try:
        desc = read_description(args.kvf)
    except Damaged:
        print("damaged description", file=sys.stderr)
        return 1
    if desc is None:
        print("not a description", file=sys.stderr)
        return 1
    if desc["count"] > 100:
        print("more than 100 outputs", file=sys.stderr)
        return 1

    tax = args.tax_number.encode("cp1250")
    if len(tax) == 11 and tax.isdigit():
        tax = tax[:8] + b"-" + tax[8:9] + b"-" + tax[9:]
    short = tax[:8] if len(tax) == 13 else tax
    suffix = b"" if desc["type"].lower() == b"2004k_hp" else b"_"
    names = [plain(short + b"." + o["ext"] + suffix + b"0") for o in desc["outputs"]]
    summary_name = plain(tax + b"-" + desc["outputs"][0]["ext"] + b".kif")
    if None in names or summary_name is None:
        print("name refused", file=sys.stderr)
        return 1

    outputs = [b"" for _ in desc["outputs"]]
    counts = [0 for _ in desc["outputs"]]
    cuts = []
    replaced = 0
    for path in args.dats:
        try:
            data = read_data_file(path)
        except Damaged:
            print("damaged data file", file=sys.stderr)
            return 1
        if data["form"].lower() != desc["type"].lower():
            print("another form", file=sys.stderr)
            return 1
        items = [0 for _ in desc["outputs"]]
        for o, output in enumerate(desc["outputs"]):
            form_fields = [f for f in output["fields"] if f["letter"] in "BS"]
            ids = {i for f in form_fields for i in f["ids"]}
            passes = max([len(copies) for copies in data["groups"]
                          if any(did in ids for copy in copies for did, _ in copy)] + [1])
            rows = max([len(f["ids"]) for f in form_fields] + [1])
            reduced = output["ext"][:1] + output["ext"][2:]
            from_eighth = reduced[:5].lower() == b"0m29x"
            for copy in range(1, passes + 1):
                for row in range(rows):
                    record = b""
                    kept = False
                    record_cuts = []
                    for position, f in enumerate(output["fields"], start=1):
                        letter = f["letter"]
                        if letter == "K":
                            record += f["text"]
                        elif letter == "R":
                            record += str(counts[o] + 1).zfill(f["length"]).encode()
                        elif letter == "H":
                            record += str(counts[0]).zfill(f["length"]).encode()
                        elif letter == "T":
                            record += str(items[o] + 1).zfill(f["length"]).encode()
                        else:
                            n = len(f["ids"])
                            if n == 1:
                                fid = f["ids"][0]
                            elif n == rows:
                                fid = f["ids"][row]
                            elif n == 0:
                                fid = -1
                            else:
                                k = row // (rows // n)
                                fid = f["ids"][k] if k < n else -1
                            value = value_of(data, fid, copy)
                            if (rows == 1 or n == rows) and (not from_eighth or position > 7) and value:
                                kept = True
                            if letter == "S" and value == b"X":
                                value = b"1"
                            width = f["length"]
                            if len(value) > width:
                                record_cuts.append((os.path.basename(path).encode("cp1250"),
                                                    output["ext"], f["name"], value))
                                value = value[:width]
                            if letter == "S":
                                record += b"0" * (width - len(value)) + value
                            else:
                                record += value + b" " * (width - len(value))
                    if not kept:
                        continue
                    text = (record + CRLF).decode("cp1250", "replace")
                    oem = text.encode("cp852", "replace")
                    replaced += sum(1 for ch in text if ch != "?" and ch.encode("cp852", "replace") == b"?")
                    outputs[o] += oem
                    counts[o] += 1
                    items[o] += 1
                    for cut in record_cuts:
                        if cut not in cuts:
                            cuts.append(cut)

    os.makedirs(args.out, exist_ok=True)
    paths = [os.path.join(args.out, n.decode("cp1250")) for n in names]
    for path, content in zip(paths, outputs):
        with open(path, "wb") as f:
            f.write(content)
    with open(os.path.join(args.out, summary_name.decode("cp1250")), "wb") as f:
        for line in [tax, desc["type"], str(counts[0]).encode(), args.clock.encode()] + \
                [p.encode("cp1250", "replace") for p in paths]:
            f.write(line + CRLF)

    file_lines = ["File : %s    Rekordszám = %d" % (p, n) for p, n in zip(paths, counts)]
    log = "\r\n" + args.clock + "\r\n\r\n"
    log += "".join(line + "\r\n" for line in file_lines)
    for data_file, ext, name, value in cuts:
        log += 'Levágott érték : %s, %s, %s : "%s"\r\n' % (
            data_file.decode("cp1250"), ext.decode("cp1250"), name.decode("cp1250"),
            value.decode("cp1250", "replace"))
    log += "-" * 80 + "\r\n"
    with open(os.path.join(args.out, "logfile.txt"), "ab") as f:
        f.write(log.encode("utf-8"))

    message = ["A kontroll állomány(ok) létrehozása véget ért !", ""] + file_lines
    if cuts:
        message.append("A mezőjük hosszára vágott értékek száma: %d (felsorolásuk a logfile.txt-ben)" % len(cuts))
    if replaced:
        message.append('A kódlapban nem szereplő, "?"-re cserélt karakterek száma: %d' % replaced)
    print("\n".join(message))
    return 0


if __name__ == "__main__":
    sys.exit(main())

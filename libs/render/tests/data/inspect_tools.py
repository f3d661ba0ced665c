#!/usr/bin/env python3
"""Reads what qpdf's JSON says about a PDF, one line per item, for the
inspection tests to compare with.

  inspect_tools.py info FILE            key<TAB>text of each string in /Info
  inspect_tools.py pagelabels FILE N    the label of each of N pages
  inspect_tools.py acroform FILE        fullname<TAB>fieldtype<TAB>value<TAB>page per widget
  inspect_tools.py passwords MANIFEST   file name<TAB>password of the pdf.js manifest's encrypted files
"""
import json
import subprocess
import sys

PDFDOC = {0x18: 0x02D8, 0x19: 0x02C7, 0x1A: 0x02C6, 0x1B: 0x02D9, 0x1C: 0x02DD, 0x1D: 0x02DB, 0x1E: 0x02DA,
          0x1F: 0x02DC, 0x80: 0x2022, 0x81: 0x2020, 0x82: 0x2021, 0x83: 0x2026, 0x84: 0x2014, 0x85: 0x2013,
          0x86: 0x0192, 0x87: 0x2044, 0x88: 0x2039, 0x89: 0x203A, 0x8A: 0x2212, 0x8B: 0x2030, 0x8C: 0x201E,
          0x8D: 0x201C, 0x8E: 0x201D, 0x8F: 0x2018, 0x90: 0x2019, 0x91: 0x201A, 0x92: 0x2122, 0x93: 0xFB01,
          0x94: 0xFB02, 0x95: 0x0141, 0x96: 0x0152, 0x97: 0x0160, 0x98: 0x0178, 0x99: 0x017D, 0x9A: 0x0131,
          0x9B: 0x0142, 0x9C: 0x0153, 0x9D: 0x0161, 0x9E: 0x017E, 0x9F: 0xFFFD, 0xA0: 0x20AC}


def text(value):
    """A qpdf JSON string value as text; None for other values."""
    if not isinstance(value, str):
        return None
    if value.startswith("u:"):
        return value[2:]
    if value.startswith("b:"):
        data = bytes.fromhex(value[2:])
        if data.startswith(b"\xfe\xff"):
            return data[2:].decode("utf-16-be", "replace")
        if data.startswith(b"\xef\xbb\xbf"):
            return data[3:].decode("utf-8", "replace")
        return "".join(chr(PDFDOC.get(b, b)) for b in data)
    return None


def qpdf_json(path, key):
    out = subprocess.run(["qpdf", "--json", "--json-key=" + key, path], capture_output=True, check=False)
    return json.loads(out.stdout)


def info(path):
    objects = qpdf_json(path, "qpdf")["qpdf"][1]
    ref = objects["trailer"]["value"].get("/Info")
    if not isinstance(ref, str):
        return
    entry = objects.get("obj:" + ref, {}).get("value", {})
    for key, value in entry.items():
        t = text(value)
        if t is not None:
            print(key[1:] + "\t" + t.strip(" \t\r\n\f\v\0"))


def roman(n):
    out = ""
    for value, letters in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"), (50, "l"),
                           (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            out += letters
            n -= value
    return out


def pagelabels(path, count):
    ranges = qpdf_json(path, "pagelabels")["pagelabels"]
    for page in range(count):
        label = str(page + 1)
        current = [r for r in ranges if r["index"] <= page]
        if current:
            r = current[-1]
            d = r["label"]
            number = page - r["index"] + d.get("/St", 1)
            style = d.get("/S")
            prefix = text(d.get("/P")) or ""
            digits = ""
            if style == "/D":
                digits = str(number)
            elif style in ("/R", "/r"):
                digits = roman(number)
            elif style in ("/A", "/a"):
                digits = chr(ord("a") + (number - 1) % 26) * ((number - 1) // 26 + 1)
            if style in ("/R", "/A"):
                digits = digits.upper()
            if prefix + digits:
                label = prefix + digits
        print(label)


def acroform(path):
    for field in qpdf_json(path, "acroform")["acroform"]["fields"]:
        value = field.get("value")
        shown = text(value)
        if shown is None and isinstance(value, str) and value.startswith("/"):
            shown = value[1:]
        elif isinstance(value, list):
            shown = ", ".join(t for t in (text(v) for v in value) if t is not None)
        elif isinstance(value, dict):
            shown = "<dictionary>"
        print("\t".join([text(field["fullname"]) if field["fullname"].startswith(("u:", "b:")) else field["fullname"],
                         field["fieldtype"], "" if shown is None else shown, str(field["pageposfrom1"])]))


def passwords(path):
    import os
    with open(path, encoding="utf-8") as f:
        for entry in json.load(f):
            if "password" in entry:
                print(os.path.basename(entry["file"]) + "\t" + entry["password"])


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    if command == "info":
        info(path)
    elif command == "pagelabels":
        pagelabels(path, int(sys.argv[3]))
    elif command == "acroform":
        acroform(path)
    elif command == "passwords":
        passwords(path)

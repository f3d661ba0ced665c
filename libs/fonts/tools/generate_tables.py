#!/usr/bin/python3
"""Writes the font data tables of libs/fonts/src from Debian data packages.

    /usr/bin/python3 libs/fonts/tools/generate_tables.py libs/fonts/src

Needs fonts-urw-base35 (the AFM metrics of the 14 standard fonts) and
python3-fonttools (the Adobe Glyph List and StandardEncoding). Writes
standard/standard_widths_data.cpp, encodings/glyph_list_data.cpp and
encodings/base_encodings_data.cpp.
"""
import os
import sys

sys.path.insert(0, "/usr/lib/python3/dist-packages")
from fontTools import agl  # noqa: E402
from fontTools.encodings.StandardEncoding import StandardEncoding  # noqa: E402

AFM_DIR = "/usr/share/fonts/type1/urw-base35"

# The Latin character set of PDF's standard encodings (229 names).
LATIN_NAMES = """A AE Aacute Acircumflex Adieresis Agrave Aring Atilde B C Ccedilla D E
Eacute Ecircumflex Edieresis Egrave Eth Euro F G H I Iacute Icircumflex Idieresis Igrave J K L
Lslash M N Ntilde O OE Oacute Ocircumflex Odieresis Ograve Oslash Otilde P Q R S Scaron T Thorn
U Uacute Ucircumflex Udieresis Ugrave V W X Y Yacute Ydieresis Z Zcaron a aacute acircumflex
acute adieresis ae agrave ampersand aring asciicircum asciitilde asterisk at atilde b backslash
bar braceleft braceright bracketleft bracketright breve brokenbar bullet c caron ccedilla cedilla
cent circumflex colon comma copyright currency d dagger daggerdbl degree dieresis divide dollar
dotaccent dotlessi e eacute ecircumflex edieresis egrave eight ellipsis emdash endash equal eth
exclam exclamdown f fi five fl florin four fraction g germandbls grave greater guillemotleft
guillemotright guilsinglleft guilsinglright h hungarumlaut hyphen i iacute icircumflex idieresis
igrave j k l less logicalnot lslash m macron minus mu multiply n nine ntilde numbersign o oacute
ocircumflex odieresis oe ogonek ograve one onehalf onequarter onesuperior ordfeminine
ordmasculine oslash otilde p paragraph parenleft parenright percent period periodcentered
perthousand plus plusminus q question questiondown quotedbl quotedblbase quotedblleft
quotedblright quoteleft quoteright quotesinglbase quotesingle r registered ring s scaron section
semicolon seven six slash space sterling t thorn three threequarters threesuperior tilde
trademark two twosuperior u uacute ucircumflex udieresis ugrave underscore v w x y yacute
ydieresis yen z zcaron zero""".split()
EXTRA_NAMES = ["nbspace", "sfthyphen"]

LATIN_FONTS = [
    "NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-Regular", "NimbusSans-Bold",
    "NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic",
    "NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic",
]
SYMBOL_GAPS = set(range(0x00, 0x20)) | set(range(0x7F, 0xA0)) | {0xF0, 0xFF}
DINGBATS_GAPS = set(range(0x00, 0x20)) | {0x7F} | set(range(0x8E, 0xA1)) | {0xF0, 0xFF}


def agl_value(name):
    return agl.LEGACY_AGL2UV[name][0]


def glyph_list():
    names = LATIN_NAMES + EXTRA_NAMES
    assert len(set(names)) == 231
    return sorted((n.encode(), agl_value(n)) for n in names)


def win_ansi_chars():
    """Code -> Unicode value of the character WinAnsiEncoding gives it (0 for none)."""
    table = [0] * 256
    for code in range(0x20, 0x100):
        if code == 0x7F:
            continue
        try:
            table[code] = ord(bytes([code]).decode("cp1252"))
        except UnicodeDecodeError:
            pass
    return table


def win_ansi_glyph_names():
    by_value = {}
    for name in LATIN_NAMES:
        by_value.setdefault(agl_value(name), name)
    names = [None] * 256
    for code, value in enumerate(win_ansi_chars()):
        if value == 0:
            continue
        if code == 0xA0:
            names[code] = "space"
        elif code == 0xAD:
            names[code] = "hyphen"
        else:
            names[code] = by_value[value]
    return names


def read_afm(font):
    by_name, by_code = {}, {}
    with open(os.path.join(AFM_DIR, font + ".afm"), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            by_name[fields["N"]] = int(fields["WX"])
            code = int(fields["C"])
            if code >= 0:
                by_code[code] = (fields["N"], int(fields["WX"]))
    return by_name, by_code


def standard_widths():
    tables = []
    names = win_ansi_glyph_names()
    for font in LATIN_FONTS:
        by_name, _ = read_afm(font)
        tables.append([by_name[n] if n else 0 for n in names])
    for font, gaps in (("StandardSymbolsPS", SYMBOL_GAPS), ("D050000L", DINGBATS_GAPS)):
        _, by_code = read_afm(font)
        tables.append([0 if c in gaps or c not in by_code else by_code[c][1] for c in range(256)])
    return tables


def standard_encoding():
    return [0 if n == ".notdef" else agl_value(n) for n in StandardEncoding]


def win_ansi_encoding():
    table = win_ansi_chars()
    table[0xA0] = 0x20
    table[0xAD] = 0x2D
    return table


def mac_roman_encoding():
    table = [0] * 256
    for code in range(0x20, 0x100):
        if code != 0x7F:
            table[code] = ord(bytes([code]).decode("mac_roman"))
    table[0xCA] = 0x20
    table[0xDB] = 0x20AC
    table[0xF0] = 0xF8FF
    return table


HEADER = "// Generated by libs/fonts/tools/generate_tables.py; do not edit.\n"


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    out_dir = sys.argv[1]
    tables = standard_widths()
    fonts = ["Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
             "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Courier",
             "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique", "Symbol", "ZapfDingbats"]
    body = []
    for font, table in zip(fonts, tables):
        body.append("    // " + font + "\n    {{\n" + rows(table, 16, str).replace("    ", "        ", 99) + "\n    }},")
    write(os.path.join(out_dir, "standard", "standard_widths_data.cpp"),
          HEADER + '#include "fonts/standard_font.hpp"\n\nnamespace quill::fonts {\n\n'
          "const StandardWidthTables STANDARD_WIDTHS = {{\n" + "\n".join(body) + "\n}};\n\n}  // namespace quill::fonts\n")

    entries = glyph_list()
    write(os.path.join(out_dir, "encodings", "glyph_list_data.cpp"),
          HEADER + '#include "encodings/glyph_list_data.hpp"\n\nnamespace quill::fonts {\n\n'
          "const std::array<GlyphListEntry, glyph_list_size> GLYPH_LIST = {{\n"
          + "\n".join('    {"%s", 0x%04X},' % (n.decode(), v) for n, v in entries)
          + "\n}};\n\n}  // namespace quill::fonts\n")

    hexfmt = lambda v: "0x%04X" % v  # noqa: E731
    parts = []
    for name, table in (("STANDARD_ENCODING", standard_encoding()),
                        ("WIN_ANSI_ENCODING", win_ansi_encoding()),
                        ("MAC_ROMAN_ENCODING", mac_roman_encoding())):
        parts.append("const BaseEncodingTable " + name + " = {{\n" + rows(table, 8, hexfmt) + "\n}};\n")
    write(os.path.join(out_dir, "encodings", "base_encodings_data.cpp"),
          HEADER + '#include "fonts/base_encodings.hpp"\n\nnamespace quill::fonts {\n\n'
          + "\n".join(parts) + "\n}  // namespace quill::fonts\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the data files of the C++ entity decoder: entities.tsv and legacy.txt.

The source is the one zil/examples/entities/generate.py reads, Python's copy
of the WHATWG list (`html.entities.html5`), keyed the same way: by the name
without `&` and `;`. entities.tsv maps each name to its text, written as a C++
string literal (the value expressions of a zil_add_table map); legacy.txt lists
the names that browsers also accept without the `;`.

Run from anywhere: python3 examples/cpp_entities/generate.py
"""

import html.entities
import pathlib

HERE = pathlib.Path(__file__).parent


def cpp_string(text):
    """A C++ string literal of `text`'s UTF-8 bytes: printable ASCII as is,
    every other byte as a three-digit octal escape."""
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\?':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    expansions = {}
    legacy = []
    for name, chars in html.entities.html5.items():
        bare = name.rstrip(";")
        if not name.endswith(";"):
            legacy.append(bare)
        # A legacy name and its semicolon form always stand for the same text.
        assert expansions.setdefault(bare, chars) == chars, name
    rows = ["%s\t%s" % (bare, cpp_string(expansions[bare])) for bare in sorted(expansions)]
    (HERE / "entities.tsv").write_text("\n".join(rows) + "\n", encoding="utf-8")
    (HERE / "legacy.txt").write_text("\n".join(sorted(legacy)) + "\n", encoding="utf-8")
    print("entities.tsv: %d names; legacy.txt: %d names" % (len(expansions), len(legacy)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes keys.tsv: the 1 000 keys of the C++ lookup benchmark, each with its
line number as value. Identifier-like keys of 3 to 20 letters, digits and
underscores, drawn with a fixed seed so the file is always the same.

Run from anywhere: python3 bench/cpp_lookup/make_keys.py
"""

import pathlib
import random

ALPHABET = "abcdefghijklmnopqrstuvwxyz_0123456789"


def main():
    rng = random.Random(20240602)
    keys = []
    seen = set()
    while len(keys) < 1000:
        key = rng.choice(ALPHABET[:26]) + "".join(
            rng.choice(ALPHABET) for _ in range(rng.randint(2, 19)))
        if key not in seen:
            seen.add(key)
            keys.append(key)
    rows = ["%s\t%d" % (key, i) for i, key in enumerate(keys)]
    pathlib.Path(__file__).with_name("keys.tsv").write_text("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()

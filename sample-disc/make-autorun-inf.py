#!/usr/bin/env python3
"""make-autorun-inf.py <template> <out>: writes the disc's autorun.inf as Windows reads it.

The template is kept as UTF-8 text with LF line ends so that it reads well in the
repository; the disc gets Windows-1252 bytes (the launcher shows them as ANSI text) and
CR LF line ends (the launcher finds a key only at the start of a CR LF line).
"""
import sys

def main(template, out):
    with open(template, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # strict: a character that Windows-1252 cannot hold must fail the build, not turn into '?'
    data = "".join(line + "\r\n" for line in lines).encode("cp1252")
    with open(out, "wb") as f:
        f.write(data)

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/env python3
"""Writes autorun.ico: the launcher's icon group, two 32 x 32 images of one design
(a disc with a sprout on it), the first in 2 colours, the second in 16.

    python3 make_icon.py autorun.ico
"""
import math
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (blue, green, red, reserved).
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, GREY, LIGHT_GREY, GREEN, YELLOW, CYAN, WHITE = 0, 2, 8, 7, 10, 11, 14, 15


def design(x, y):
    """Palette index of pixel (x, y), top row first, or None where the icon is transparent."""
    cx = cy = 15.5
    r = math.hypot(x - cx, y - cy)
    # A sprout over the disc's top right: a stem and two leaves.
    if 20 <= x <= 21 and 3 <= y <= 13:
        return DARK_GREEN
    for lx, ly in ((17.5, 6.0), (24.5, 4.5)):
        if math.hypot((x - lx) / 2.6, (y - ly) / 1.5) <= 1.0:
            return GREEN
    if r > 15.2:
        return None
    if r > 14.2:
        return BLACK                 # rim
    if r < 2.6:
        return None                  # the hole
    if r < 3.6:
        return BLACK
    if r < 6.0:
        return LIGHT_GREY            # the hub
    angle = math.atan2(y - cy, x - cx)
    band = int((angle + math.pi) / (2 * math.pi) * 6) % 6
    return (CYAN, WHITE, YELLOW, WHITE, LIGHT_GREY, WHITE)[band]   # the sheen of the surface


def mono(index):
    """The 2-colour image: white surface, black lines and plant."""
    return 1 if index in (WHITE, YELLOW, CYAN, LIGHT_GREY) else 0


def image(bits):
    colours = 1 << bits
    palette = PALETTE16 if bits == 4 else [(0, 0, 0), (255, 255, 255)]
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, bits, 0, 0, 0, 0, colours, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in
                   [(p[2], p[1], p[0]) for p in palette])
    row_bytes = ((SIZE * bits + 31) // 32) * 4
    mask_row_bytes = ((SIZE + 31) // 32) * 4
    xor, mask = b"", b""
    for y in reversed(range(SIZE)):  # rows are stored bottom-up
        row = bytearray(row_bytes)
        mrow = bytearray(mask_row_bytes)
        for x in range(SIZE):
            index = design(x, y)
            if index is None:
                mrow[x // 8] |= 0x80 >> (x % 8)
                value = 0
            else:
                value = index if bits == 4 else mono(index)
            if bits == 4:
                row[x // 2] |= value << (4 if x % 2 == 0 else 0)
            elif value:
                row[x // 8] |= 0x80 >> (x % 8)
        xor += bytes(row)
        mask += bytes(mrow)
    return header + pal + xor + mask, colours


def main(path):
    images = [image(1), image(4)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, colours in images:
        bits = 1 if colours == 2 else 4
        out += struct.pack("<BBBBHHII", SIZE, SIZE, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for data, _ in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "autorun.ico")

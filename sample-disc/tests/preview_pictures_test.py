#!/usr/bin/env python3
"""The picture formats an author makes with ImageMagick, and those a smaller picture can take,
shown by the disc's own Autorun.exe: `make preview`'s script on a copy of the sample disc for
each, whose dialog (not installed) must show every pixel of the picture that the buttons leave
uncovered, as ImageMagick decodes the file. Prints one row a format: header, bytes, pixels.

The cases: 8-bit palette (uncompressed, and RLE8, which is what ImageMagick writes for
`-colors 256 BMP3:`), both from the sample's 24-bit picture; and 800 x 600 as `convert x.png
Autorun.bmp` writes it, 32-bit with bit-field masks and a 124-byte header from a picture with
an alpha channel, 24-bit with that header from one without."""
import json
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from disc_testing import Failures, Image  # noqa: E402
from preview_testing import client_area, pixels_unlike, preview_arguments, run_preview  # noqa: E402

# (name, ImageMagick's steps from the sample picture, (info header, bits, compression))
FORMATS = [
    ("8-bit palette", [["-colors", "256", "-compress", "None", "BMP3:{out}"]], (40, 8, 0)),
    ("RLE8", [["-colors", "256", "-compress", "RLE", "BMP3:{out}"]], (40, 8, 1)),
    ("800x600 32-bit", [["-resize", "800x600!", "PNG32:{tmp}.png"], ["{tmp}.png", "{out}"]],
     (124, 32, 3)),
    ("800x600 24-bit", [["-resize", "800x600!", "PNG24:{tmp}.png"], ["{tmp}.png", "{out}"]],
     (124, 24, 0)),
]
BUTTON = (88, 23)  # Wine's size of the template's buttons


def make_picture(source, steps, out):
    tmp = out + ".step"
    inputs = [source]
    for step in steps:
        args = [a.format(out=out, tmp=tmp) for a in step]
        subprocess.run(["convert", *inputs, *args], check=True, timeout=120)
        inputs = []
    for leftover in (tmp + ".png",):
        if os.path.exists(leftover):
            os.remove(leftover)


def header(path):
    with open(path, "rb") as f:
        data = f.read(54)
    size = struct.unpack_from("<I", data, 14)[0]
    bits, compression = struct.unpack_from("<HI", data, 28)
    return size, bits, compression


def main():
    args = preview_arguments()
    work = os.path.join(args.work, "preview-pictures")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = Failures()
    sample = os.path.join(args.disc, "Autorun.bmp")
    print(f"{'format':16} {'header':>6} {'bits':>4} {'compression':>11} {'bytes':>9}  pixels unlike the picture")
    for name, steps, expected in FORMATS:
        disc = os.path.join(work, name.replace(" ", "-"))
        shutil.copytree(args.disc, disc)
        picture_path = os.path.join(disc, "Autorun.bmp")
        make_picture(sample, steps, picture_path)
        made = header(picture_path)
        failures.check(made == expected, f"{name}: ImageMagick wrote header, bits, compression "
                                         f"{made}, not {expected}")
        out = os.path.join(work, name.replace(" ", "-") + ".preview")
        status, printed = run_preview(args, disc, out, out + ".out")
        shot_path = os.path.join(out, "latest", "not-installed.png")
        if not failures.check(status == 0 and os.path.isfile(shot_path),
                              f"{name}: the preview ran (status {status}): {printed}"):
            continue
        with open(os.path.join(out, "work", "check-disc.json"), encoding="utf-8") as f:
            dialog = json.load(f)["dialog"]
        buttons = [(b["at"]["x"], b["at"]["y"]) + BUTTON for b in (dialog["quit"], dialog["action"][0])]
        picture = Image.load(picture_path)
        shot = Image.load(shot_path)
        area = client_area(shot, picture)
        if not failures.check(area is not None,
                              f"{name}: a {shot.width} x {shot.height} picture holds a "
                              f"{picture.width} x {picture.height} client area with a frame"):
            continue
        differing, compared = pixels_unlike(area[0], picture, buttons)
        size = os.path.getsize(picture_path)
        print(f"{name:16} {made[0]:6} {made[1]:4} {made[2]:11} {size:9}  {differing} of {compared}")
        failures.check(differing == 0, f"{name}: the dialog shows the picture's pixels "
                                       f"({differing} of {compared} differ)")
    failures.finish()


if __name__ == "__main__":
    main()

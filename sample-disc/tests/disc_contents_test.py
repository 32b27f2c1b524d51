#!/usr/bin/env python3
"""The disc folder holds what the launcher and Windows' AutoPlay read, in their formats."""
import os
import struct

from disc_testing import Failures, Image, WineSession, parse_args, read_inf

REQUIRED_KEYS = ["program", "regkey", "caption", "quit", "launch", "install", "reinstall",
                 "installexe", "bitmap", "mutex"]


def pe_header(path):
    """(machine, subsystem) of a PE file, or None when it is not one."""
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    return machine, magic, subsystem


def check_inf(failures, wine, disc):
    path = os.path.join(disc, "autorun.inf")
    if not failures.check(os.path.isfile(path), "autorun.inf is missing"):
        return None
    data = read_inf(path)
    failures.check(data.endswith(b"\r\n"), "autorun.inf must end with CR LF")
    failures.check(b"\n" not in data.replace(b"\r\n", b"") and b"\r" not in data.replace(b"\r\n", b""),
                   "every line of autorun.inf must end with CR LF, not LF or CR alone")
    failures.check(b"\0" not in data, "autorun.inf holds a NUL byte (UTF-16?)")
    failures.check(not data.startswith(b"\xef\xbb\xbf"), "autorun.inf starts with a UTF-8 mark")
    # The accented label must be the Windows-1252 byte, not UTF-8's two bytes for it.
    failures.check(b"R\xe9installer" in data, "Réinstaller is not in Windows-1252 bytes")
    failures.check(b"\xc3\xa9" not in data, "autorun.inf holds UTF-8 text")
    failures.check(data.lower().startswith(b"[autorun]\r\n"), "AutoPlay section must come first")
    failures.check(b"\r\n[vernambrique]\r\n" in data, "no [vernambrique] section")
    values = wine.inf_values(path, "open", "icon", *REQUIRED_KEYS)
    for key, expected in [("open", "Autorun.exe"), ("icon", "Autorun.exe")]:
        failures.check(values[key] == expected, "AutoPlay %s must be %s" % (key, expected))
    for key in REQUIRED_KEYS:
        failures.check(values[key] != "", "key %s is missing or empty" % key)
    failures.check(values["reinstall"] == "Réinstaller", "reinstall label")
    return values


# What a 4x drive (600 KB/s) reads in a tenth of a second: the picture must not hold up the
# dialog of a player's drive.
PICTURE_MOST_BYTES = 61440


def check_picture(failures, path):
    if not failures.check(os.path.isfile(path), "background %s is missing" % path):
        return
    with open(path, "rb") as f:
        data = f.read()
    magic, file_size, offset = struct.unpack_from("<2sI4xI", data, 0)
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    failures.check(magic == b"BM" and file_size == len(data), "not a whole BMP file")
    failures.check(size == 40, "BMP header is not BITMAPINFOHEADER (%d bytes)" % size)
    failures.check((width, abs(height)) == (640, 480), "picture is %dx%d" % (width, height))
    failures.check((bits, compression) == (8, 1), "picture is not 8-bit RLE8 (%d bits, compression %d)"
                   % (bits, compression))
    failures.check(len(data) <= PICTURE_MOST_BYTES,
                   "picture takes %d bytes, more than %d" % (len(data), PICTURE_MOST_BYTES))
    image = Image.load(path, "bmp:")
    if not failures.check((image.width, image.height) == (640, 480), "the picture does not decode"):
        return
    colours = {image.pixel(x, y) for y in range(0, 480, 2) for x in range(0, 640, 2)}
    # A title's picture: bands, shapes and letters, not a flat colour.
    failures.check(len(colours) >= 32, "picture has only %d colours" % len(colours))
    failures.check(image.crop(0, 0, 640, 1).data != image.crop(0, 479, 640, 1).data,
                   "picture's top and bottom rows are alike")


def main():
    args = parse_args()
    failures = Failures()
    disc = args.disc
    values = check_inf(failures, WineSession(args, "contents"), disc)
    if values is not None:
        check_picture(failures, os.path.join(disc, values["bitmap"].replace("\\", "/")))
        programs = [("installer", values["installexe"], 2),
                    ("title", "Titre\\" + values["program"], 2),
                    ("launcher", "Autorun.exe", 2)]
        for role, name, subsystem in programs:
            path = os.path.join(disc, *name.split("\\"))
            header = pe_header(path) if os.path.isfile(path) else None
            # i386 (0x14c), PE32 (0x10b), Windows GUI: no console window opens from the disc.
            failures.check(header == (0x14C, 0x10B, subsystem),
                           "%s %s is not a 32-bit Windows GUI program (%r)" % (role, name, header))
        with open(os.path.join(disc, values["installexe"]), "rb") as f:
            failures.check(b'level="requireAdministrator"' in f.read(),
                           "the installer does not ask for administrator rights in its manifest")
    failures.finish()


if __name__ == "__main__":
    main()

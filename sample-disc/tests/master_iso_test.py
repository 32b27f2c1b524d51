#!/usr/bin/env python3
"""master-iso.sh masters an ISO 9660 image whose Joliet tree (what Windows reads) holds the
disc folder with its names as they are, autorun.inf at the root, and the volume id in both
volume descriptors; a volume name that either cannot carry is refused before anything is
written."""
import argparse
import os
import struct
import subprocess

from disc_testing import Failures

SECTOR = 2048


def descriptors(image):
    """(type, sector bytes) of each volume descriptor, from sector 16 to the terminator."""
    for number in range(16, 64):
        sector = image[number * SECTOR:(number + 1) * SECTOR]
        if sector[1:6] != b"CD001":
            return
        yield sector[0], sector
        if sector[0] == 255:
            return


def joliet_tree(image, record, prefix=""):
    """{path: (is folder, file bytes)} below a Joliet directory record."""
    extent, size = struct.unpack_from("<I", record, 2)[0], struct.unpack_from("<I", record, 10)[0]
    data, tree, at = image[extent * SECTOR:extent * SECTOR + size], {}, 0
    while at < len(data):
        length = data[at]
        if length == 0:  # records do not cross sectors: skip to the next one
            at = (at // SECTOR + 1) * SECTOR
            continue
        entry = data[at:at + length]
        name_length = entry[32]
        raw = entry[33:33 + name_length]
        at += length
        if raw in (b"\0", b"\1"):  # the folder itself and its parent
            continue
        name = raw.decode("utf-16-be").split(";")[0]
        path = prefix + name
        if entry[25] & 2:
            tree[path] = (True, None)
            tree.update(joliet_tree(image, entry, path + "/"))
        else:
            start, count = struct.unpack_from("<I", entry, 2)[0], struct.unpack_from("<I", entry, 10)[0]
            tree[path] = (False, image[start * SECTOR:start * SECTOR + count])
    return tree


def disc_tree(disc):
    tree = {}
    for folder, folders, files in os.walk(disc):
        relative = os.path.relpath(folder, disc)
        prefix = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        for name in folders:
            tree[prefix + name] = (True, None)
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                tree[prefix + name] = (False, f.read())
    return tree


# (volume asked, volume written or None when refused): the ISO 9660 volume id takes A-Z 0-9 _
# only, Joliet's holds 16 characters.
VOLUMES = [
    ("VERNAMBRIQUE", "VERNAMBRIQUE"),
    ("ABCDEFGHIJ_01234", "ABCDEFGHIJ_01234"),
    ("ABCDEFGHIJ_012345", None),  # 17: Joliet would cut it
    ("vernambrique", None),
    ("MON DISQUE", None),
    ("ÉTÉ", None),
]


def volume_ids(image):
    """The primary (ISO 9660) and the Joliet volume id."""
    found = dict(descriptors(image))
    primary = found[1][40:72].decode("ascii", "replace").rstrip() if 1 in found else None
    joliet = found[2][40:72].decode("utf-16-be", "replace").rstrip() if 2 in found else None
    return primary, joliet


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--disc", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    failures = Failures()
    os.makedirs(args.work, exist_ok=True)
    for asked, written in VOLUMES:
        path = os.path.join(args.work, "volume.iso")
        if os.path.exists(path):
            os.remove(path)
        run = subprocess.run([args.script, args.disc, path, asked], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120, stdin=subprocess.DEVNULL)
        output = run.stdout.decode("utf-8", "replace")
        if written is None:
            failures.check(run.returncode == 2 and not os.path.exists(path) and "A-Z" in output,
                           f"volume {asked!r} is refused, nothing written, with the rule "
                           f"(status {run.returncode}: {output})")
            continue
        if not failures.check(run.returncode == 0, f"master-iso.sh failed for {asked!r}: {output}"):
            continue
        failures.check(f"(volume {written}," in output, f"the printout names volume {written}")
        with open(path, "rb") as f:
            failures.check(volume_ids(f.read()) == (written, written),
                           f"{asked!r}: both volume ids read {written}")

    # An image inside the folder it is made of would be read while it is written.
    inside = os.path.join(args.disc, "Titre", "disc.iso")
    run = subprocess.run([args.script, args.disc, inside, "VERNAMBRIQUE"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120, stdin=subprocess.DEVNULL)
    failures.check(run.returncode == 2 and not os.path.exists(inside),
                   f"an image inside the disc folder is refused (status {run.returncode})")

    path = os.path.join(args.work, "disc.iso")
    run = subprocess.run([args.script, args.disc, path, "VERNAMBRIQUE"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120, stdin=subprocess.DEVNULL)
    output = run.stdout.decode()
    failures.check(run.returncode == 0, "master-iso.sh failed: " + output)
    failures.check(os.path.abspath(path) in output, "master-iso.sh does not say where the image is")
    if run.returncode != 0:
        failures.finish()
    with open(path, "rb") as f:
        image = f.read()
    found = dict(descriptors(image))
    joliet = found.get(2)
    # Joliet is a supplementary descriptor with a UCS-2 escape sequence.
    if not failures.check(joliet is not None and joliet[88:91] in (b"%/@", b"%/C", b"%/E"),
                          "the image has no Joliet names"):
        failures.finish()
    tree = joliet_tree(image, joliet[156:190])
    expected = disc_tree(args.disc)
    failures.check("autorun.inf" in tree, "autorun.inf is not at the image's root")
    failures.check(sorted(tree) == sorted(expected),
                   "names differ: image %s, disc %s" % (sorted(tree), sorted(expected)))
    for name, (folder, data) in expected.items():
        if name in tree and not folder:
            failures.check(tree[name][1] == data, "%s differs from the disc folder's" % name)
        if not folder:
            failures.check(f"{len(data):12d}  {name}" in output,
                           f"the printout gives {name}'s size, {len(data)} bytes")
    failures.finish()


if __name__ == "__main__":
    main()

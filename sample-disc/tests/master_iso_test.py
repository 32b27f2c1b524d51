#!/usr/bin/env python3
"""master-iso.sh masters an ISO 9660 image whose Joliet tree (what Windows reads) holds the
disc folder with its names as they are, autorun.inf at the root, and the volume id."""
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    failures = Failures()
    os.makedirs(args.work, exist_ok=True)
    path = os.path.join(args.work, "disc.iso")
    run = subprocess.run([args.script, args.build, path], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120, stdin=subprocess.DEVNULL)
    output = run.stdout.decode()
    failures.check(run.returncode == 0, "master-iso.sh failed: " + output)
    failures.check(os.path.abspath(path) in output, "master-iso.sh does not say where the image is")
    if run.returncode != 0:
        failures.finish()
    with open(path, "rb") as f:
        image = f.read()
    found = dict(descriptors(image))
    failures.check(1 in found and found[1][40:72].rstrip() == b"VERNAMBRIQUE",
                   "primary volume id is not VERNAMBRIQUE")
    joliet = found.get(2)
    # Joliet is a supplementary descriptor with a UCS-2 escape sequence.
    if not failures.check(joliet is not None and joliet[88:91] in (b"%/@", b"%/C", b"%/E"),
                          "the image has no Joliet names"):
        failures.finish()
    tree = joliet_tree(image, joliet[156:190])
    expected = disc_tree(os.path.join(args.build, "disc"))
    failures.check("autorun.inf" in tree, "autorun.inf is not at the image's root")
    failures.check(sorted(tree) == sorted(expected),
                   "names differ: image %s, disc %s" % (sorted(tree), sorted(expected)))
    for name, (folder, data) in expected.items():
        if name in tree and not folder:
            failures.check(tree[name][1] == data, "%s differs from the disc folder's" % name)
    failures.finish()


if __name__ == "__main__":
    main()

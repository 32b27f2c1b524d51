#!/usr/bin/env python3
"""The names check-disc predicts for the disc image are the names that `make disc`'s mastering
(sample-disc/master-iso.sh, xorriso) writes in the image's Joliet tree, read back from it."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "sample-disc", "tests"))
from master_iso_test import descriptors, joliet_tree  # noqa: E402

TRAPS = [
    "what?.txt", "a:b.txt", "star*.txt", "semi;1.txt", "tab\tx.txt", 'q"u<o>t|e.txt', "\u00e9t\u00e9.txt",
    "a" * 66 + ".txt", "c" * 100 + ".txt", "b" * 106 + ".txt", "d" * 120, "Clip.mpg", "clip.mpg",
    "1/2/3/4/5/6/7/8/9/deep.txt", "Dossier?/dedans.txt",
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check-disc", required=True)
    parser.add_argument("--master", required=True, help="master-iso.sh")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    build = os.path.join(args.work, "build")
    shutil.rmtree(build, ignore_errors=True)
    disc = os.path.join(build, "disc")
    for name in TRAPS + ["autorun.inf", "Autorun.exe"]:
        path = os.path.join(disc, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x")
    image_path = os.path.join(args.work, "names.iso")
    subprocess.run([args.master, disc, image_path, "NAMES"], check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL, timeout=120)
    with open(image_path, "rb") as f:
        image = f.read()
    joliet = dict(descriptors(image))[2]
    written = set(joliet_tree(image, joliet[156:190]))
    printed = subprocess.run([args.check_disc, "--mastered-names", disc], check=True,
                             stdout=subprocess.PIPE, timeout=60).stdout.decode("utf-8")
    predicted = {}
    for line in printed.splitlines():
        # A name may hold a tab; the mastered one never does.
        path, mastered = line.rsplit("\t", 1)
        predicted[path.replace("\\", "/")] = mastered.replace("\\", "/")
    failures = []
    for path, mastered in sorted(predicted.items()):
        if mastered not in written:
            failures.append(f"{path!r}: predicted {mastered!r}, not in the image")
    if len(set(predicted.values())) != len(written):
        failures.append(f"the image holds {sorted(written - set(predicted.values()))} besides")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(predicted)} names, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

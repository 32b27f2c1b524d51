#!/usr/bin/env python3
"""`make disc`, `make check-disc` as an author runs them on a folder of their own, whose path
holds blanks and accents (author_disc.py's): the clean folder is mastered into an image whose
listing (`xorriso -indev ... -find /`) and Joliet tree hold its files under their names, with
the volume name in both descriptors; a folder with errors, or a volume name the image cannot
carry, masters nothing and ends with a sentence, not make's "*** [...] Error" line; `--json`
is JSON alone on standard output, also on the first run in a fresh tree; make's status is 0
for a disc it would master (warnings too) and 2 for a refusal."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import author_disc  # noqa: E402
from disc_testing import Failures  # noqa: E402
from master_iso_test import descriptors, disc_tree, joliet_tree  # noqa: E402


def make(source, *args, timeout=600):
    """make in the source tree, as from a shell (no make around it): (status, out, err)."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    run = subprocess.run(["make", "-s", "--no-print-directory", "-C", source, "JOBS=4", *args],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                         stdin=subprocess.DEVNULL, env=env)
    return run.returncode, run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")


def last_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


def check_refusal(failures, what, status, err, sentence):
    failures.check(status == 2, f"{what}: make's status is 2, not {status}")
    failures.check(sentence in last_line(err) and "Error" not in err,
                   f"{what}: ends with the sentence {sentence!r}, not make's error line: {err!r}")


def xorriso_listing(image):
    """Every path of the image as `xorriso -indev image -find /` lists it (Rock Ridge names)."""
    run = subprocess.run(["xorriso", "-indev", image, "-find", "/"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=120, stdin=subprocess.DEVNULL)
    paths = set()
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        # xorriso quotes each path: '/Titre/Jardins.mpg', a quote inside as '"'"'
        if line.startswith("'") and line.endswith("'"):
            path = line[1:-1].replace("'\"'\"'", "'")
            if path != "/":
                paths.add(path.lstrip("/"))
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the source tree, with its Makefile")
    parser.add_argument("--disc", required=True, help="the built sample disc")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    failures = Failures()
    work = os.path.join(args.work, "make disc")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    clean = os.path.join(work, author_disc.CLEAN)
    author_disc.make_clean(args.disc, clean)
    with_errors = os.path.join(work, "avec erreurs")
    shutil.copytree(clean, with_errors)
    author_disc.question_mark(with_errors)
    with_warnings = os.path.join(work, "avec avertissements")
    shutil.copytree(clean, with_warnings)
    author_disc.fast_clip(with_warnings)

    # The clean folder, mastered.
    image = os.path.join(work, "Mon disque.iso")
    status, out, err = make(args.source, "disc", f"DIR={clean}", f"ISO={image}")
    if failures.check(status == 0 and os.path.isfile(image),
                      f"make disc of the clean folder masters it (status {status}): {err}"):
        failures.check(f"disc image: {image} (volume MON_DISQUE_D_ETE," in out,
                       f"it prints the image and the volume made of the folder's name: {out}")
        tree = disc_tree(clean)
        listed = xorriso_listing(image)
        failures.check(listed == set(tree), "xorriso's listing holds the folder's files under "
                       f"their names: {sorted(set(tree) ^ listed)} differ")
        with open(image, "rb") as f:
            data = f.read()
        found = dict(descriptors(data))
        joliet = found.get(2)
        failures.check(joliet is not None and set(joliet_tree(data, joliet[156:190])) == set(tree),
                       "the Joliet tree holds the folder's files under their names")
        failures.check(found[1][40:72].rstrip() == b"MON_DISQUE_D_ETE" and joliet is not None and
                       joliet[40:72].decode("utf-16-be").rstrip() == "MON_DISQUE_D_ETE",
                       "both volume ids read MON_DISQUE_D_ETE")
        for name, (folder, data) in tree.items():
            if not folder:
                failures.check(f"{len(data):12d}  {name}" in out, f"it prints {name}'s size")

    # Refusals: nothing mastered, a sentence at the end.
    for what, folder, extra, sentence in [
            ("a folder with errors", with_errors, [], "nothing mastered"),
            ("a volume name with blanks", clean, ["VOLUME=Mon disque"], "nothing mastered"),
            ("a volume name of 17", clean, ["VOLUME=ABCDEFGHIJKLMNOPQ"], "nothing mastered")]:
        refused = os.path.join(work, "refused.iso")
        status, out, err = make(args.source, "disc", f"DIR={folder}", f"ISO={refused}", *extra)
        check_refusal(failures, f"make disc of {what}", status, err, sentence)
        failures.check(not os.path.exists(refused), f"make disc of {what} writes no image")

    # check-disc: its status through make, the report alone on standard output.
    status, out, err = make(args.source, "check-disc", f"DIR={with_errors}")
    check_refusal(failures, "make check-disc of a folder with errors", status, err,
                  "make disc would refuse it")
    failures.check(re.fullmatch(r"[1-9]\d* errors?, \d+ warnings?", last_line(out)),
                   f"its report ends with the summary: {last_line(out)!r}")
    status, out, err = make(args.source, "check-disc", f"DIR={with_warnings}")
    failures.check(status == 0 and re.fullmatch(r"0 errors, [1-9]\d* warnings?", last_line(out))
                   and not err.strip(),
                   f"make check-disc of a folder with warnings: status 0, the summary last, "
                   f"nothing on standard error (status {status}, {last_line(out)!r}, {err!r})")
    for folder in (clean, with_errors):
        status, out, err = make(args.source, "check-disc", f"DIR={folder}", "CHECK_ARGS=--json")
        try:
            report = json.loads(out)
            failures.check(report["file"] == os.path.join(folder, "autorun.inf"),
                           f"--json of {folder} reports its autorun.inf")
        except ValueError:
            failures.check(False, f"--json of {folder} is JSON alone on standard output: {out!r}")

    # The first run in a fresh tree: configuring and building go to standard error.
    fresh = os.path.join(work, "fresh tree")
    files = subprocess.run(["git", "-C", args.source, "ls-files", "-z"], check=True,
                           stdout=subprocess.PIPE).stdout.decode().split("\0")
    for name in filter(None, files):
        target = os.path.join(fresh, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(args.source, name), target, follow_symlinks=False)
    status, out, err = make(fresh, "check-disc", f"DIR={clean}", "CHECK_ARGS=--json", timeout=900)
    try:
        failures.check(status == 0 and json.loads(out)["status"] == 0,
                       f"the first run in a fresh tree: status {status}")
    except ValueError:
        failures.check(False, f"the first run in a fresh tree gives JSON alone: {out[:400]!r}")
    shutil.rmtree(fresh, ignore_errors=True)
    failures.finish()


if __name__ == "__main__":
    main()

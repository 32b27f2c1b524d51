#!/usr/bin/env python3
"""`make preview` on the sample disc: the disc's own Autorun.exe, once for each installation
state, in a Wine session and prefix of the test's own.

Each state gives one PNG of the dialog, read here as pixels: the client area shows the
disc's picture at its natural size wherever no button covers it, the three pictures differ
only inside the action button (its label says the state), and the printout gives every
path beside check-disc's prediction, which the launcher's windows match. The disc lies in a
folder whose name holds blanks and accents, and the run keeps an earlier run's pictures."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from disc_testing import Failures, Image  # noqa: E402

STATES = ["not-installed", "installed", "program-missing"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--session", required=True)
    parser.add_argument("--disc", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--check-disc", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    out = os.path.join(args.work, "preview")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(args.work, exist_ok=True)
    disc = os.path.join(args.work, "Mon disque d'été")
    shutil.rmtree(disc, ignore_errors=True)
    shutil.copytree(args.disc, disc)
    earlier = os.path.join(out, "2000-01-01_000000", "not-installed.png")
    os.makedirs(os.path.dirname(earlier))
    with open(earlier, "wb") as f:
        f.write(b"an earlier run's picture")
    log = os.path.join(args.work, "preview.out")
    # A session of its own, on a display of its own: inside the test suite's session the
    # pictures would also catch the windows of tests running beside it.
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "KX_WINE_SESSION", "WINEPREFIX", "WINEARCH")}
    with open(log, "wb") as f:
        status = subprocess.call(
            [args.session, os.path.join(args.work, "preview-wine"), "--", sys.executable,
             args.script, "--disc", disc, "--out", out, "--probe", args.probe,
             "--check-disc", args.check_disc],
            stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=240, env=env)
    printed = open(log, encoding="utf-8", errors="replace").read()
    print(printed)
    failures = Failures()
    failures.check(status == 0, f"the preview ended with status {status}")

    failures.check(os.path.isfile(earlier), "an earlier run's pictures stay")
    link = os.path.join(out, "latest")
    run = os.readlink(link) if os.path.islink(link) else ""
    latest = os.path.join(os.path.abspath(out), run)
    failures.check(run and os.sep not in run and latest != os.path.dirname(earlier),
                   f"{link} names this run's own folder ({run!r})")
    picture = Image.load(os.path.join(disc, "Autorun.bmp"))
    shots = {}
    for state in STATES:
        path = os.path.join(latest, state + ".png")
        failures.check(path in printed, f"the printout names {path}")
        if failures.check(os.path.isfile(path), f"{path} was saved"):
            shots[state] = Image.load(path)
    failures.check(printed.count(": as predicted") == 3,
                   "the launcher's windows match check-disc's prediction in all three states")
    if len(shots) != 3:
        failures.finish()

    first = shots[STATES[0]]
    # The window's frame around the client area: Wine draws borders of equal width, and the
    # caption above.
    border = (first.width - picture.width) // 2
    top = first.height - picture.height - border
    failures.check(border >= 0 and top > border,
                   f"a {first.width} x {first.height} picture holds a {picture.width} x "
                   f"{picture.height} client area with a frame")
    client = first.crop(border, top, picture.width, picture.height)
    # The buttons, 88 x 23 at 15 and 537 from the left, 447 from the top (as predicted).
    buttons = [(15, 447, 88, 23), (537, 447, 88, 23)]
    differing = 0
    for y in range(0, picture.height, 3):
        for x in range(0, picture.width, 3):
            if any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in buttons):
                continue
            differing += client.pixel(x, y) != picture.pixel(x, y)
    failures.check(differing == 0,
                   f"the client area shows the disc's picture unscaled ({differing} pixels differ)")
    ax, ay, aw, ah = buttons[1]
    for state in STATES[1:]:
        other = shots[state]
        if not failures.check((other.width, other.height) == (first.width, first.height),
                              f"{state} has the same size as {STATES[0]}"):
            continue
        inside, outside = first.changes(other, border + ax, top + ay, aw, ah)
        failures.check(inside > 0 and outside == 0,
                       f"{state} differs from {STATES[0]} inside the action button only "
                       f"({inside} pixels inside, {outside} outside)")
    failures.finish()


if __name__ == "__main__":
    main()

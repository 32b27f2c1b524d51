#!/usr/bin/env python3
"""`make preview` on the sample disc: the disc's own Autorun.exe, once for each installation
state, in a Wine session and prefix of the test's own.

Each state gives one PNG of the dialog, read here as pixels: the client area shows the
disc's picture at its natural size wherever no button covers it, the three pictures differ
only inside the action button (its label says the state), and the printout gives every
path beside check-disc's prediction, which the launcher's windows match. The disc lies in a
folder whose name holds blanks and accents, and the run keeps an earlier run's pictures. Then
the same from the simulated CD-ROM drive (D:), where the prediction names D:\ as the launcher's
folder."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from disc_testing import Failures, Image  # noqa: E402
from preview_testing import client_area, pixels_unlike, preview_arguments, run_preview  # noqa: E402

STATES = ["not-installed", "installed", "program-missing"]


def main():
    args = preview_arguments()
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
    status, printed = run_preview(args, disc, out, os.path.join(args.work, "preview.out"))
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
    area = client_area(first, picture)
    if not failures.check(area is not None,
                          f"a {first.width} x {first.height} picture holds a {picture.width} x "
                          f"{picture.height} client area with a frame"):
        failures.finish()
    client, border, top = area
    # The buttons, 88 x 23 at 15 and 537 from the left, 447 from the top (as predicted).
    buttons = [(15, 447, 88, 23), (537, 447, 88, 23)]
    differing, _ = pixels_unlike(client, picture, buttons, step=3)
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

    # From the simulated drive the launcher runs from D:\, and so does the prediction.
    status, printed = run_preview(args, disc, os.path.join(args.work, "preview-drive"),
                                  os.path.join(args.work, "preview-drive.out"), drive="8x")
    print(printed)
    failures.check(status == 0, f"the preview from the drive ended with status {status}")
    failures.check(printed.count(": as predicted") == 3,
                   "from the drive, the launcher's windows match the prediction in all three states")
    failures.check(printed.count("(starts D:\\Setup.exe)") == 2,
                   "from the drive, the prediction starts D:\\Setup.exe where the launcher "
                   "would (not installed, program missing)")
    failures.finish()


if __name__ == "__main__":
    main()

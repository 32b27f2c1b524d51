#!/usr/bin/env python3
"""dialog_time_test.py --bench dialog-from-drive.sh --build DIR --disc DIR --check-disc EXE
                      --exec wine-exec.sh --work DIR

check-disc's time to the dialog (picture.dialogSeconds, its model of the player's drive) held
against the launcher started from the simulated drive, for the sample disc and for the same
disc with its picture as a 24-bit 640 x 480 BMP (921 654 bytes, made here), at 4x and 2x.

The measurement is the benchmark's (bench/launcher/dialog-from-drive.sh): the disc put in
afresh, AutoPlay's read of autorun.inf (which takes the drive's spin-up, as on Windows, before
the launcher starts), then Autorun.exe from D: until the screen shows the picture in its dialog;
median of three, and the same from the hard disk. The model has no spin-up and no start of its
own: it predicts what the drive adds. Two checks a disc and speed:
  - the drive's own account of the launcher's reads (bytes over the rate and accesses, from its
    log) within 0.02 s + 2 % of the prediction: the rate, the access time of that speed and the
    accesses the files' places on the disc cost, as the model counts them;
  - on the screen, the dialog from the drive less the dialog from the hard disk within
    0.1 s + 5 % of the prediction. Measured: 0.02 to 0.03 s over it (the drive serves one read
    at a time while the launcher waits); a model 0.28 s over (0.1 s for each of three files) or
    at twice the rate fails.
A machine where the drive cannot mount fails: the drive must have served the launcher's reads."""
import argparse
import json
import os
import shutil
import subprocess
import sys

SPEEDS = (4, 2)
RUNS = 3


def tolerance_limit(predicted):
    return 0.02 + 0.02 * predicted


def tolerance_screen(predicted):
    return 0.1 + 0.05 * predicted


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def make_24bit_disc(sample, disc):
    """The sample disc's launcher files with its picture as a 24-bit BMP of the same pixels."""
    shutil.rmtree(disc, ignore_errors=True)
    os.makedirs(disc)
    for name in ("autorun.inf", "Autorun.exe"):
        shutil.copy(os.path.join(sample, name), disc)
    picture = os.path.join(disc, "Autorun.bmp")
    subprocess.check_call(["convert", os.path.join(sample, "Autorun.bmp"), "-type", "TrueColor",
                           "BMP3:" + picture])
    size = os.path.getsize(picture)
    if size != 54 + 640 * 480 * 3:
        sys.exit(f"the 24-bit picture made is {size} bytes, not a 640 x 480 24-bit BMP")


def predicted(args, disc, speed):
    """check-disc.exe's picture.dialogSeconds for that drive."""
    out = subprocess.run([args.exec, os.path.join(args.work, "wine"), args.check_disc, "--json",
                          "--drive", f"{speed}x", wine_path(disc)],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    report = json.loads(out.stdout.decode("utf-8"))
    if not report.get("picture"):
        sys.exit(f"check-disc gave no picture cost for {disc}: {out.stdout[:400]!r}")
    return report["picture"]["dialogSeconds"]


def measured(args, disc, name):
    """The benchmark's figures for that disc: {key: value} of its lines."""
    log = os.path.join(args.work, name + ".bench")
    with open(log, "wb") as f:
        status = subprocess.call([args.bench, args.build, disc, os.path.join(args.work, "wine-drive"),
                                  str(RUNS)] + [f"{s}x" for s in SPEEDS],
                                 stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    figures = {}
    with open(log) as f:
        text = f.read()
    print(text.rstrip())
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0].startswith("launcher.dialog_"):
            try:
                figures[parts[0][len("launcher.dialog_"):]] = float(parts[1])
            except ValueError:
                pass
    if status != 0:
        sys.exit(f"dialog-from-drive.sh ended with status {status} for {disc}")
    return figures


def main():
    parser = argparse.ArgumentParser()
    for option in ("--bench", "--build", "--disc", "--check-disc", "--exec", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    big = os.path.join(args.work, "disc-24bit")
    make_24bit_disc(args.disc, big)

    failures, rows = [], []
    for name, disc in (("sample", args.disc), ("24-bit", big)):
        figures = measured(args, disc, name)
        hard_disk = figures.get("hard_disk_seconds")
        for speed in SPEEDS:
            p = predicted(args, disc, speed)
            dialog = figures.get(f"{speed}x_seconds")
            limit = figures.get(f"{speed}x_drive_limit_seconds")
            served = figures.get(f"{speed}x_bytes", 0)
            what = f"{name} at {speed}x"
            if dialog is None or limit is None or hard_disk is None:
                failures.append(f"{what}: no measurement")
                continue
            if served <= 0:
                failures.append(f"{what}: the drive served nothing (no simulated drive)")
            part = dialog - hard_disk
            rows.append((what, p, limit, dialog, hard_disk, part))
            if abs(limit - p) > tolerance_limit(p):
                failures.append(f"{what}: the drive's own time {limit:.3f} s is not the predicted "
                                f"{p:.3f} s (within {tolerance_limit(p):.3f} s)")
            if abs(part - p) > tolerance_screen(p):
                failures.append(f"{what}: the screen shows the dialog {part:.3f} s later from the "
                                f"drive than from the hard disk, not the predicted {p:.3f} s "
                                f"(within {tolerance_screen(p):.3f} s)")

    print("disc and drive    predicted  drive's own  dialog  hard disk  drive's part on the screen")
    for what, p, limit, dialog, hard_disk, part in rows:
        print(f"{what:<16}  {p:7.3f} s  {limit:9.3f} s  {dialog:5.3f} s  {hard_disk:7.3f} s  {part:.3f} s")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

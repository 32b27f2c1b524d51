#!/usr/bin/env python3
"""check-disc.exe under Wine opens the test's clips with the engine's own Open: which ones
render, at what size, and what "Duration" reads; and its report holds the clips that the
title's player cannot show. The clips are made here with ffmpeg."""
import argparse
import json
import os
import subprocess
import sys

# What Wine's DirectShow made of each clip through the engine's Open, as measured here:
# (opens, width, height, "Duration" ticks at least, at most). Wine renders MPEG-2 and
# Motion-JPEG through its own decoders; its durations of MPEG files fall short of the
# frames they hold (a 2 s clip reads about 1.9 s), most of all for a file cut short, and more
# the higher the data rate: in a later build of the platform's libraries a 2 s clip read
# 1.84 s at 1 Mbit/s and 1.68 s at 8 Mbit/s.
EXPECTED = {
    "low.mpg": (True, 320, 240, 108, 120),
    "high.mpg": (True, 352, 288, 96, 120),
    "long-gop.mpg": (True, 320, 240, 228, 240),
    "mpeg2.mpg": (True, 320, 240, 108, 120),
    "sound.mpg": (True, 320, 240, 108, 120),
    "truncated.mpg": (True, 320, 240, 1, 88),
    "sound-only.mpg": (True, 0, 0, 108, 120),
    "text.mpg": (False, 0, 0, 0, 0),
    "mjpeg.avi": (True, 320, 240, 120, 120),
    # AVIs with PCM sound play whole (the header counts the sound in samples); cut at 60 %,
    # about 60 % of the clip.
    "pcm16.avi": (True, 320, 240, 120, 120),
    "pcmu8.avi": (True, 320, 240, 120, 120),
    "pcm16-cut.avi": (True, 320, 240, 60, 80),
    "mpeg2-15fps.mpg": (True, 320, 240, 100, 120),
}
# The findings of check-disc.exe itself, which knows clips by their names and asks the engine.
WINDOWS_FINDINGS = {"text.mpg": {"clip-not-rendered"}, "sound-only.mpg": {"clip-no-picture"}}


def wine(exe, *args, work):
    # Into a file, never a pipe: a Wine service process that inherits it would hold it open.
    path = os.path.join(work, "out.txt")
    with open(path, "wb") as out:
        status = subprocess.run(["wine", exe, *args], stdout=out, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, timeout=240).returncode
    with open(path, "rb") as out:
        return status, out.read().decode("utf-8", "replace").replace("\r\n", "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--fixtures", required=True, help="make-clip-fixtures.sh")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    clips = os.path.join(args.work, "clips")
    subprocess.run([args.fixtures, clips], check=True)
    windir = "Z:" + os.path.abspath(clips).replace("/", "\\")
    failures = []

    status, printed = wine(args.exe, "--clip-view", windir, *sorted(EXPECTED), work=args.work)
    seen = {}
    for line in printed.splitlines():
        cells = line.split("\t")
        if len(cells) == 7:
            seen[cells[0]] = (cells[1] == "1", int(cells[3]), int(cells[4]), int(cells[6]), cells[2])
    if status != 0:
        failures.append(f"--clip-view ended with {status}")
    for name, (opens, width, height, low, high) in EXPECTED.items():
        got = seen.get(name)
        if got is None:
            failures.append(f"{name}: no line in {printed!r}")
            continue
        if (got[0], got[1], got[2]) != (opens, width, height) or not low <= got[3] <= high:
            failures.append(f"{name}: opens {got[0]}, {got[1]} x {got[2]}, {got[3]} ticks ({got[4]}); "
                            f"expected opens {opens}, {width} x {height}, {low}..{high} ticks")
    if seen.get("text.mpg") and seen["text.mpg"][4] != "0x80040218":
        failures.append(f"text.mpg: RenderFile gave {seen['text.mpg'][4]}, not VFW_E_CANNOT_RENDER")

    status, printed = wine(args.exe, "--json", windir, work=args.work)
    try:
        report = json.loads(printed)
    except ValueError:
        report = {"findings": [], "clips": []}
        failures.append(f"--json printed no JSON: {printed[:400]!r}")
    views = {c["path"]: c["windows"] for c in report.get("clips", [])}
    if set(views) != set(EXPECTED):
        failures.append(f"the report's clips are {sorted(views)}")
    for name in EXPECTED:
        codes = {f["code"] for f in report.get("findings", []) if f.get("file") == name}
        if codes != WINDOWS_FINDINGS.get(name, set()):
            failures.append(f"{name}: check-disc.exe found {sorted(codes)}")
        if name in views and views[name] and views[name]["opened"] != EXPECTED[name][0]:
            failures.append(f"{name}: the report's view {views[name]}")
    if status != 2:
        failures.append(f"check-disc.exe ended with {status}, not 2 (errors)")

    for f in failures:
        print("FAIL:", f)
    print(f"{len(EXPECTED)} clips, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Soak of KXVideo.x32 in the real kxhost.exe under Wine: what the process holds over a long run.

Each cycle of a player opens the clip, plays it, seeks it while it plays, takes a screen shot
into a bitmap member and closes it again. With --players 1 one asset (one sprite) does this
--cycles times; with --players P, P assets with two sprites each do it side by side, round
after round, one sprite playing and closing, the other seeking and capturing (--cycles is then
the number of rounds). The process's resources are printed at the start (before the first
cycle), after the first cycle (warm: libraries and caches loaded), every tenth of the run (or
every --every cycles), in the middle and at the end: kernel handles (probed), windows,
committed private memory (a VirtualQuery walk: Wine reports 0 for the system's own counters)
and threads; and, read from /proc, the Unix side's threads and anonymous memory (GStreamer's).

  soak.py --kxhost EXE --xtra KXVideo.x32 --clip CLIP --work DIR [--players P] [--cycles N]
          [--batches B] [--bare bare_graphs.exe] [--every N] [--stall SEC] [--check]
          [--state DIR]

Under Wine a process dies after some hundreds of graphs (Wine's DirectShow keeps each released
graph's handles and memory, and the 32-bit address space runs out), so a long soak is run as
--batches fresh processes of --cycles cycles each, every one judged on its own from its middle
to its end. The last process saves its last capture, which must have the sprite's size and
show the clip (compared with ffmpeg's decode of it), not a black or empty picture.

The clip may have sound (Wine keeps more of such a graph: a thread and about 3 MB of the
Windows side a cycle, which the bare graphs measure too) and must last at least 3 s, the
latest seek: sought past its end, a clip shows no frame, and the capture builds its second
graphs, which the bare calls do not. --bare measures first what Wine's
DirectShow keeps of a cycle's graphs by itself. --check fails the run when a counter grows from
the middle to the end by more than that share and its noise (TOLERANCE below). A run that shows
no new point for --stall seconds counts as hung. kxhost is started with a 1 MB stack limit
(wine_process.py says why).
"""
import argparse
import math
import os
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
import wine_process  # noqa: E402

POINTS = ["start", "warm", "middle", "end"]
COUNTERS = ["handles", "windows", "private_kb", "threads", "unix_threads", "unix_anon_kb"]

# Growth from the middle to the end allowed beyond what Wine's DirectShow keeps by itself of the
# same calls (bare_graphs makes the DirectShow calls of a cycle in the player's order, nothing
# else). Over runs of 20 to 80 judged cycles, one player and sixteen, the excess was 0 for
# handles (37 a cycle, the Xtra's and the bare calls' alike), windows, private memory (up to
# 64 KB), threads and Unix threads; the Xtra's graphs keep less Unix memory than the bare
# ones (0.6 against 1.4 MB a cycle): windows must come back exactly; a few handles
# and threads allow for worker threads that come and go between two readings (GStreamer's
# moved between 37 and 42); private memory for a heap commit step and kxhost's own value
# store, which keeps each text written in the script (one file name a cycle); Unix memory
# for the allocator's arenas.
# A capture must match some frame of the clip this well: against the soak's clip a black
# picture scores 3.4 dB, a flat grey 6.5, a frame of another clip (moving.avi) 5.8, and the
# soak's own captures 26.4.
CAPTURE_PSNR = 15.0

TOLERANCE = {"handles": 16, "windows": 0, "private_kb": 1024, "threads": 2, "unix_threads": 8,
             "unix_anon_kb": 8192}
# With sixteen players, a Wine worker thread that comes once after the middle brings a step of
# about 3 MB of private memory (seen: 39 388 to 42 524 KB at round 8 of 14, threads 5 to 6, flat
# after it). Counters that may step so count as growing only when they grow in both quarters
# of the judged half, each by more than half the noise; windows must never grow.
STEPS = {"handles", "private_kb", "threads", "unix_threads", "unix_anon_kb"}


def cycle_lines(players, cycle, clip_argument):
    """One round: every player opens, plays, is sought, captures and closes."""
    lines = []
    two = players > 1
    for i in range(players):
        lines.append(f'set p{i} FileName "{clip_argument}"')
    for i in range(players):
        lines.append(f"set p{i} FrameRate -1")  # plays at the normal rate
    lines.append("idle 20")
    for i in range(players):
        lines.append(f"set {'q' if two else 'p'}{i} CurrentTime {500 + (cycle * 37) % 2500}")
    for i in range(players):
        lines.append(f"call {'q' if two else 'p'}{i} ScreenShot {i + 1}")
        lines.append("expect 1")
    for i in range(players):
        lines.append(f"event p{i} 15")
    return lines


def late_cycle(cycles):
    """The point three quarters into the run, which splits the judged half in two."""
    return max(1, cycles * 3 // 4)


def script(players, cycles, every=None, capture=None):
    lines = ["# soak: $1 KXVideo.x32, $2 the clip", "load $1", "stage 640 480"]
    for i in range(players):
        lines.append(f"asset a{i} KXVideo")
        lines.append(f"sprite p{i} a{i}")
        if players > 1:
            lines.append(f"sprite q{i} a{i}")
        left, top = (i % 4) * 160, (i // 4) * 120
        lines.append(f"call p{i} DispRect {left} {top} {left + 160} {top + 120}")
    lines += ['print "soak-point start"', "resources", "wait 300"]
    middle = max(1, cycles // 2)
    every = every or max(1, cycles // 10)
    for cycle in range(1, cycles + 1):
        lines += cycle_lines(players, cycle, "$2")
        # The named points, and every tenth of the run between them, for the trend.
        point = {1: "warm", middle: "middle", late_cycle(cycles): "late",
                 cycles: "end"}.get(cycle)
        if point is None and cycle % every == 0:
            point = f"cycle-{cycle}"
        if point:
            lines += [f'print "soak-point {point}"', "resources", "wait 300"]
    lines.append("member 1")
    lines.append('print "last capture:"')
    lines.append("print")
    if capture:
        lines.append(f'savebitmap 1 "{capture}"')
    for i in range(players):
        if players > 1:
            lines.append(f"release q{i}")
        lines.append(f"release p{i}")
        lines.append(f"release a{i}")
    lines += ["expect counts", 'print "soak-point released"', "resources", "wait 300"]
    return "\n".join(lines) + "\n"


def parse(output):
    figures, point = {}, None
    for line in output.splitlines():
        if line.startswith("soak-point "):
            point = line.split()[1]
        elif line.startswith("resources ") and point:
            figures[point] = {k: int(v) for k, v in
                              (word.split("=") for word in line.split()[1:])}
    return figures


class UnixWatch:
    """Samples the process's Unix figures as each point's line shows in its output, and gives
    up on a process that shows no new point for `stall` seconds (a graph that never answers)."""

    def __init__(self, out_path, stall):
        self.out_path = out_path
        self.stall = stall
        self.figures = {}
        self.last_point = time.monotonic()
        self.stalled = False

    def __call__(self, pid):
        try:
            seen = parse(open(self.out_path, encoding="latin-1").read())
        except OSError:
            seen = {}
        for point in seen:
            if point not in self.figures:
                self.figures[point] = wine_process.unix_figures(pid)
                self.last_point = time.monotonic()
        stalled = time.monotonic() - self.last_point > self.stall
        if stalled and not self.stalled:
            wine_process.dump_stacks(pid, os.path.splitext(self.out_path)[0] + ".stacks.txt")
        self.stalled = stalled
        return not self.stalled


def bare_per_cycle(bare, clip, work, cycles=6):
    """Wine's own share of a cycle, from graphs built without the Xtra: per counter."""
    out, err = os.path.join(work, "bare.out"), os.path.join(work, "bare.err")
    watch = UnixWatch(out, 600)
    if wine_process.run_wine([bare, clip, str(cycles)], out, err, 600, watch) != 0:
        return None
    figures = parse(open(out).read())
    for point, unix in watch.figures.items():
        figures.get(point, {}).update(unix)
    if "middle" not in figures or "end" not in figures:
        return None
    return {key: (figures["end"][key] - figures["middle"][key]) / cycles
            for key in figures["end"] if key in figures["middle"]}


def read_bmp(path):
    """(width, height, rows of RGB bytes top first) of a 24-bit uncompressed .bmp file."""
    data = open(path, "rb").read()
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a .bmp file")
    offset = struct.unpack_from("<I", data, 10)[0]
    size, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if size < 40 or bits != 24 or compression != 0 or width <= 0 or height == 0:
        raise ValueError(f"not a 24-bit uncompressed bitmap ({bits} bits, {compression})")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        row = data[start:start + width * 3]
        if len(row) != width * 3:
            raise ValueError("the pixels stop short")
        row = bytearray(row)
        row[0::3], row[2::3] = row[2::3], row[0::3]  # BGR to RGB
        rows.append(bytes(row))
    if height > 0:
        rows.reverse()  # bottom-up
    return width, abs(height), rows


def clip_frames(clip, width, height):
    """Every frame of the clip as ffmpeg decodes and scales it: RGB bytes, one block a frame."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip, "-vf",
                          f"scale={width}:{height}:flags=bilinear", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def psnr(a, b, step=5):
    total = sum((a[i] - b[i]) ** 2 for i in range(0, len(a), step))
    mse = total / len(range(0, len(a), step))
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def judge_capture(path, clip, width, height):
    """None when the saved capture is a width x height picture of the clip, else why not.
    Also its figures: the mean level and the best PSNR against the clip's frames (any frame:
    a seek lands on a key frame; which one is not what this checks)."""
    try:
        w, h, rows = read_bmp(path)
    except (OSError, ValueError) as error:
        return f"the last capture cannot be read: {error}", ""
    if (w, h) != (width, height):
        return f"the last capture is {w}x{h}, the sprite {width}x{height}", ""
    pixels = b"".join(rows)
    mean = sum(pixels[::7]) / len(pixels[::7])
    best = max(psnr(pixels, frame) for frame in clip_frames(clip, w, h))
    figures = f"{w}x{h}, mean level {mean:.0f}, {best:.1f} dB against the clip's closest frame"
    if mean < 16:
        return f"the last capture is black ({figures})", figures
    if best < CAPTURE_PSNR:
        return f"the last capture is not a picture of the clip ({figures})", figures
    return None, figures


def run_batch(options, batch, wine_share, last):
    """One process of --cycles cycles: its figures by point, and whether it passed."""
    name = f"soak_{options.players}x{options.cycles}_{batch}"
    path = os.path.join(options.work, name + ".kxs")
    capture = os.path.abspath(os.path.join(options.work, name + ".bmp")) if last else None
    if capture and os.path.exists(capture):
        os.remove(capture)
    with open(path, "w") as out:
        out.write(script(options.players, options.cycles, options.every, capture))
    out_path = os.path.join(options.work, name + ".out")
    err_path = os.path.join(options.work, name + ".err")
    started = time.monotonic()
    watch = UnixWatch(out_path, options.stall)
    status = wine_process.run_wine([options.kxhost, path, options.xtra, options.clip], out_path,
                                   err_path, options.timeout, watch)
    if status is None:
        status = (f"none: no new point for {options.stall:.0f} s (stacks in "
                  f"{os.path.join(options.work, name)}.stacks.txt)") if watch.stalled else "time-out"
    elapsed = time.monotonic() - started
    output = open(out_path, encoding="latin-1").read()
    figures = parse(output)
    for point, unix in watch.figures.items():
        figures.get(point, {}).update(unix)
    opens = options.players * options.cycles
    print(f"soak: process {batch + 1} of {options.batches}: {options.players} player(s), "
          f"{options.cycles} cycle(s), {opens} opens, captures and closes in {elapsed:.1f} s; "
          f"exit status {status}")
    for point in figures:
        if point != "released" or "end" in figures:
            row = " ".join(f"{k}={v}" for k, v in figures[point].items())
            print(f"soak: {point:8} {row}")
    for line in output.splitlines():
        if line.startswith('"BITMAP'):
            print(f"soak: last capture {line}")
    if status != 0 or any(p not in figures for p in POINTS):
        last_point = list(figures)[-1] if figures else "none"
        print(f"soak: the run did not complete (last point reached: {last_point}); see "
              f"{out_path} and {err_path}")
        for line in open(err_path, encoding="latin-1").read().splitlines():
            if "kxs:" in line or "ERROR" in line:
                print(f"  {line[:300]}")
        return figures, False
    passed = True
    middle, late = max(1, options.cycles // 2), late_cycle(options.cycles)
    for key in COUNTERS:
        if key not in figures["end"] or key not in figures["middle"]:
            continue
        growth = figures["end"][key] - figures["middle"][key]
        between = options.players * (options.cycles - middle)
        wine = wine_share.get(key, 0.0) * between
        allowed = TOLERANCE[key] + max(0.0, wine)
        grows = growth > allowed
        steady = ""
        if grows and key in STEPS and "late" in figures and middle < late < options.cycles:
            # Steady growth shows in both quarters of the judged half; a step that comes once
            # (a worker thread and its stack) in one of them only.
            quarters = []
            for a, b, n in (("middle", "late", late - middle),
                            ("late", "end", options.cycles - late)):
                own = wine_share.get(key, 0.0) * options.players * n
                quarters.append(figures[b][key] - figures[a][key] > TOLERANCE[key] / 2 +
                                max(0.0, own))
            grows = all(quarters)
            steady = " (both quarters)" if grows else " (in one quarter only: a step, not a trend)"
        verdict = "GROWS" if grows else "ok"
        print(f"soak: middle to end {key} {growth:+d} over {between} cycles "
              f"(allowed {allowed:.0f}: noise {TOLERANCE[key]}, Wine's own {wine:.0f}) "
              f"{verdict}{steady}")
        if grows:
            passed = False
    if capture:
        # The first player's sprite: DispRect 0 0 160 120 (see script()).
        why, shown = judge_capture(capture, options.clip, 160, 120)
        print(f"soak: last capture {capture}: {why or 'a picture of the clip'}"
              f"{'' if why else ' (' + shown + ')'}")
        if why:
            passed = False
    return figures, passed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kxhost", required=True)
    parser.add_argument("--xtra", required=True)
    parser.add_argument("--clip", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--bare", help="bare_graphs.exe: Wine's own share of each cycle")
    parser.add_argument("--players", type=int, default=1)
    parser.add_argument("--cycles", type=int, default=300, help="cycles (rounds) a process")
    parser.add_argument("--batches", type=int, default=1, help="processes, one after the other")
    parser.add_argument("--timeout", type=float, default=7200)
    parser.add_argument("--stall", type=float, default=300,
                        help="seconds without a new point after which the run counts as hung")
    parser.add_argument("--every", type=int, help="a point every N cycles (default: a tenth)")
    parser.add_argument("--check", action="store_true",
                        help="fail on growth and on a bad last capture (else only report)")
    parser.add_argument("--state", help="Wine state folder: run in a session of its own")
    options = parser.parse_args()
    wine_process.enter_session(options.state)

    os.makedirs(options.work, exist_ok=True)
    wine_share = bare_per_cycle(options.bare, options.clip, options.work) if options.bare else {}
    if wine_share is None:
        print("soak: the bare graphs did not run")
        return 1
    for key, share in wine_share.items():
        print(f"soak: Wine's DirectShow alone keeps {share:.2f} {key} a cycle")
    results = [run_batch(options, batch, wine_share, batch == options.batches - 1)
               for batch in range(options.batches)]
    passed = [ok for _, ok in results]
    total = options.players * options.cycles * options.batches
    print(f"soak: {options.players} player(s), {options.batches} process(es) of "
          f"{options.cycles} cycle(s), {total} cycles in all: "
          f"{'passed' if all(passed) else 'FAILED'} ({sum(passed)} of {len(passed)} "
          f"process(es) within the allowance)")
    completed = all(p in figures for figures, _ in results for p in POINTS)
    if not completed:
        return 1
    return 0 if all(passed) or not options.check else 1


if __name__ == "__main__":
    sys.exit(main())

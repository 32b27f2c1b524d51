#!/usr/bin/env python3
"""A clip opened and played, then sought, captured, closed and released in every order of the
four (24 orders), through the real kxhost.exe and KXVideo.x32 under Wine.

Each order gets an asset of its own and a sprite on it: the sprite opens the clip ("FileName")
and plays it ("FrameRate" -1); then, in the order's sequence, "CurrentTime" seeks, "ScreenShot"
captures into a member, event 15 closes, and the script lets go of the asset (the sprite keeps
it, and the player, alive). After each step the script checks what the sprite must report
(the result of the step, "State", "Video", the captured member); at the end of the order it
releases the sprite, and the host's counts must be back to nothing (`expect counts`) and the
process must have as many windows as before the first order.

  transport_orders.py --kxhost EXE --xtra KXVideo.x32 --clip CLIP --work DIR [--state DIR]

The clip must be video only: under Wine's null sound device a graph with sound that was
sought never returns from its next Stop.
"""
import argparse
import itertools
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import wine_process  # noqa: E402

STEPS = ["seek", "capture", "close", "release"]


def order_lines(number, order):
    asset, sprite = f"a{number}", f"s{number}"
    lines = [f'print "order {number}: open play {" ".join(order)}"',
             f"asset {asset} KXVideo", f"sprite {sprite} {asset}",
             f"call {sprite} DispRect 0 0 160 120", "expect 1",
             f'set {sprite} FileName "$2"', f"get {sprite} State", 'expect "Stopped"',
             f"set {sprite} FrameRate -1", f"get {sprite} State", 'expect "Playing"']
    state = "Playing"
    member = number  # a member of its own: an empty one stays empty
    for step in order:
        opened = state != "Uninitialized"
        if step == "seek":
            lines += [f"set {sprite} CurrentTime 1500", "expect 0"]
            if not opened:
                lines += [f"get {sprite} CurrentTime", "expect 0"]
        elif step == "capture":
            lines += [f"call {sprite} ScreenShot {member} 80 60", f"expect {1 if opened else 0}"]
            if opened:
                state = "Paused"
                lines += [f"member {member}", 'expect "BITMAP 80 60 24"']
            else:
                lines += [f"member {member}", "expect void"]
        elif step == "close":
            lines += [f"event {sprite} 15", "expect 0"]
            state = "Uninitialized"
            lines += [f"get {sprite} FileName", 'expect ""']
        elif step == "release":
            # The sprite holds the asset: the player lives on and answers as before.
            lines += [f"release {asset}"]
        lines += [f"get {sprite} State", f'expect "{state}"',
                  f"get {sprite} Video", f"expect {-1 if state != 'Uninitialized' else 0}"]
    lines += [f"release {sprite}", "expect counts", "resources"]
    return lines


def script():
    lines = ["# Every order of seek, capture, close and release after open and play.",
             "# $1 KXVideo.x32, $2 a video-only clip", "load $1", "stage 640 480", "resources"]
    for number, order in enumerate(itertools.permutations(STEPS), 1):
        lines += order_lines(number, order)
    lines.append('print "orders: end"')
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kxhost", required=True)
    parser.add_argument("--xtra", required=True)
    parser.add_argument("--clip", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("--state", help="Wine state folder: run in a session of its own")
    options = parser.parse_args()
    wine_process.enter_session(options.state)
    os.makedirs(options.work, exist_ok=True)
    path = os.path.join(options.work, "transport_orders.kxs")
    with open(path, "w") as out:
        out.write(script())
    out_path = os.path.join(options.work, "transport_orders.out")
    err_path = os.path.join(options.work, "transport_orders.err")
    status = wine_process.run_wine([options.kxhost, path, options.xtra, options.clip],
                                   out_path, err_path, options.timeout)
    output = open(out_path, encoding="latin-1").read().splitlines()
    failures = [line for line in open(err_path, encoding="latin-1").read().splitlines()
                if "transport_orders.kxs:" in line]
    windows = [line.split()[2] for line in output if line.startswith("resources ")]
    orders = [line for line in output if line.startswith("order ")]
    problems = []
    if status != 0:
        problems.append(f"kxhost: exit status {status}" if status is not None else
                        f"kxhost: no end within {options.timeout:.0f} s (after "
                        f"{orders[-1] if orders else 'no order'})")
    if "orders: end" not in output:
        problems.append("the script did not get to its end")
    if len(orders) != 24:
        problems.append(f"{len(orders)} orders of 24 ran")
    # The first reading is before any order; every order must give back its windows.
    for number, count in enumerate(windows[1:], 1):
        if count != windows[0]:
            problems.append(f"order {number}: {count} after it, {windows[0]} before the first")
    for line in failures[:30]:
        problems.append(line)
    print(f"transport-orders: {len(orders)} orders, windows {' '.join(windows)}")
    for problem in problems:
        print(f"transport-orders: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

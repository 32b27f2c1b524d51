"""What the tests of `make preview`'s script share: their options, a run of the script in a Wine
session and on a display of its own, and the dialog's client area read against the picture."""
import argparse
import os
import subprocess
import sys


def preview_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True, help="tools/preview-dialog.py")
    parser.add_argument("--session", required=True, help="tools/wine-session.sh")
    parser.add_argument("--disc", required=True, help="the built sample disc")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--check-disc", required=True)
    parser.add_argument("--work", required=True)
    return parser.parse_args()


def run_preview(args, disc, out, log, drive=None):
    """The preview of that disc folder into `out`; gives (status, what it printed). A session of
    its own, on a display of its own: inside the test suite's session the pictures would also
    catch the windows of tests running beside it. With `drive` (a speed such as "8x") the disc
    is read from the simulated CD-ROM drive, D:, as `make preview DRIVE=` reads it."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "KX_WINE_SESSION", "WINEPREFIX", "WINEARCH")}
    state = os.path.join(args.work, "preview-wine" + ("-drive" if drive else ""))
    command = [args.session, state, "--", sys.executable, args.script]
    if drive:
        tools = os.path.dirname(os.path.abspath(args.script))
        order = os.path.join(tools, "..", "sample-disc", "disc-order")
        command = [os.path.join(tools, "cd-drive", "with-drive.sh"), "--speed", drive,
                   "--order", order, disc, state, "--"] + command
        disc = os.path.join(state, "cd-drive", "disc")
    with open(log, "wb") as f:
        status = subprocess.call(
            command + ["--disc", disc, "--out", out, "--probe", args.probe,
                       "--check-disc", args.check_disc],
            stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=240, env=env)
    return status, open(log, encoding="utf-8", errors="replace").read()


def client_area(shot, picture):
    """The client area inside a picture of the whole window, the size of the disc's picture:
    Wine draws borders of equal width, and the caption above. None when it does not fit."""
    border = (shot.width - picture.width) // 2
    top = shot.height - picture.height - border
    if border < 0 or top <= border:
        return None
    return shot.crop(border, top, picture.width, picture.height), border, top


def pixels_unlike(client, picture, buttons, step=1):
    """(pixels that differ, pixels compared) outside the buttons (x, y, width, height), every
    step-th row and column."""
    differing = compared = 0
    for y in range(0, picture.height, step):
        for x in range(0, picture.width, step):
            if any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in buttons):
                continue
            compared += 1
            differing += client.pixel(x, y) != picture.pixel(x, y)
    return differing, compared

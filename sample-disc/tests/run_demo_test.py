#!/usr/bin/env python3
"""`make run` without a display: run-demo.sh starts the disc's launcher on a private Xvfb
display, saves a screenshot that shows the dialog, says where it is and ends by itself; when
the dialog cannot appear it still ends, with a failure status and a picture of the display.

Runs outside any Wine session (run-demo.sh makes its own), on a copy of the build's disc
whose Wine prefix is kept between runs."""
import argparse
import os
import shutil
import subprocess

from disc_testing import Failures, Image, Window

BOUND_SECONDS = 120  # far above a normal run: only a hang reaches it


def demo_build(work, disc, probe, name):
    """A build folder as run-demo.sh expects it: disc/, the probe, wine/ (kept)."""
    root = os.path.join(work, name)
    for part in ("disc", "sample-disc", "screenshots"):
        shutil.rmtree(os.path.join(root, part), ignore_errors=True)
    shutil.copytree(disc, os.path.join(root, "disc"))
    os.makedirs(os.path.join(root, "sample-disc"))
    shutil.copy(probe, os.path.join(root, "sample-disc", os.path.basename(probe)))
    return root


def run_demo(script, build):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "KX_WINE_SESSION", "WINEPREFIX", "WINEARCH")}
    env["KX_DEMO_WAIT_SECONDS"] = "8"
    try:
        run = subprocess.run([script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, env=env, timeout=BOUND_SECONDS)
        return run.returncode, run.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, "run-demo.sh did not end within %d s" % BOUND_SECONDS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--disc", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    failures = Failures()

    build = demo_build(args.work, args.disc, args.probe, "demo")
    status, output = run_demo(args.script, build)
    print(output)
    shot = os.path.join(build, "screenshots", "autorun.png")
    failures.check(status == 0, "run-demo.sh ended with %r" % status)
    failures.check(shot in output, "run-demo.sh does not say where the screenshot is")
    if failures.check(os.path.isfile(shot), "no screenshot at " + shot):
        with open(os.path.join(build, "screenshots", "autorun-window.txt")) as f:
            window = Window.parse(f.read())
        image, picture = Image.load(shot), Image.load(os.path.join(build, "disc", "Autorun.bmp"))
        # Its centre row, well above the buttons, is the picture's.
        y = picture.height // 2
        same = sum(image.pixel(window.x + x, window.y + y) == picture.pixel(x, y)
                   for x in range(picture.width))
        failures.check(same >= picture.width * 0.99, "the screenshot does not show the dialog's picture")

    # Without autorun.inf the launcher can only show its error; the demo must not wait forever.
    broken = demo_build(args.work, args.disc, args.probe, "demo")
    os.remove(os.path.join(broken, "disc", "autorun.inf"))
    status, output = run_demo(args.script, broken)
    print(output)
    failures.check(status not in (0, None), "without a dialog run-demo.sh ended with %r" % status)
    failures.check(os.path.isfile(os.path.join(broken, "screenshots", "autorun-no-dialog.png")),
                   "without a dialog no picture of the display was kept")
    failures.finish()


if __name__ == "__main__":
    main()

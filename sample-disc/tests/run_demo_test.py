#!/usr/bin/env python3
"""`make run`, as run-demo.sh does it.

Without a display it walks the disc on a private Xvfb display as a new user would: the
launcher's dialog offers "Installer", Setup.exe installs, the launcher offers "Lancer" and
the title plays its clip. It saves a screenshot that shows the dialog, two of the title a
second apart that differ inside the video's window only, and the title's "ScreenShot" of
the video as a .bmp, says where they are and ends by itself; when the dialog cannot appear
it still ends, with a failure status and a picture of the display.

On a display (here an Xvfb display of the test's own, standing in for the user's) the user
presses the buttons: "Installer" runs Setup.exe, and run-demo.sh stays until its message is
closed; the next run offers "Lancer", since the registry lives in the build's Wine prefix.

Runs outside any Wine session (run-demo.sh makes its own), on copies of the build's disc
whose Wine prefixes are kept between runs."""
import argparse
import os
import shutil
import subprocess
import time

from disc_testing import (Failures, Image, Window, best_frame, bmp_header, inf_lines,
                          windows_path, wait_exit)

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


def outside_session(display=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "KX_WINE_SESSION", "WINEPREFIX", "WINEARCH")}
    env["KX_DEMO_WAIT_SECONDS"] = "8"
    if display:
        env["DISPLAY"] = display
    return env


def run_demo(script, build):
    try:
        run = subprocess.run([script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, env=outside_session(),
                             timeout=BOUND_SECONDS)
        return run.returncode, run.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, "run-demo.sh did not end within %d s" % BOUND_SECONDS


class UserDisplay:
    """An Xvfb display of the test's own, in the place of the user's, and what a user does
    there: look at windows (the probe, joining the demo's running Wine) and press keys."""

    def __init__(self, work, build, probe):
        # Xvfb writes the number of the display it took to the given descriptor.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()  # empty when Xvfb ended without a display
        self.display = ":" + number if number else None
        self.build, self.probe, self.work = build, probe, work
        self.count = 0

    def wine_env(self):
        env = outside_session(self.display)
        env.update(WINEPREFIX=os.path.join(self.build, "wine", "prefix"), WINEARCH="win32",
                   WINEDEBUG="-all")
        return env

    def probe_run(self, *args, timeout=60):
        """The probe in the demo's Wine (its wineserver runs while run-demo.sh does)."""
        self.count += 1
        out = os.path.join(self.work, "probe%02d.out" % self.count)
        with open(out, "wb") as f:
            status = subprocess.call(["wine", self.probe, *args], stdout=f, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, env=self.wine_env(),
                                     timeout=timeout)
        with open(out, "rb") as f:
            return status, f.read().decode("cp1252", "replace")

    def wait_window(self, title, seconds=30):
        status, out = self.probe_run("wait", title, str(seconds * 1000), timeout=seconds + 30)
        return Window.parse(out) if status == 0 else None

    def press(self, title, key):
        """A key pressed in the window of that title, as the user would."""
        env = outside_session(self.display)
        found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                               timeout=30).stdout.split()
        for window in found[:1]:
            subprocess.call(["xdotool", "key", "--window", window, key], env=env, timeout=30,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return bool(found)

    def start_demo(self, script):
        log = open(os.path.join(self.work, "demo%02d.log" % self.count), "wb")
        self.count += 1
        with log:
            return subprocess.Popen([script, self.build], stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, env=outside_session(self.display))

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait(10)


def session_probe(args, build, *probe_args):
    """The probe in a Wine session of the demo build's prefix, while no demo runs there."""
    session = os.path.join(os.path.dirname(os.path.abspath(args.script)), "..", "tools",
                           "wine-session.sh")
    out = os.path.join(args.work, "session-probe.out")
    with open(out, "wb") as f:
        status = subprocess.call([session, os.path.join(build, "wine"), "--", "wine", args.probe,
                                  *probe_args], env=outside_session(), timeout=BOUND_SECONDS,
                                 stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return status, f.read().decode("cp1252", "replace")


def check_title_files(failures, build, output):
    """The title's screenshots show its video moving, and nothing else; its photo is a
    24-bit bitmap of the video's size that shows a frame of the clip."""
    shots = os.path.join(build, "screenshots")
    first, later, photo = (os.path.join(shots, name)
                           for name in ("title.png", "title-later.png", "photo.bmp"))
    for path in (first, later, photo):
        failures.check(path in output, "run-demo.sh does not say where %s is" % path)
        if not failures.check(os.path.isfile(path), "no %s" % path):
            return
    with open(os.path.join(shots, "title-window.txt"), encoding="cp1252") as f:
        window = Window.parse(f.read())
    video = window.child("ActiveMovie Window")
    if not failures.check(video is not None, "the title showed no video window"):
        return
    inside, outside = Image.load(first).changes(Image.load(later), window.x + video.x,
                                                window.y + video.y, video.width, video.height)
    failures.check(inside >= video.width * video.height // 2,
                   "the title's screenshots show no moving video (%d pixels changed)" % inside)
    failures.check(outside == 0, "the title's screenshots differ outside the video (%d pixels)" % outside)
    header = bmp_header(photo)
    failures.check(header == (video.width, video.height, 24, 0),
                   "the photo is %r, not a %dx%d 24-bit BI_RGB bitmap" % (header, video.width, video.height))
    clips = [f for f in os.listdir(os.path.join(build, "disc", "Titre")) if f.lower().endswith(".mpg")]
    if header and failures.check(len(clips) == 1, "the disc's Titre holds %r" % clips):
        score, frame = best_frame(Image.load(photo), os.path.join(build, "disc", "Titre", clips[0]))
        print("photo: frame %d of the clip at %.1f dB" % (frame, score))
        failures.check(score >= 25, "the photo resembles no frame of the clip (%.1f dB)" % score)


def check_on_display(failures, args):
    build = demo_build(args.work, args.disc, args.probe, "demo-display")
    keys = ("caption", "regkey", "install", "launch")
    status, out = session_probe(args, build, "inf",
                                windows_path(os.path.join(build, "disc", "autorun.inf")), *keys)
    if not failures.check(status == 0, "the probe cannot read the disc's autorun.inf"):
        return
    inf = inf_lines(out, keys)
    dialog = "Vernambrique Multimedia - " + inf["caption"]
    # A prefix kept from an earlier run may hold the installation: start from none.
    session_probe(args, build, "regdelete", inf["regkey"])
    user = UserDisplay(os.path.join(args.work, "demo-display"), build, args.probe)
    if not failures.check(user.display is not None, "the stand-in user display did not start"):
        return
    demos = []
    try:
        demo = user.start_demo(args.script)
        demos.append(demo)
        window = user.wait_window(dialog)
        if failures.check(window is not None, "on a display: no dialog"):
            failures.check(window.controls[1].text == inf["install"],
                           "on a display: the first run offers %r" % window.controls[1].text)
            user.press(dialog, "Return")
            box = user.wait_window("Installation")
            failures.check(box is not None, "on a display: Enter did not run Setup.exe")
            failures.check(wait_exit(demo, 2) is None,
                           "run-demo.sh ended while Setup.exe still showed its message")
            user.press("Installation", "Return")
        failures.check(wait_exit(demo, 30) == 0, "on a display: run-demo.sh did not end after Setup.exe")

        demo = user.start_demo(args.script)
        demos.append(demo)
        window = user.wait_window(dialog)
        if failures.check(window is not None, "on a display, second run: no dialog"):
            failures.check(window.controls[1].text == inf["launch"],
                           "on a display: after installing, the next run offers %r" %
                           window.controls[1].text)
            user.press(dialog, "Escape")
        failures.check(wait_exit(demo, 30) == 0, "on a display: Escape did not end the demo")
    finally:
        for demo in demos:
            if demo.poll() is None:
                demo.terminate()
                demo.wait(30)
        user.close()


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
    check_title_files(failures, build, output)

    # Without autorun.inf the launcher can only show its error; the demo must not wait forever.
    broken = demo_build(args.work, args.disc, args.probe, "demo")
    os.remove(os.path.join(broken, "disc", "autorun.inf"))
    status, output = run_demo(args.script, broken)
    print(output)
    failures.check(status not in (0, None), "without a dialog run-demo.sh ended with %r" % status)
    failures.check(os.path.isfile(os.path.join(broken, "screenshots", "autorun-no-dialog.png")),
                   "without a dialog no picture of the display was kept")

    check_on_display(failures, args)
    failures.finish()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""preview-dialog.py --disc DIR --out DIR --probe disc_probe.exe --check-disc check-disc

What a disc's launcher dialog looks like, before the disc is burnt: runs the disc's own
Autorun.exe under Wine once for each installation state (not installed, installed, program
missing), each set up in the registry and the file system of the session's own prefix, and
saves a PNG of every window the launcher shows (its dialog, and a message box where it shows
one). Each picture's path is printed beside what check-disc predicts for that state, and
beside what the launcher's windows report (sizes, places, labels). Each run keeps its pictures
in a folder of its own under --out, named for the time it started; --out/latest is the last.

Runs inside a Wine session (tools/wine-session.sh), on its private display: `make preview`.
Every wait is bounded; a launcher that outlives its preview is ended by its process id.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

STATES = [("not installed", "not-installed"), ("installed", "installed"),
          ("program missing", "program-missing")]
WAIT_SECONDS = 20


def wine_path(path):
    """A path of this machine as Wine sees it: /a/b is Z:\\a\\b."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Session:
    def __init__(self, probe, work):
        self.probe = probe
        self.work = work
        self.prefix = os.environ["WINEPREFIX"]

    def wine(self, *args, cwd=None, encoding="cp1252"):
        """Runs a Wine program to its end; its output goes to a file (a pipe could be held
        open by a Wine service process). Returns the status and the output (Windows' programs
        write Windows-1252; Wine's own tools, UTF-8)."""
        out = os.path.join(self.work, "wine.out")
        with open(out, "wb") as f:
            status = subprocess.call(["wine", *args], stdout=f, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL, cwd=cwd)
        with open(out, "rb") as f:
            return status, f.read().decode(encoding, "replace").replace("\r", "")

    def window(self, title, ms):
        """The window of that title once it is there: its client area on the screen and its
        controls, as the probe reports them; None when it did not come."""
        status, text = self.wine(self.probe, "wait", title, str(ms))
        if status != 0:
            return None
        found = {"children": []}
        for line in text.splitlines():
            parts = line.split(" ")
            if parts[0] == "window":
                found["x"], found["y"], found["w"], found["h"] = map(int, parts[1:5])
            elif parts[0] == "child":
                found["children"].append({"id": int(parts[1]),
                                          "rect": tuple(map(int, parts[2:6])),
                                          "text": " ".join(parts[6:])})
        return found

    def registry(self, regkey, directory):
        """Records the installation as an installer does: value "path" of HKLM\\regkey, or
        no key at all when `directory` is None."""
        key = "HKLM\\" + regkey
        self.wine("reg", "delete", key, "/f")
        if directory is not None:
            status, _ = self.wine("reg", "add", key, "/v", "path", "/t", "REG_SZ", "/d", directory, "/f")
            if status != 0:
                sys.exit("preview: cannot write the registry key " + key)


def screen_grab(path, geometry=None):
    """The display (or a part of it, WxH+X+Y) as a PNG."""
    shot = path + ".screen.png"
    subprocess.check_call(["import", "-window", "root", shot], stdin=subprocess.DEVNULL)
    if geometry:
        subprocess.check_call(["convert", shot, "-crop", geometry, "+repage", path])
        os.remove(shot)
    else:
        os.replace(shot, path)


def frame_of(client):
    """The whole window around a client area: the X window that holds it (Wine draws the
    frame itself on the preview's display, which has no window manager)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                         capture_output=True, text=True).stdout.split()
    best = None
    for wid in out:
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                             capture_output=True, text=True).stdout
        g = dict(line.split("=", 1) for line in geo.split() if "=" in line)
        try:
            x, y, w, h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        except (KeyError, ValueError):
            continue
        inside = (x <= client["x"] and y <= client["y"] and
                  client["x"] + client["w"] <= x + w and client["y"] + client["h"] <= y + h)
        # The smallest window that holds the client area: the launcher's own, not the root.
        if inside and w < 4000 and (best is None or w * h < best[2] * best[3]):
            best = (x, y, w, h)
    if best is None:
        return f"{client['w']}x{client['h']}+{client['x']}+{client['y']}"
    x, y, w, h = best
    return f"{w}x{h}+{x}+{y}"


def settled_grab(path, client):
    """A picture of the window once its painting has settled (two grabs alike)."""
    geometry = frame_of(client)
    previous = None
    for _ in range(15):
        screen_grab(path, geometry)
        with open(path, "rb") as f:
            data = f.read()
        if data == previous:
            return
        previous = data
        time.sleep(0.3)


def seen_layout(window):
    """Client size, then each button's label and place, as the launcher's window reports."""
    buttons = {c["id"]: c for c in window["children"]}
    def button(i):
        c = buttons.get(i)
        return (c["text"], c["rect"][0], c["rect"][1]) if c else None
    return (window["w"], window["h"], button(1), button(2))


def predicted_layout(report, index):
    d = report["dialog"]
    a, q = d["action"][index], d["quit"]
    return (d["client"]["width"], d["client"]["height"], (a["label"], a["at"]["x"], a["at"]["y"]),
            (q["label"], q["at"]["x"], q["at"]["y"]))


def describe(layout):
    w, h, action, quit_ = layout
    def button(b):
        return f"\"{b[0]}\" at {b[1]}, {b[2]}" if b else "no button"
    return f"client area {w} x {h}, action {button(action)}, quit {button(quit_)}"


def run_launcher(session, disc, out, name, report):
    """One run of the disc's Autorun.exe: the pictures of what it shows, and what its
    dialog reports. Returns (pictures, seen dialog or None)."""
    exe = os.path.join(disc, "Autorun.exe")
    log = open(os.path.join(session.work, "autorun.out"), "ab")
    launcher = subprocess.Popen(["wine", exe], cwd=disc, stdout=log, stderr=log,
                                stdin=subprocess.DEVNULL)
    app_title = os.path.splitext(os.path.basename(exe))[0]
    title = report["dialog"]["title"] if report.get("dialog") else None
    pictures, seen = [], None
    try:
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline and launcher.poll() is None:
            box = session.window(app_title, 200)
            if box:
                picture = os.path.join(out, f"{name}-message.png")
                settled_grab(picture, box)
                pictures.append(picture)
                session.wine(session.probe, "click", app_title, "1")
                time.sleep(0.3)
                continue
            if title:
                dialog = session.window(title, 200)
                if dialog:
                    picture = os.path.join(out, f"{name}.png")
                    settled_grab(picture, dialog)
                    pictures.append(picture)
                    # The buttons take their places at the first paint: asked again now.
                    seen = seen_layout(session.window(title, 200) or dialog)
                    session.wine(session.probe, "close", title)
                    break
        try:
            launcher.wait(10)
        except subprocess.TimeoutExpired:
            pass
    finally:
        if launcher.poll() is None:
            launcher.kill()  # the launcher this run started, by its own process
            launcher.wait()
        log.close()
    return pictures, seen


def run_folder(root):
    """A new folder for this run's pictures under root, named for the time, with root/latest
    pointing at it; earlier runs stay as they were."""
    os.makedirs(root, exist_ok=True)
    stamp = time.strftime("%Y-%m-%d_%H%M%S")
    name, count = stamp, 1
    while os.path.exists(os.path.join(root, name)):
        count += 1
        name = f"{stamp}-{count}"
    os.makedirs(os.path.join(root, name))
    latest = os.path.join(root, "latest")
    link = latest + ".new"
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(name, link)
    os.replace(link, latest)
    return os.path.join(root, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--disc", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--check-disc", required=True)
    args = parser.parse_args()
    disc = os.path.abspath(args.disc)
    out = os.path.abspath(args.out)
    if not os.path.isfile(os.path.join(disc, "Autorun.exe")):
        sys.exit(f"preview: {disc} holds no Autorun.exe to run")
    runs = out
    out = run_folder(runs)
    work = os.path.join(runs, "work")
    os.makedirs(work, exist_ok=True)
    session = Session(args.probe, work)

    # What the checker predicts, with the launcher's folder as Wine names it when it starts
    # the launcher there: D:\ for the disc in the simulated drive, Z:\... for a folder.
    status, named = session.wine("winepath", "-w", disc, encoding="utf-8")
    launcher_dir = named.strip() if status == 0 and named.strip() else wine_path(disc)
    report_file = os.path.join(work, "check-disc.json")
    # The Windows build of the checker runs under Wine, the native one as it is.
    command = (["wine"] if args.check_disc.endswith(".exe") else []) + [
        args.check_disc, "--json", "--launcher-dir", launcher_dir.rstrip("\\") + "\\",
        wine_path(disc) if args.check_disc.endswith(".exe") else disc]
    with open(report_file, "wb") as f:
        subprocess.call(command, stdout=f, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(report_file, encoding="utf-8") as f:
        report = json.load(f)
    rows = {row["key"]: row.get("value") for row in report["settings"]}

    print(f"Preview of {disc}/Autorun.exe, under Wine on a private display "
          f"(prefix {session.prefix}), pictures in {out} ({os.path.join(runs, 'latest')}):")
    if not report["loaded"]:
        pictures, _ = run_launcher(session, disc, out, "settings", report)
        print(f"  the launcher ends with a message: {', '.join(pictures) or 'no picture taken'}")
        print(f"    check-disc predicts: \"{report['message']}\"")
        return 0 if pictures else 1

    # The installation directories of the scratch prefix: one with the program, one without.
    root = os.path.join(session.prefix, "drive_c", "kx-preview")
    shutil.rmtree(root, ignore_errors=True)
    program = rows["program"].replace("\\", "/")
    installed = os.path.join(root, "installed")
    os.makedirs(os.path.dirname(os.path.join(installed, program)), exist_ok=True)
    with open(os.path.join(installed, program), "wb") as f:
        f.write(b"MZ")
    os.makedirs(os.path.join(root, "missing"), exist_ok=True)
    directories = {"not installed": None, "installed": "C:\\kx-preview\\installed",
                   "program missing": "C:\\kx-preview\\missing"}

    failed = 0
    for index, (state, name) in enumerate(STATES):
        session.registry(rows["regkey"], directories[state])
        pictures, seen = run_launcher(session, disc, out, name, report)
        print(f"  {state}: {', '.join(pictures) if pictures else 'no window seen'}")
        d = report["dialog"]
        before = ""
        if not d["pictureLoads"]:
            before = f"the warning \"{d['pictureMessage']}\", then "
        predicted = predicted_layout(report, index)
        print(f"    check-disc predicts: {before}\"{d['title']}\", {describe(predicted)} "
              f"(starts {d['action'][index]['target']})")
        if seen:
            verdict = "as predicted" if seen == predicted else "NOT as predicted"
            print(f"    the launcher shows:  {describe(seen)}: {verdict}")
        if not any(p.endswith(f"{name}.png") for p in pictures):
            failed += 1
    session.registry(rows["regkey"], None)
    shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

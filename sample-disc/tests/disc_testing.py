"""What the sample disc's script tests share: Wine processes with their output in files,
the probe helper, copies of the disc with their own settings, and screenshots as pixels."""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import time

DIALOG_PREFIX = "Vernambrique Multimedia"


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--disc", required=True, help="the build's disc folder")
    parser.add_argument("--probe", required=True, help="disc_probe.exe")
    parser.add_argument("--work", required=True, help="scratch folder of the tests")
    return parser.parse_args()


class Failures:
    """Collects failed checks so that one run reports all of them."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
            print("FAIL " + message, flush=True)
        return condition

    def finish(self):
        if self.messages:
            print("%d check(s) failed" % len(self.messages))
            sys.exit(1)
        print("all checks passed")


def windows_path(path):
    """A Linux path as Wine sees it (Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_inf(path):
    with open(path, "rb") as f:
        return f.read()


def inf_lines(output, keys):
    """The disc probe's answer to `inf`: one value a line, in the order of the keys."""
    values = output.replace("\r\n", "\n").split("\n")[:len(keys)]
    if len(values) != len(keys):
        raise RuntimeError("the probe gave %r for keys %r" % (output, keys))
    return dict(zip(keys, values))


class WineSession:
    """Wine programs of the current session (wine-session.sh), never holding our pipes."""

    def __init__(self, args, name):
        if not os.environ.get("KX_WINE_SESSION"):
            sys.exit("run me inside tools/wine-session.sh")
        self.args = args
        self.work = os.path.join(args.work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.prefix = os.environ["WINEPREFIX"]
        self.started = []
        self.count = 0

    def _files(self, stem):
        self.count += 1
        base = os.path.join(self.work, "%02d-%s" % (self.count, stem))
        return open(base + ".out", "wb"), open(base + ".err", "wb"), base

    def run(self, exe, *args, cwd=None, timeout=60):
        """Runs a Windows program to its end; gives (status, standard output as text)."""
        out, err, base = self._files(os.path.basename(exe))
        with out, err:
            status = subprocess.call(["wine", exe, *args], stdout=out, stderr=err,
                                     stdin=subprocess.DEVNULL, cwd=cwd, timeout=timeout)
        with open(base + ".out", "rb") as f:
            return status, f.read().decode("cp1252", "replace").replace("\r\n", "\n")

    def start(self, exe, *args, cwd=None):
        """Starts a Windows program and leaves it running; end_all() ends what is left."""
        out, err, _ = self._files(os.path.basename(exe))
        with out, err:
            process = subprocess.Popen(["wine", exe, *args], stdout=out, stderr=err,
                                       stdin=subprocess.DEVNULL, cwd=cwd)
        self.started.append(process)
        return process

    def probe(self, *args, timeout=60):
        return self.run(self.args.probe, *args, timeout=timeout)

    def wait_window(self, title, seconds=20):
        """The client area and controls of a visible window of that title, or None."""
        status, out = self.probe("wait", title, str(int(seconds * 1000)), timeout=seconds + 30)
        return Window.parse(out) if status == 0 else None

    def wait_gone(self, title, seconds=10):
        return self.probe("gone", title, str(int(seconds * 1000)), timeout=seconds + 30)[0] == 0

    def click(self, title, control):
        return self.probe("click", title, str(control))[0] == 0

    def close(self, title):
        return self.probe("close", title)[0] == 0

    def key(self, title, virtual_key):
        return self.probe("key", title, str(virtual_key))[0] == 0

    def reg_read(self, key, value="path"):
        status, out = self.probe("regread", key, value)
        return out.rstrip("\n") if status == 0 else None

    def inf_values(self, path, *keys):
        """The values of autorun.inf's keys as the launcher reads them (the disc probe asks
        the launcher's own lookup), as a dict; absent keys give the empty text."""
        status, out = self.probe("inf", windows_path(path), *keys)
        if status != 0:
            raise RuntimeError("the probe cannot read %s" % path)
        return inf_lines(out, keys)

    def inf_value(self, path, key):
        return self.inf_values(path, key)[key]

    def reg_delete(self, key):
        return self.probe("regdelete", key)[0] == 0

    def drive_c(self, windows_path):
        """C:\\... inside the prefix, as a Linux path."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].strip("\\").split("\\"))

    def disc_copy(self, name, values):
        """A copy of the built disc whose autorun.inf has the given values."""
        target = os.path.join(self.work, name)
        shutil.copytree(self.args.disc, target)
        if values:
            lines = ["%s=%s" % item for item in values.items()]
            status, _ = self.probe("infset", windows_path(os.path.join(target, "autorun.inf")), *lines)
            if status != 0:
                raise RuntimeError("the probe cannot write %s's autorun.inf" % name)
        return target

    def end_all(self):
        """Ends the processes this test started (by their own PIDs), with a bounded wait."""
        for process in self.started:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)


def wait_exit(process, seconds):
    """The exit status, or None when the process is still running after `seconds`."""
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


class Window:
    def __init__(self, x, y, width, height, children):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.children = children  # every child window, in the probe's order
        self.controls = {c.id: c for c in children}  # id -> Control

    @staticmethod
    def parse(out):
        window, children = None, []
        for line in out.splitlines():
            parts = line.split(" ", 6)
            if parts[0] == "window":
                window = [int(v) for v in parts[1:5]]
            elif parts[0] == "child":
                children.append(Control(*[int(v) for v in parts[1:6]],
                                        parts[6] if len(parts) > 6 else ""))
        return Window(*window, children) if window else None

    def child(self, text):
        """The first child window of that text, or None."""
        return next((c for c in self.children if c.text == text), None)


class Control:
    def __init__(self, id, x, y, width, height, text):
        self.id, self.x, self.y, self.width, self.height, self.text = id, x, y, width, height, text


class Image:
    """RGB pixels, read through ImageMagick as a binary PPM."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def load(path, source_format=""):
        ppm = subprocess.run(["convert", source_format + path, "-depth", "8", "ppm:-"],
                             check=True, stdout=subprocess.PIPE, timeout=60).stdout
        fields, at = [], 0
        while len(fields) < 4:  # magic, width, height, maximum, with comments between
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        assert fields[0] == b"P6" and fields[3] == b"255", fields
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, ppm[at + 1:at + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3]
                for r in range(height)]
        return Image(width, height, b"".join(rows))

    def changes(self, other, x, y, width, height):
        """Pixels that differ from the other image's, (inside, outside) the rectangle."""
        assert (self.width, self.height) == (other.width, other.height)
        inside = outside = 0
        row = self.width * 3
        for r in range(self.height):
            a, b = self.data[r * row:(r + 1) * row], other.data[r * row:(r + 1) * row]
            if a == b:
                continue
            for c in range(self.width):
                if a[c * 3:c * 3 + 3] != b[c * 3:c * 3 + 3]:
                    if y <= r < y + height and x <= c < x + width:
                        inside += 1
                    else:
                        outside += 1
        return inside, outside


def psnr(a, b, step=1):
    """Peak signal-to-noise ratio of two RGB byte strings of one size, in dB (every
    step-th byte: a quick estimate for searching)."""
    total = sum((p - q) ** 2 for p, q in zip(a[::step], b[::step]))
    count = len(a[::step])
    return float("inf") if total == 0 else 10 * math.log10(255 * 255 * count / total)


def decoded_frames(clip, width, height):
    """Every frame of the clip as ffmpeg decodes it, as RGB byte strings of that size."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip,
                          "-s", "%dx%d" % (width, height), "-f", "rawvideo", "-pix_fmt", "rgb24",
                          "-"], check=True, stdout=subprocess.PIPE, timeout=120).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def best_frame(image, clip):
    """(PSNR in dB, frame number) of the clip's frame that the image resembles most."""
    frames = decoded_frames(clip, image.width, image.height)
    rough = max(range(len(frames)), key=lambda n: psnr(image.data, frames[n], step=97))
    near = range(max(0, rough - 2), min(len(frames), rough + 3))
    return max((psnr(image.data, frames[n]), n) for n in near)


def bmp_header(path):
    """(width, height, bits a pixel, compression) of a .bmp file, None when it is not one."""
    with open(path, "rb") as f:
        data = f.read(54)
    if len(data) < 54 or data[:2] != b"BM":
        return None
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    return width, height, bits, compression


def screenshot(path):
    """The whole X display of the session (ImageMagick's import), as pixels."""
    subprocess.run(["import", "-window", "root", path], check=True, timeout=60,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return Image.load(path)

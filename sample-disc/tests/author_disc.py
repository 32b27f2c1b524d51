#!/usr/bin/env python3
"""A disc of an author's own, made as authors make one, and the same disc with each trap that
authors fall into, one folder a trap: the fixture of `make disc DIR=...`'s test and of the walk
through check-disc.

  author_disc.py make --disc build/win32/disc --out DIR
      DIR/Mon disque d'été (the clean disc) and DIR/traps/<trap>/ (one a trap)
  author_disc.py walk --disc build/win32/disc --out DIR [--check-disc check-disc] [--win32 build/win32]
      makes them, then puts each folder through check-disc with both views (as `make check-disc`
      does) and prints, for each, what the trap is and every finding, then the status

The clean disc is the built sample disc (its launcher, Xtras, installer and title) with an
author's own picture (640 x 480, 8-bit RLE8, made with ImageMagick), clip (MPEG-1 with MP2 sound,
made with ffmpeg) and accented texts in autorun.inf (Windows-1252, CR LF). Every folder's path
holds blanks and accents."""
import argparse
import json
import os
import shutil
import subprocess
import sys

CLEAN = "Mon disque d'été"
CLIP = "Titre/Jardins.mpg"  # the sample title plays this one
FFMPEG = ["ffmpeg", "-nostdin", "-loglevel", "error", "-y"]
PICTURE = ["-size", "640x480", "gradient:#2a5a2a-#d8e8c0", "-fill", "#f0e0a0", "-draw",
           "circle 480,140 480,200", "-type", "Palette", "-compress", "RLE", "BMP3:{out}"]
CLEAN_SETTINGS = {
    "caption": "Les Jardins de Brécy",
    "reinstall": "Réinstaller",
    "quit": "Quitter",
}


def clip(path, *args, seconds=4, size="320x240", rate=25, video=("-c:v", "mpeg1video"),
         audio=("-c:a", "mp2"), container=("-f", "mpeg")):
    """A clip as authors make them with ffmpeg: a test picture and a tone."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(FFMPEG + ["-f", "lavfi", "-i", f"testsrc=size={size}:rate={rate}",
                             "-f", "lavfi", "-i", "sine=frequency=440", "-t", str(seconds),
                             *video, *audio, *args, *container, path], check=True, timeout=120)


def set_inf(folder, values):
    """autorun.inf's keys set to these values (Windows-1252, CR LF, in place of the key's line,
    or after the [vernambrique] line)."""
    path = os.path.join(folder, "autorun.inf")
    lines = open(path, "rb").read().split(b"\r\n")
    for key, value in values.items():
        line = f"{key}={value}".encode("cp1252")
        at = next((i for i, l in enumerate(lines) if l.lower().startswith(key.encode() + b"=")), None)
        if at is None:
            at = lines.index(b"[vernambrique]") + 1
            lines.insert(at, line)
        else:
            lines[at] = line
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def picture(path, steps=PICTURE):
    subprocess.run(["convert", *[s.format(out=path) for s in steps]], check=True, timeout=120)


def cut(path, fraction):
    data = open(path, "rb").read()
    with open(path, "wb") as f:
        f.write(data[:int(len(data) * fraction)])


def make_clean(built, folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(built, folder)
    picture(os.path.join(folder, "Autorun.bmp"))
    clip(os.path.join(folder, CLIP), "-b:v", "800k", "-g", "12")
    set_inf(folder, CLEAN_SETTINGS)


def pcm_avi(d):
    clip(os.path.join(d, "Titre/Visite.avi"), seconds=3, video=("-c:v", "mjpeg"),
         audio=("-c:a", "pcm_s16le"), container=("-f", "avi"))


def rle8_cut_short(d):
    cut(os.path.join(d, "Autorun.bmp"), 0.6)


def picture_32_bit(d):
    png = os.path.join(d, "x.png")
    picture(png, ["-size", "800x600", "gradient:#2a5a2a-#d8e8c0", "PNG32:" + png])
    subprocess.run(["convert", png, os.path.join(d, "Autorun.bmp")], check=True, timeout=120)
    os.remove(png)


def long_caption(d):
    set_inf(d, {"caption": "Le Château de Brécy et ses jardins à la française, visite commentée "
                           "en trois parties"})


def question_mark(d):
    clip(os.path.join(d, "Titre/Sortie?.mpg"), seconds=2)


def mpeg2_at_15(d):
    clip(os.path.join(d, "Titre/Intro.mpg"), "-b:v", "800k", rate=15, video=("-c:v", "mpeg2video"))


def fast_clip(d):
    clip(os.path.join(d, "Titre/Visite.mpg"), "-b:v", "8000k", "-minrate", "8000k", "-maxrate",
         "8000k", "-bufsize", "2000k", size="640x480")


def utf8_label(d):
    path = os.path.join(d, "autorun.inf")
    data = open(path, "rb").read()
    with open(path, "wb") as f:
        f.write(data.replace(b"label=Les Jardins\r\n",
                             "label=Les Jardins de Brécy\r\n".encode("utf-8")))


# (folder, what the trap is, what it does to the clean disc)
TRAPS = [
    ("2 AVI avec son PCM", "an intact Motion-JPEG AVI with PCM sound (ffmpeg decodes it)", pcm_avi),
    ("3 RLE8 coupé", "an RLE8 picture cut short at 60 %", rle8_cut_short),
    ("4 image 800x600 32 bits", "an 800 x 600 32-bit picture, ImageMagick's default from a PNG "
     "with alpha (1.9 MB to read before the dialog shows)", picture_32_bit),
    ("5 titre trop long", "a caption the title bar cuts, a value wider than the settings "
     "table's column (and item 9)", long_caption),
    ("6 nom avec point d'interrogation", "a '?' in a clip's name", question_mark),
    ("10 MPEG-2 à 15 images", "an MPEG-2 clip at 15 frame/s (MPEG-1 takes no 15/1)", mpeg2_at_15),
    ("10 débit trop fort", "a clip at about 1 MB/s, above a 4x drive", fast_clip),
    ("12 label en UTF-8", "'label' (read by Windows' AutoPlay, not by the launcher) saved in "
     "UTF-8", utf8_label),
]


def make_all(built, out):
    """The clean disc and one folder a trap; gives [(name, folder, what)], the clean first."""
    os.makedirs(out, exist_ok=True)
    clean = os.path.join(out, CLEAN)
    make_clean(built, clean)
    made = [("clean", clean, "the author's own disc, nothing wrong")]
    for name, what, change in TRAPS:
        folder = os.path.join(out, "traps", name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(clean, folder)
        change(folder)
        made.append((name, folder, what))
    return made


def walk(made, check_disc, win32):
    views = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "disc-checker",
                         "check-both-views.sh")
    for name, folder, what in made:
        run = subprocess.run([views, check_disc, win32, "--json", folder], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=600, stdin=subprocess.DEVNULL)
        print(f"{name}: {what}")
        try:
            report = json.loads(run.stdout)
        except ValueError:
            print(f"  no report (status {run.returncode}): {run.stderr.decode(errors='replace')}")
            continue
        for finding in report["findings"]:
            print(f"  {finding['severity']} {finding['code']}: {finding['text']}")
        print(f"  status {run.returncode}: {report['errors']} errors, {report['warnings']} warnings")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["make", "walk"])
    parser.add_argument("--disc", required=True, help="the built sample disc")
    parser.add_argument("--out", required=True)
    parser.add_argument("--check-disc", default="build/native/disc-checker/check-disc")
    parser.add_argument("--win32", default="build/win32")
    args = parser.parse_args()
    made = make_all(args.disc, args.out)
    if args.what == "walk":
        walk(made, args.check_disc, args.win32)
    else:
        for name, folder, what in made:
            print(f"{folder}\t{what}")


if __name__ == "__main__":
    sys.exit(main())

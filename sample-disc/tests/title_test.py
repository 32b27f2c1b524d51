#!/usr/bin/env python3
"""The sample title opens its window, titled like its program, and claims the disc's mutex
name through the application-name Xtra beside it, holding it while it runs; with no
loadable Xtra it runs all the same, and a second title finds the name taken. With the video
Xtra it plays its clip on its window, looping: the screen changes inside the video's
window and nowhere else, still after the clip's length; "P" saves a "ScreenShot" of the
video as a 24-bit .bmp that shows a frame of the clip; and the title closes cleanly."""
import os
import shutil
import time

from disc_testing import (Failures, WineSession, best_frame, bmp_header, parse_args,
                          screenshot, wait_exit, Image)

XTRA_STATUS, VIDEO_STATUS = 100, 101
RENDERER = "ActiveMovie Window"
VK_P = 0x50
CLIP_SECONDS = 6  # make-clip.sh's length


def without_xtras(folder):
    pass


def damaged(name):
    def damage(folder):
        os.makedirs(os.path.join(folder, "Xtras"), exist_ok=True)
        with open(os.path.join(folder, "Xtras", name), "wb") as f:
            f.write(b"MZ but nothing of a Windows module after it")
    return damage


def disc_xtras(disc, then=None):
    def copy(folder):
        shutil.copytree(os.path.join(disc, "Xtras"), os.path.join(folder, "Xtras"))
        if then:
            then(folder)
    return copy


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "title")
    inf = wine.inf_values(os.path.join(args.disc, "autorun.inf"), "program", "mutex")
    program, mutex = inf["program"], inf["mutex"]
    stem = os.path.splitext(program)[0]
    titre = os.path.join(args.disc, "Titre")
    clip = next(f for f in sorted(os.listdir(titre)) if f.lower().endswith(".mpg"))
    no_comm = "Sans Xtra KXCOMM."
    claimed = "Xtra KXCOMM chargé, nom %s réservé." % mutex
    taken = "Xtra KXCOMM chargé, nom %s déjà pris." % mutex
    no_video = "Sans Xtra KXVideo."
    playing = "Xtra KXVideo chargé, %s : Playing." % clip
    unreadable = "Xtra KXVideo chargé, %s illisible." % clip

    def remove_clip(folder):
        os.remove(os.path.join(folder, clip))

    # name, how the installed folder gets its Xtras, what the title says, the name held
    cases = [("no Xtras folder", without_xtras, [no_comm, no_video], False),
             ("damaged KXCOMM.x32", damaged("KXCOMM.x32"), [no_comm, no_video], False),
             ("the disc's Xtras", disc_xtras(args.disc), [claimed, playing], True),
             ("damaged KXVideo.x32", disc_xtras(args.disc, damaged("KXVideo.x32")),
              [claimed, no_video], True),
             ("the clip missing", disc_xtras(args.disc, remove_clip), [claimed, unreadable], True)]

    def statuses(window):
        return [window.controls[i].text for i in (XTRA_STATUS, VIDEO_STATUS) if i in window.controls]

    def start_title(folder, exe, name, status):
        """Starts the title and checks its window; gives the process and the window."""
        process = wine.start(os.path.join(folder, exe), cwd=folder)
        title = os.path.splitext(exe)[0]
        window = wine.wait_window(title)
        if not failures.check(window is not None, "%s: no window titled %s" % (name, title)):
            return process, None
        failures.check(window.width >= 320 and window.height >= 240,
                       "%s: window of %dx%d" % (name, window.width, window.height))
        shown = statuses(window)
        failures.check(shown == status, "%s: the title says %r, expected %r" % (name, shown, status))
        failures.check((window.child(RENDERER) is not None) == (status[1] == playing),
                       "%s: a video window where none should be, or none where one should" % name)
        return process, window

    def close_title(process, exe, name):
        wine.close(os.path.splitext(exe)[0])
        failures.check(wait_exit(process, 15) == 0, "%s: the title did not end cleanly" % name)

    def name_held():
        return wine.probe("mutex", mutex)[0] == 0

    def photo(folder, window, video):
        """"P": the title's ScreenShot of the video, saved beside it."""
        path = os.path.join(folder, stem + "-photo.bmp")
        failures.check(wine.key(stem, VK_P), "cannot press P in the title")
        said = None
        for _ in range(50):
            shown = wine.wait_window(stem, 0)
            said = shown and shown.controls[VIDEO_STATUS].text
            if said and said.startswith("Photo de la vidéo : "):
                break
            time.sleep(0.2)
        if not failures.check(said and said.endswith("\\" + stem + "-photo.bmp"),
                              "P: the title says %r" % said):
            return
        header = bmp_header(path)
        failures.check(header == (video.width, video.height, 24, 0),
                       "P: the photo is %r, expected a %dx%d 24-bit BI_RGB bitmap" %
                       (header, video.width, video.height))
        if header:
            score, frame = best_frame(Image.load(path), os.path.join(folder, clip))
            print("photo: frame %d of the clip at %.1f dB" % (frame, score))
            failures.check(score >= 25, "P: the photo resembles no frame of the clip (%.1f dB)" % score)

    def moving(window, video, when):
        """Two screenshots a second apart differ inside the video's window only."""
        a = screenshot(os.path.join(wine.work, "moving-%s-a.png" % when))
        time.sleep(1)
        b = screenshot(os.path.join(wine.work, "moving-%s-b.png" % when))
        inside, outside = a.changes(b, window.x + video.x, window.y + video.y, video.width, video.height)
        print("%s: %d pixels changed inside the video, %d outside" % (when, inside, outside))
        failures.check(inside >= video.width * video.height // 2,
                       "%s: the video does not move (%d pixels changed)" % (when, inside))
        failures.check(outside == 0, "%s: %d pixels changed outside the video" % (when, outside))

    def plays(folder, window):
        video = window.child(RENDERER)
        failures.check((video.x, video.y, video.width, video.height) == (160, 40, 320, 240),
                       "the video's window is at %r" % ((video.x, video.y, video.width, video.height),))
        # The photo first: after a rewind Wine reports the clip's end as its position.
        photo(folder, window, video)
        # The ScreenShot paused the video; it plays on from there, so its end comes within
        # the clip's length from now.
        resumed = time.monotonic()
        time.sleep(0.5)  # the status line repainted
        moving(window, video, "playing")
        # Past the clip's end the idle event has rewound it: it moves still.
        time.sleep(max(0, resumed + CLIP_SECONDS + 1 - time.monotonic()))
        moving(window, video, "looped")

    try:
        for number, (name, prepare, status, holds) in enumerate(cases):
            folder = os.path.join(wine.work, "installed%d" % number)
            shutil.copytree(titre, folder)
            prepare(folder)
            process, window = start_title(folder, program, name, status)
            failures.check(name_held() == holds, "%s: mutex %s held: %s" % (name, mutex, not holds))
            if window and status[1] == playing:
                plays(folder, window)
                # A second copy (another window title) cannot claim the name the first holds.
                second = stem + "2.exe"
                shutil.copy(os.path.join(folder, program), os.path.join(folder, second))
                other, _ = start_title(folder, second, name + ", second title", [taken, playing])
                close_title(other, second, name + ", second title")
                failures.check(name_held(), "%s: the second title took the name away" % name)
            close_title(process, program, name)
            failures.check(not name_held(), "%s: the name outlives the title" % name)
    finally:
        wine.end_all()
    failures.finish()


if __name__ == "__main__":
    main()

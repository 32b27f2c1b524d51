#!/usr/bin/env python3
"""The sample title opens its window, titled like its program, and claims the disc's mutex
name through the application-name Xtra beside it, holding it while it runs; with no
loadable Xtra it runs all the same, and a second title finds the name taken."""
import os
import shutil

from disc_testing import Failures, WineSession, parse_args, wait_exit


def without_xtras(folder):
    pass


def damaged_xtra(folder):
    os.makedirs(os.path.join(folder, "Xtras"))
    with open(os.path.join(folder, "Xtras", "KXCOMM.x32"), "wb") as f:
        f.write(b"MZ but nothing of a Windows module after it")


def disc_xtras(disc):
    def copy(folder):
        shutil.copytree(os.path.join(disc, "Xtras"), os.path.join(folder, "Xtras"))
    return copy


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "title")
    inf = wine.inf_values(os.path.join(args.disc, "autorun.inf"), "program", "mutex")
    program, mutex = inf["program"], inf["mutex"]
    stem = os.path.splitext(program)[0]
    absent = "Sans Xtra KXCOMM."
    claimed = "Xtra KXCOMM chargé, nom %s réservé." % mutex
    taken = "Xtra KXCOMM chargé, nom %s déjà pris." % mutex
    # name, how the installed folder gets its Xtras, what the title says, the name held
    cases = [("no Xtras folder", without_xtras, absent, False),
             ("damaged KXCOMM.x32", damaged_xtra, absent, False),
             ("the disc's Xtras", disc_xtras(args.disc), claimed, True)]

    def start_title(folder, exe, name, status):
        """Starts the title and checks its window; gives the process, or None."""
        process = wine.start(os.path.join(folder, exe), cwd=folder)
        title = os.path.splitext(exe)[0]
        window = wine.wait_window(title)
        if not failures.check(window is not None, "%s: no window titled %s" % (name, title)):
            return process
        failures.check(window.width >= 320 and window.height >= 240,
                       "%s: window of %dx%d" % (name, window.width, window.height))
        shown = [c.text for c in window.controls.values()]
        failures.check(shown == [status], "%s: the title says %r, expected %r" % (name, shown, status))
        return process

    def close_title(process, exe, name):
        wine.close(os.path.splitext(exe)[0])
        failures.check(wait_exit(process, 15) == 0, "%s: the title did not end cleanly" % name)

    def name_held():
        return wine.probe("mutex", mutex)[0] == 0

    try:
        for number, (name, prepare, status, holds) in enumerate(cases):
            folder = os.path.join(wine.work, "installed%d" % number)
            shutil.copytree(os.path.join(args.disc, "Titre"), folder)
            prepare(folder)
            process = start_title(folder, program, name, status)
            failures.check(name_held() == holds, "%s: mutex %s held: %s" % (name, mutex, not holds))
            if holds:
                # A second copy (another window title) cannot claim the name the first holds.
                second = stem + "2.exe"
                shutil.copy(os.path.join(folder, program), os.path.join(folder, second))
                other = start_title(folder, second, name + ", second title", taken)
                close_title(other, second, name + ", second title")
                failures.check(name_held(), "%s: the second title took the name away" % name)
            close_title(process, program, name)
            failures.check(not name_held(), "%s: the name outlives the title" % name)
    finally:
        wine.end_all()
    failures.finish()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The sample title opens its window, titled like its program, whether or not the
application-name Xtra beside it can be loaded, and ends cleanly when the window closes."""
import os
import shutil

from disc_testing import Failures, WineSession, inf_value, parse_args, read_inf, wait_exit


def without_xtras(folder):
    pass


def damaged_xtra(folder):
    os.makedirs(os.path.join(folder, "Xtras"))
    with open(os.path.join(folder, "Xtras", "KXCOMM.x32"), "wb") as f:
        f.write(b"MZ but nothing of a Windows module after it")


def disc_xtras(disc):
    def copy(folder):
        if os.path.isdir(os.path.join(disc, "Xtras")):
            shutil.copytree(os.path.join(disc, "Xtras"), os.path.join(folder, "Xtras"))
    return copy


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "title")
    program = inf_value(read_inf(os.path.join(args.disc, "autorun.inf")), "program")
    window_title = os.path.splitext(program)[0]
    loaded, absent = "Xtra KXCOMM chargé.", "Sans Xtra KXCOMM."
    disc_has_xtra = os.path.isfile(os.path.join(args.disc, "Xtras", "KXCOMM.x32"))
    cases = [("no Xtras folder", without_xtras, absent),
             ("damaged KXCOMM.x32", damaged_xtra, absent),
             ("the disc's Xtras", disc_xtras(args.disc), loaded if disc_has_xtra else absent)]
    try:
        for number, (name, prepare, status) in enumerate(cases):
            folder = os.path.join(wine.work, "installed%d" % number)
            shutil.copytree(os.path.join(args.disc, "Titre"), folder)
            prepare(folder)
            process = wine.start(os.path.join(folder, program), cwd=folder)
            window = wine.wait_window(window_title)
            if failures.check(window is not None, "%s: no window titled %s" % (name, window_title)):
                failures.check(window.width >= 320 and window.height >= 240,
                               "%s: window of %dx%d" % (name, window.width, window.height))
                shown = [c.text for c in window.controls.values()]
                failures.check(shown == [status], "%s: the title says %r" % (name, shown))
                wine.close(window_title)
            failures.check(wait_exit(process, 15) == 0, "%s: the title did not end cleanly" % name)
    finally:
        wine.end_all()
    failures.finish()


if __name__ == "__main__":
    main()

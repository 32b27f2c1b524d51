#!/usr/bin/env python3
"""The disc as a user meets it, under Wine with real windows: the launcher offers
"Installer"; its action runs Setup.exe, which records the title and copies it; the launcher
then offers "Lancer" (or "Réinstaller" when the title's file is gone), starts the installed
title, and while the title's window is open a launcher started from the disc stays silent."""
import os
import shutil

from disc_testing import DIALOG_PREFIX, Failures, WineSession, parse_args, wait_exit

CAPTION = "KX Test Story"
REGKEY = "SOFTWARE\\Vernambrique\\KX Test Story"
INSTALL_DIR = "C:\\Program Files\\Vernambrique\\KX Test Story\\"
IDOK, IDCANCEL = 1, 2


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "story")
    # The disc's own mutex name: the title claims it as the launcher that started it ends.
    disc = wine.disc_copy("disc", {"caption": CAPTION, "regkey": REGKEY})
    inf = wine.inf_values(os.path.join(disc, "autorun.inf"), "program", "quit", "install",
                          "reinstall", "launch", "installexe")
    program = inf["program"]
    title_window = program[:-4] if program.lower().endswith(".exe") else program
    dialog = DIALOG_PREFIX + " - " + CAPTION
    installed = wine.drive_c(INSTALL_DIR)

    def clean():
        wine.reg_delete(REGKEY)
        shutil.rmtree(installed, ignore_errors=True)

    def launcher_offers(label, step):
        """Starts the disc's launcher and checks its buttons; gives the process or None."""
        process = wine.start(os.path.join(disc, "Autorun.exe"), cwd=disc)
        window = wine.wait_window(dialog)
        if not failures.check(window is not None, "%s: no launcher dialog" % step):
            return None
        buttons = {i: c.text for i, c in window.controls.items() if i in (IDOK, IDCANCEL)}
        failures.check(buttons == {IDOK: label, IDCANCEL: inf["quit"]},
                       "%s: buttons read %r, expected %r" % (step, buttons, label))
        return process

    def act(process, step):
        """Presses the action button: the launcher starts its program and ends."""
        failures.check(wine.click(dialog, IDOK), "%s: cannot press the action button" % step)
        failures.check(wait_exit(process, 15) is not None, "%s: the launcher did not end" % step)

    def install(step):
        """Setup.exe reports what it did in a message box; the user reads it and presses OK."""
        box = wine.wait_window("Installation")
        if not failures.check(box is not None, "%s: Setup.exe showed no message" % step):
            return
        text = " ".join(c.text for c in box.controls.values())
        failures.check(INSTALL_DIR.rstrip("\\") in text, "%s: message %r names no folder" % (step, text))
        failures.check(wine.click("Installation", IDOK), "%s: cannot close the message" % step)
        failures.check(wine.wait_gone("Installation"), "%s: the message stays" % step)
        failures.check(wine.probe("ended", inf["installexe"], "10000")[0] == 0,
                       "%s: Setup.exe did not end after its message" % step)

    clean()
    try:
        process = launcher_offers(inf["install"], "not installed")
        if process:
            act(process, "install")
            install("install")
        failures.check(wine.reg_read(REGKEY) == INSTALL_DIR, "the installation was not recorded")

        # The recorded folder without the program: the launcher offers to install again.
        if os.path.exists(os.path.join(installed, program)):
            os.remove(os.path.join(installed, program))
            process = launcher_offers(inf["reinstall"], "program missing")
            if process:
                act(process, "reinstall")
                install("reinstall")

        process = launcher_offers(inf["launch"], "installed")
        if process:
            act(process, "launch")
            title = wine.wait_window(title_window)
            failures.check(title is not None, "the installed title did not start")
            if title:
                said = " ".join(c.text for c in title.controls.values())
                failures.check("réservé" in said, "the title did not get the name: %r" % said)
            if title:
                # A launcher started while the title runs ends without showing anything.
                second = wine.start(os.path.join(disc, "Autorun.exe"), cwd=disc)
                failures.check(wait_exit(second, 15) is not None,
                               "a launcher started beside the running title did not end")
                failures.check(wine.wait_window(dialog, 0) is None,
                               "a launcher showed its dialog while the title runs")
                failures.check(wine.close(title_window) and wine.wait_gone(title_window),
                               "the title did not close")
    finally:
        for window in (dialog, "Installation", title_window):
            wine.close(window)
        wine.end_all()
        clean()
    failures.finish()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Setup.exe, run under Wine on copies of the disc: it records the installation directory
under the disc's registry key and copies the title there, or fails without recording."""
import filecmp
import os
import shutil
import stat

from disc_testing import Failures, WineSession, parse_args

CAPTION = "KX Test Setup"
REGKEY = "SOFTWARE\\Vernambrique\\KX Test Setup"
INSTALL_DIR = "C:\\Program Files\\Vernambrique\\KX Test Setup\\"


def read_only_tree(root):
    """Files on a CD-ROM are read-only; the installed copies must not be."""
    for folder, _, files in os.walk(root):
        for name in files:
            os.chmod(os.path.join(folder, name), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


def remove_inf(disc):
    os.remove(os.path.join(disc, "autorun.inf"))


def remove_title(disc):
    shutil.rmtree(os.path.join(disc, "Titre"))


def add_xtra(disc):
    os.makedirs(os.path.join(disc, "Xtras"), exist_ok=True)
    with open(os.path.join(disc, "Xtras", "KXTEST.x32"), "wb") as f:
        f.write(b"not a real Xtra, only a file to copy\r\n")


# name, autorun.inf values, change to the disc copy, expected exit status
CASES = [
    ("installs", {}, add_xtra, 0),
    ("no autorun.inf", {}, remove_inf, 1),
    ("no regkey", {"regkey": ""}, None, 1),
    ("no program", {"program": ""}, None, 1),
    ("title missing on the disc", {}, remove_title, 2),
    ("program not among the title's files", {"program": "Absent.exe"}, None, 2),
]


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "setup")
    install_dir = wine.drive_c(INSTALL_DIR)

    def clean():
        wine.reg_delete(REGKEY)
        shutil.rmtree(install_dir, ignore_errors=True)

    program = wine.inf_value(os.path.join(args.disc, "autorun.inf"), "program")
    try:
        for number, (name, values, change, expected) in enumerate(CASES):
            clean()
            disc = wine.disc_copy("disc%d" % number,
                                  dict({"caption": CAPTION, "regkey": REGKEY}, **values))
            if change:
                change(disc)
            read_only_tree(disc)
            status, _ = wine.run(os.path.join(disc, "Setup.exe"), "/S", cwd=wine.work)
            failures.check(status == expected, "%s: exit status %d, expected %d" % (name, status, expected))
            recorded = wine.reg_read(REGKEY)
            if expected != 0:
                failures.check(recorded is None, "%s: recorded %r after a failure" % (name, recorded))
                continue
            failures.check(recorded == INSTALL_DIR, "%s: recorded %r" % (name, recorded))
            copied = os.path.join(install_dir, program)
            failures.check(os.path.isfile(copied) and filecmp.cmp(
                copied, os.path.join(disc, "Titre", program), shallow=False),
                "%s: the title was not copied to %s" % (name, copied))
            failures.check(os.path.isfile(os.path.join(install_dir, "Xtras", "KXTEST.x32")),
                           "%s: the disc's Xtras were not copied" % name)
            # Installing again over the first installation repairs it.
            os.remove(copied)
            status, _ = wine.run(os.path.join(disc, "Setup.exe"), "/S", cwd=wine.work)
            failures.check(status == 0 and os.path.isfile(copied),
                           "%s: a second installation did not restore the title (%d)" % (name, status))
    finally:
        clean()
    failures.finish()


if __name__ == "__main__":
    main()

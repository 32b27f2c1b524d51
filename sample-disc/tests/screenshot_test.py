#!/usr/bin/env python3
"""The launcher's dialog as a person sees it: a screenshot of the session's display, where
the client area shows the disc's picture pixel for pixel around the buttons, and each button
covers the picture with a light face and a dark label centred on it."""
import collections
import os

from disc_testing import (DIALOG_PREFIX, Failures, Image, WineSession, parse_args, screenshot,
                          wait_exit)

IDOK, IDCANCEL = 1, 2
MARGIN = 3       # a button's frame lies within this many pixels of its edge
TEXT_INSET = 5   # and its focus mark (a dotted rectangle) within this many
TOLERANCE = 8    # per channel: a 24-bit display shows the picture's own values
SETTLE_SECONDS = 10


def close(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) <= TOLERANCE


def inside(rects, x, y):
    return any(l - MARGIN <= x < r + MARGIN and t - MARGIN <= y < b + MARGIN for l, t, r, b in rects)


def picture_match(shot, picture, window, rects):
    """Fraction of the client area outside the buttons that shows the picture's pixels."""
    same = total = 0
    for y in range(0, window.height):
        for x in range(0, window.width, 2):
            if inside(rects, x, y):
                continue
            total += 1
            same += close(shot.pixel(window.x + x, window.y + y), picture.pixel(x, y))
    return same / total if total else 0.0


def button_findings(shot, picture, window, control):
    """What the screenshot shows inside one button (client coordinates of the control)."""
    pixels, covered, dark = [], 0, []
    for y in range(control.y + MARGIN, control.y + control.height - MARGIN):
        for x in range(control.x + MARGIN, control.x + control.width - MARGIN):
            p = shot.pixel(window.x + x, window.y + y)
            pixels.append(p)
            covered += not close(p, picture.pixel(x, y))
            text_area = (control.x + TEXT_INSET <= x < control.x + control.width - TEXT_INSET and
                         control.y + TEXT_INSET <= y < control.y + control.height - TEXT_INSET)
            if text_area and max(p) < 110:
                dark.append((x, y))
    face = collections.Counter(pixels).most_common(1)[0][0] if pixels else (0, 0, 0)
    return {"covered": covered / max(1, len(pixels)), "face": face, "dark": dark}


def check_button(failures, findings, control, name):
    face = findings["face"]
    failures.check(findings["covered"] > 0.5, "%s: the picture shows through the button" % name)
    failures.check(min(face) >= 160 and max(face) - min(face) <= 24,
                   "%s: button face %r is not a light neutral colour" % (name, face))
    dark = findings["dark"]
    if not failures.check(len(dark) >= 12, "%s: no label drawn (%d dark pixels)" % (name, len(dark))):
        return
    xs, ys = [p[0] for p in dark], [p[1] for p in dark]
    width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    centre_x, centre_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    failures.check(abs(centre_x - (control.x + control.width / 2)) <= 4 and
                   abs(centre_y - (control.y + control.height / 2)) <= 4,
                   "%s: label is not centred on the button" % name)
    letters = len(control.text)
    failures.check(3 * letters <= width <= 9 * letters and 5 <= height <= control.height - 2 * TEXT_INSET,
                   "%s: label of %dx%d pixels does not fit %r" % (name, width, height, control.text))


def main():
    args = parse_args()
    failures = Failures()
    wine = WineSession(args, "screenshot")
    caption = "KX Test Screenshot"
    disc = wine.disc_copy("disc", {"caption": caption,
                                   "regkey": "SOFTWARE\\Vernambrique\\KX Test Screenshot",
                                   "mutex": "KX_TEST_SCREENSHOT_MUTEX"})
    inf = wine.inf_values(os.path.join(disc, "autorun.inf"), "bitmap", "install", "quit")
    picture = Image.load(os.path.join(disc, *inf["bitmap"].split("\\")), "bmp:")
    dialog = DIALOG_PREFIX + " - " + caption
    try:
        process = wine.start(os.path.join(disc, "Autorun.exe"), cwd=disc)
        window = wine.wait_window(dialog)
        if not failures.check(window is not None, "no launcher dialog"):
            failures.finish()
        failures.check((window.width, window.height) == (picture.width, picture.height),
                       "client area %dx%d, picture %dx%d" % (window.width, window.height,
                                                             picture.width, picture.height))
        buttons = {i: window.controls.get(i) for i in (IDOK, IDCANCEL)}
        if not failures.check(all(buttons.values()), "the dialog lacks a button: %r" % buttons):
            failures.finish()
        rects = [(c.x, c.y, c.x + c.width, c.y + c.height) for c in buttons.values()]

        # Painting follows the window's appearance: look again until the picture is there.
        path = os.path.join(wine.work, "autorun.png")
        for attempt in range(SETTLE_SECONDS * 2):
            shot = screenshot(path)
            match = picture_match(shot, picture, window, rects)
            if match >= 0.995:
                break
        print("screenshot: %s (picture match %.4f after %d look(s))" % (path, match, attempt + 1))
        failures.check(match >= 0.995, "the client area shows the picture at %.1f%% only" % (100 * match))
        labels = {}
        for control_id, name in ((IDOK, "action button"), (IDCANCEL, "quit button")):
            control = buttons[control_id]
            findings = button_findings(shot, picture, window, control)
            check_button(failures, findings, control, "%s %r" % (name, control.text))
            labels[control_id] = {(x - control.x, y - control.y) for x, y in findings["dark"]}
        # Two different words: the two buttons must not show the same drawing.
        failures.check(labels[IDOK] != labels[IDCANCEL], "both buttons show the same label")
        failures.check(buttons[IDOK].text == inf["install"] and
                       buttons[IDCANCEL].text == inf["quit"], "labels are not the disc's")

        failures.check(wine.close(dialog), "cannot close the dialog")
        failures.check(wait_exit(process, 15) is not None, "the launcher did not end on close")
    finally:
        wine.end_all()
    failures.finish()


if __name__ == "__main__":
    main()

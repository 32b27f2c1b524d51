"""What KXVideo must answer, as far as it can be known without running it: the script fuzzer's
model of one player (one asset and the sprites it made), and of the values each property reads.

A player's state is kept as the set of states it may be in: the end of a clip is seen only when
an idle event arrives after it, which depends on time, so a playing clip that was polled may
also have paused at its end. Everything else follows from the calls alone. A prediction is the
set of texts kxhost may print for the value (its `print` form), or None where the model cannot
tell (a rate Wine may have refused, a position after the clip ran).
"""
import json
import math
import sys

UNINITIALIZED, STOPPED, PAUSED, PLAYING = "Uninitialized", "Stopped", "Paused", "Playing"
OPEN_STATES = {STOPPED, PAUSED, PLAYING}

# Result codes, as the signed integers a `set` reads back.
def signed(code):
    return code - (1 << 32) if code >= 1 << 31 else code

ERR_UNKNOWN_PROPERTY = 0x800407D5
ERR_NOT_INTEGER = 0x800407D9
ERR_NOT_NUMBER = 0x800407DB
ERR_FILE_NAME = 0x800407DC
HOST_NOT_CONVERTED = 0x80020005   # kxhost: a value of another kind
ERR_ASSET_ENTRY_5 = 0x800407DF
ERR_ASSET_ENTRY_25 = 0x800407D0

SEEKS = {"movietime", "currenttime", "currentframe"}
# The properties whose values the model follows (read_in, write); any other property of the
# tables is called all the same, its reading left open and its refusals told by the tables.
MODELLED = {"wantevent", "filename", "state", "movierate", "framerate", "duration", "volume",
            "visible", "video", "nativewidth", "nativeheight", "pausedatstart", "loop",
            "controller", "directtostage", "movietimeload", "pointwnd"} | SEEKS
# What the sprite's events do, as the tables name it, that the model follows.
IDLE, CLOSE_MEDIA = "notice the end", "close media"


class Tables:
    """The Xtra's own property, function and event tables, as `kxvideo_tables` prints them
    (video-xtra/host/kxvideo_tables.cpp): what the fuzzer calls, and what a call is refused
    with, come from there instead of copies kept here."""

    # What a property's set takes, and what a value of another kind gives back.
    REFUSALS = {"integer": ERR_NOT_INTEGER, "number": ERR_NOT_NUMBER, "text": ERR_FILE_NAME,
                "host integer": HOST_NOT_CONVERTED}

    def load(self, text):
        data = json.loads(text)
        self.asset_names = [row["name"] for row in data["asset"]]
        self.sprite_names = [row["name"] for row in data["sprite"]]
        self.rows = {True: {row["name"].lower(): row for row in data["asset"]},
                     False: {row["name"].lower(): row for row in data["sprite"]}}
        self.functions = list(data["functions"])
        self.events = data["events"]
        self.check()

    def check(self):
        """Raises where the model and the tables disagree: a name the model follows that the
        Xtra does not have, a kind of value or of event it does not know."""
        known = set(self.rows[True]) | set(self.rows[False])
        missing = sorted(MODELLED - known)
        if missing:
            raise ValueError(f"the model follows properties the Xtra has not: {missing}")
        for on_asset, rows in self.rows.items():
            for row in rows.values():
                if row["takes"] != "nothing" and row["takes"] not in self.REFUSALS:
                    raise ValueError(f"{row['name']} takes {row['takes']!r}, unknown here")
        for does in (IDLE, CLOSE_MEDIA):
            if not self.codes(does):
                raise ValueError(f"no event of the Xtra does {does!r}")

    def row(self, name, on_asset):
        return self.rows[on_asset].get(folded(name))

    def codes(self, does):
        return [code for event in self.events if event["does"] == does
                for code in range(event["first"], event["last"] + 1)]

    def event(self, code):
        """What an event code does ("other" for none) and the handled flag it gives."""
        for event in self.events:
            if event["first"] <= code <= event["last"]:
                return event["does"], event["handled"]
        return "other", 0


TABLES = Tables()

# The clips that play, with what Wine reads of them: nominal length in seconds, picture size,
# frame time. Durations are judged within a fifth of a second below and a tenth above the
# nominal length (Wine reads 3.93 s of a 4 s MPEG-1 stream).
CLIPS = {
    "clip.mpg": (4.0, 320, 240, 0.04, False),
    "moving.avi": (4.0, 320, 240, 0.04, False),
    "av.mpg": (2.0, 320, 240, 0.04, True),
}
# File names of the media folder: what opening them gives. The same bytes under another
# spelling (letter case, a trailing dot, no extension) or cut short depend on the platform's
# reading of names and streams, and are left open.
PLAYS = {"clip.mpg": "clip.mpg", "moving.avi": "moving.avi", "av.mpg": "av.mpg"}
FAILS = {"missing.mpg", "empty.mpg", "folder.mpg"}


def text_form(text):
    """A text as kxhost prints it."""
    out = '"'
    for c in text:
        if c in '"\\':
            out += "\\"
        out += {"\n": "\\n", "\r": "\\r", "\t": "\\t"}.get(c, c)
    return out + '"'


def float_form(v):
    text = "%.15g" % v
    if float(text) != v:
        text = "%.17g" % v
    if not any(c in text for c in ".en"):
        text += ".0"
    return text


def truncate(v):
    if math.isnan(v):
        return 0
    if v >= 2147483647.0:
        return 2147483647
    if v <= -2147483648.0:
        return -2147483648
    return int(v)


def volume_level(level):
    # The level the player keeps: the scale's ends clamp, and the decibel round trip of a clip
    # with sound gives every level back.
    return max(0, min(255, level))


class Val:
    """A value as written in a script line, with what it is."""

    def __init__(self, written, kind, data=None):
        self.written = written
        self.kind = kind        # "int", "float", "text", "symbol", "void"
        self.data = data        # the int, the float, the text; for file names (key, text)

    def is_int(self):
        return self.kind == "int"

    def is_number(self):
        return self.kind in ("int", "float")

    def number(self):
        return float(self.data) if self.kind in ("int", "float") else None


def folded(name):
    """A name as the Xtra compares it: at most 31 characters, letter case ignored."""
    return name[:31].lower()


class Player:
    def __init__(self):
        self.states = {UNINITIALIZED}
        self.clip = None          # key of CLIPS when the open clip is known
        self.path = None          # the text "FileName" was given, when known
        self.paused_at_start = True
        self.loop = False
        self.want_event = 0
        self.visible = False      # None: not known
        self.volume = -1          # None: not known
        self.rate = 0.0           # None: not known
        self.position = 0.0       # None: not known (the clip ran or was sought)
        self.start = 0.0          # the next opening's start position; None: not known
        self.window = None        # (left, top, right, bottom) when known
        self.ran = False          # ran since it was opened: an end of media may be queued
        self.sound_ran = False    # a clip with sound ran since it was opened
        self.sound_sought = False # and was then sought: Wine's Stop may never return
        # A capture is sure to give a picture only while the clip cannot have passed its last
        # frame: since the opening it has not run, been sought near or past its end, or polled.
        self.shot_sure = False
        self.alive = True

    # What the model knows ------------------------------------------------------------

    def label(self):
        if self.states == {PLAYING, PAUSED}:
            return "Playing or Paused"
        if len(self.states) == 1:
            return next(iter(self.states))
        return "not known"

    def open_known(self):
        """True or False when every possible state agrees on it, else None."""
        opens = {s in OPEN_STATES for s in self.states}
        return opens.pop() if len(opens) == 1 else None

    def has_sound(self):
        return self.clip is not None and CLIPS[self.clip][4]

    # Transport, as the engine does it -----------------------------------------------

    def play(self):
        movable = self.states & {STOPPED, PAUSED}
        if not movable:
            return
        if self.states <= {STOPPED, PAUSED}:
            self.visible = True
        elif self.visible is not True:
            self.visible = None
        self.states = (self.states - movable) | {PLAYING}
        self.ran = True
        self.shot_sure = False
        self.position = None
        if self.has_sound():
            self.sound_ran = True

    def pause(self):
        if self.states & {STOPPED, PLAYING}:
            self.states = (self.states - {STOPPED, PLAYING}) | {PAUSED}

    def set_rate(self, r):
        """SetRate: the rate reads what DirectShow accepted; 1.0 always is."""
        opened = self.open_known()
        if opened is False:
            return
        accepted = 1.0 if r == 1.0 else None
        self.rate = accepted if opened else (self.rate if self.rate == accepted else None)

    def seek(self, far=True):
        if self.open_known() is False:
            return
        self.position = None
        if far:
            self.shot_sure = False
        if self.has_sound():
            self.sound_sought = True

    def poll(self):
        """Idle event 13: the end of the clip may have come."""
        if self.open_known() is False or not self.ran:
            return
        self.shot_sure = False
        if self.loop:
            if PAUSED in self.states:
                # A paused clip whose end was queued is rewound and played: shown again.
                self.states = self.states | {PLAYING}
                if self.visible is not True:
                    self.visible = None
        elif PLAYING in self.states:
            self.states = self.states | {PAUSED}
        # The rewind of a loop, and the pause at the end, both set the position of a graph
        # that ran.
        if self.sound_ran:
            self.sound_sought = True
        self.position = None

    def close(self):
        self.states = {UNINITIALIZED}
        self.shot_sure = False
        self.clip = None
        self.ran = self.sound_ran = self.sound_sought = False
        self.position = 0.0

    def open(self, key, text):
        """"FileName" with a text: key names the file of the media folder (None: a text
        whose outcome is not known)."""
        plays = PLAYS.get(key)
        fails = key in FAILS
        self.ran = self.sound_ran = self.sound_sought = False
        self.shot_sure = plays is not None and self.paused_at_start and self.start == 0.0
        outcome = set()
        if not fails:
            outcome |= {STOPPED} if self.paused_at_start else {PLAYING}
        if plays is None:
            outcome.add(UNINITIALIZED)
        self.states = outcome
        self.clip = plays
        self.path = text[:259] if text is not None else None
        if not fails:
            if not self.paused_at_start:
                self.rate = 1.0 if plays else (1.0 if self.rate == 1.0 else None)
                self.ran = True
                if plays:
                    self.visible = True
                    self.sound_ran = self.has_sound()
                elif self.visible is not True:
                    self.visible = None
            if plays and self.paused_at_start:
                self.position = self.start if self.start == 0.0 else None
            else:
                self.position = None
            if self.has_sound() and self.start != 0.0:
                self.sound_sought = True
            self.start = 0.0 if plays else (0.0 if self.start == 0.0 else None)
        else:
            self.position = 0.0

    # Reading -------------------------------------------------------------------------

    def read(self, name, on_asset):
        """The texts a `get` may print, None when the model cannot tell; also the status."""
        row = TABLES.row(name, on_asset)
        plain = folded(name)
        if row is None or not row["reads"]:
            return None, ERR_UNKNOWN_PROPERTY
        texts = set()
        for state in self.states:
            got = self.read_in(plain, state in OPEN_STATES, state)
            if got is None:
                return None, 0
            texts |= got
        return texts, 0

    def read_in(self, plain, opened, state):
        clip = CLIPS.get(self.clip) if opened else None
        if opened and self.clip is None and plain in ("duration", "nativewidth", "nativeheight",
                                                      "framerate"):
            return None
        if plain == "wantevent":
            return None if self.want_event is None else {str(self.want_event)}
        if plain == "filename":
            if not opened:
                return {'""'}
            return None if self.path is None else {("path", self.path)}
        if plain == "state":
            return {text_form(state)}
        if plain == "movierate":
            if not opened:
                return {"0"}
            return None if self.rate is None else {float_form(self.rate)}
        if plain == "framerate":
            if not opened:
                return {"0"}
            return None if self.rate is None else {str(truncate(self.rate / clip[3]))}
        if plain in SEEKS:
            if not opened:
                return {"0"}
            return {"0"} if self.position == 0.0 else None
        if plain == "duration":
            if not opened:
                return {"0"}
            low, high = int((clip[0] - 0.2) * 60), int((clip[0] + 0.1) * 60)
            return {str(t) for t in range(low, high + 1)}
        if plain == "volume":
            if not opened:
                return {"-1"}
            return None if self.volume is None else {str(self.volume)}
        if plain == "visible":
            return None if self.visible is None else {"-1" if self.visible else "0"}
        if plain == "video":
            return {"-1" if opened else "0"}
        if plain == "nativewidth":
            return {str(clip[1]) if opened else "0"}
        if plain == "nativeheight":
            return {str(clip[2]) if opened else "0"}
        if plain == "pausedatstart":
            return {"-1" if self.paused_at_start else "0"}
        if plain == "loop":
            return {"-1" if self.loop else "0"}
        if plain == "controller":
            return {"0"}
        if plain == "directtostage":
            return {"-1"}
        return None

    # Setting -------------------------------------------------------------------------

    def write(self, name, value, on_asset, file_key=None):
        """Does what setting the property does; gives the status the `set` must read."""
        row = TABLES.row(name, on_asset)
        plain = folded(name)
        if row is None or row["takes"] == "nothing":
            return ERR_UNKNOWN_PROPERTY
        takes = row["takes"]
        if not {"text": value.kind == "text", "number": value.is_number()}.get(takes,
                                                                               value.is_int()):
            if plain == "filename" and PLAYING in self.states:
                # a playing clip is paused first, nothing more
                self.states = (self.states - {PLAYING}) | {PAUSED}
            return Tables.REFUSALS[takes]
        if plain == "filename":
            self.open(file_key, value.data if isinstance(value.data, str) else None)
            return 0
        if on_asset:
            flag = value.data != 0
            if plain == "wantevent":
                self.want_event = 1 if flag else 0
            elif plain == "loop":
                self.loop = flag
            elif plain == "pausedatstart":
                self.paused_at_start = flag
            return 0
        if takes == "host integer":
            if plain == "wantevent":
                self.want_event = value.data
            return 0
        if plain == "movierate":
            v = value.number()
            if v == 0.0:
                self.pause()
                self.rate = 0.0
                return 0
            if self.rate is None or v != self.rate:
                self.set_rate(v)
            if self.states != {PLAYING}:
                self.play()
            return 0
        n = value.data
        if plain == "framerate":
            if n == 0:
                self.pause()
            else:
                if n == -1:
                    if self.rate != 1.0:
                        self.set_rate(1.0)
                    self.play()
                else:
                    opened = self.open_known()
                    if opened is False:
                        # No frame time without a clip: the rate request stands still as a
                        # rate of 0 does.
                        self.rate = 0.0
                    else:
                        self.rate = None
                        self.play()
        elif plain in SEEKS:
            # Targets in the first three quarters of the clip land on a frame.
            seconds = {"movietime": n / 60.0, "currenttime": n / 1000.0}.get(plain)
            if plain == "currentframe":
                seconds = n * 0.04
            self.seek(far=not (0 <= seconds <= 0.75 * (CLIPS[self.clip][0] if self.clip
                                                      else 0.0)))
        elif plain == "movietimeload":
            self.start = n / 60.0 if n != 0 else 0.0
        elif plain == "volume":
            opened = self.open_known()
            if opened:
                self.volume = volume_level(n)
            elif opened is None:
                self.volume = None
        elif plain == "visible":
            self.visible = n != 0
        elif plain == "loop":
            self.loop = n != 0
        elif plain == "pausedatstart":
            self.paused_at_start = n != 0
        return 0


def read_tables(command, run):
    """Loads TABLES from what `command` (kxvideo_tables, through `run` where it needs Wine)
    prints."""
    TABLES.load(run(command))


if __name__ == "__main__":
    # player_model.py TABLES_JSON: checks the model against the Xtra's tables; status 1 where
    # they disagree.
    try:
        with open(sys.argv[1]) as tables:
            TABLES.load(tables.read())
    except ValueError as error:
        print(f"player_model: {error}", file=sys.stderr)
        sys.exit(1)
    print(f"player_model: {len(TABLES.asset_names)} asset and {len(TABLES.sprite_names)} "
          f"sprite properties, {len(TABLES.functions)} functions, {len(TABLES.events)} event "
          f"ranges: the model agrees")

#!/usr/bin/env python3
"""Random but well-formed kxhost scripts, run by the real kxhost.exe with the real Xtras.

Each script loads KXVideo.x32 and KXCOMM.x32, makes and releases assets, sprites and
scripting objects in any order, sets and reads properties with valid and invalid names in any
letter case and values of every kind, calls every sprite function with any argument count,
sends events of any code, opens the clips that play (one with sound) and missing, truncated,
random and directory file names, takes screen shots into any member, destroys the stage under
the players and makes allocations and media requests fail. The calls go mostly to players
whose clip is open: played, paused, sought, looping, captured, closed and released in any
order, two sprites on one asset. A model of each player (player_model.py) says what every
value read back and every result must be where it can tell; the script prints each such value
after a `#?` line that holds the expectation, and the run compares them. It ends by releasing
what it still holds, `expect counts` (everything handed out came back) and a last line: the
host must get there with exit status 0, without a pause in its output of --stall seconds,
with as many windows as it had before the first call, and every value as the model says.

  script_fuzz.py generate --seed S [--index I] [--calls N]      one script, on standard output
  script_fuzz.py table --seed S [--calls N] [--per-script M]    its calls by player state
  script_fuzz.py run --kxhost EXE --xtras DIR --media DIR --work DIR
                     [--seed S] [--calls N] [--per-script M] [--timeout SEC] [--stall SEC]
                     [--state DIR]
  script_fuzz.py replay --script FILE --kxhost EXE --xtras DIR --media DIR --work DIR

`run` and `replay` work inside a Wine session (tools/wine-session.sh); given --state they open
one. Script i of seed S is the same on every machine: `generate --seed S --index i --calls M`
writes it again, and `replay` runs it (or a script cut down from it) as `run` would, checks
included. `run` ends with the table of calls by kind and by the state of the player each
reached.

Under Wine's null sound device a graph with sound that was sought while it ran (or that ran to
its end, or looped) once never returned from its next Stop; the player now stops the graph
before it seeks. --sound-share below 1 lets only that share of the scripts do it, the others
keeping the clip with sound to what ends. Every hang fails the run, whatever clip it comes
after; it is run once more (does it come with the script or with the moment?), its message
says whether a clip with sound had been sought before it (the `#!` lines of the script mark
where), and every thread's stack is kept beside it (stacks.txt).
"""
import argparse
import json
import os
import random
import shutil
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
import wine_process  # noqa: E402
from player_model import *  # noqa: E402,F401,F403

END_LINE = "fuzz: end of script"

import subprocess  # noqa: E402

# The properties, functions and event codes are the Xtra's own (TABLES, read by load_tables
# from kxvideo_tables); what follows is the fuzzer's own: names it must refuse, and values.
# Near misses of the table's names, and names past the 31 characters the Xtra reads.
INVALID_PROPERTIES = ["File Name", "FileName ", "FileNam", "FileNamee", "Volume2", "Stat",
                      "x", "MovieTimeLoadMovieTimeLoadMovie", "MovieTimeLoadMovieTimeLoadMovieT",
                      "A" * 300, "Image", "BITMAP", "ScreenShot", "DispRect"]
INVALID_FUNCTIONS = ["DispRec", "Disp Rect", "ScreenShot2", "Screen", "FileName", "Play",
                     "D" * 40, "new"]
EXTREME_INTEGERS = [0, 1, -1, 2, 255, 256, -255, 2147483647, -2147483648, 2147483646,
                    -2147483647, 65535, 65536, 0x7FFF, -0x8000, 1000000, 60, 120, 1500]
SPECIAL_FLOATS = ["nan", "inf", "-inf", "0.0", "-0.0", "1.0", "2.0", "0.5", "-1.0", "1e308",
                  "-1e308", "2.2250738585072014e-308", "1e-300", "100.0", "1e10"]

# Files every script may name: made once in the work folder by `run` (see MakeMedia).
MEDIA_FILES = ["clip.mpg", "moving.avi", "av.mpg", "missing.mpg", "truncated.mpg", "header.mpg",
               "random.mpg", "empty.mpg", "folder.mpg", "noext", "clip.mpg.", "CLIP.MPG"]


TRANSPORT = ["open", "play", "pause", "rate", "seek", "capture", "close", "release", "poll"]
STATE_COLUMNS = [UNINITIALIZED, STOPPED, PAUSED, PLAYING, "Playing or Paused", "not known"]


class Generator:
    """One script. The objects alive are tracked so that every line names what exists, and each
    asset's player is modelled (player_model.py) so that the script spends its calls where
    faults live (a clip playing, paused after a seek, looping, captured, closed and released in
    any order, two sprites on one asset, the stage destroyed) and every value read back that
    the model can predict is checked."""

    def __init__(self, seed, index, calls, sound_share=1.0):
        self.rng = random.Random(f"kxhost-script-fuzz:{seed}:{index}")
        self.calls = calls
        self.lines = []
        self.made = 0
        self.calls_written = 0
        self.assets = []     # names the script holds
        self.sprites = []
        self.scripting = []
        self.player_of = {}  # asset or sprite name -> its asset's Player
        self.sprites_of = {}  # Player -> sprite names alive
        self.checks = 0
        self.call_log = []   # (script line index, call kind, state label) of every call
        # Under Wine's null sound device a graph with sound that was sought while it ran, or
        # ran to its end, once never returned from its next Stop; the player now stops the
        # graph before it seeks. A share below 1 keeps the other scripts from seeking,
        # looping or ending such a clip (for a player or platform that still hangs).
        self.sound_hazard = self.rng.random() < sound_share

    # Values --------------------------------------------------------------------------

    def integer(self):
        r = self.rng.random()
        if r < 0.45:
            n = self.rng.choice(EXTREME_INTEGERS)
        elif r < 0.8:
            n = self.rng.randint(-20, 700)
        else:
            n = self.rng.randint(-2147483648, 2147483647)
        return Val(str(n), "int", n)

    def floating(self):
        if self.rng.random() < 0.6:
            text = self.rng.choice(SPECIAL_FLOATS)
        else:
            text = repr(self.rng.uniform(-1e6, 1e6))
        return Val(text, "float", float(text))

    def raw_bytes(self, count):
        return "".join("\\x%02X" % self.rng.randrange(256) for _ in range(count))

    def text(self):
        r = self.rng.random()
        if r < 0.15:
            return Val('""', "text", "")
        if r < 0.25:
            return Val('"' + "x" * 10000 + '"', "text", "x" * 10000)
        if r < 0.35:
            return Val('"' + self.raw_bytes(self.rng.randint(1, 40)) + '"', "text", None)
        if r < 0.6:
            return self.file_name()
        word = "".join(self.rng.choice("abcXYZ019 _-.\\/:") for _ in range(self.rng.randint(1, 40)))
        return Val('"' + word.replace("\\", "\\\\") + '"', "text", None)

    def symbol(self):
        names = TABLES.asset_names + TABLES.functions + ["BITMAP", "Image", "winDIB", "void", "x"]
        return Val("#" + self.cased(self.rng.choice(names)), "symbol")

    def value(self):
        kind = self.rng.choice(["integer", "integer", "float", "text", "symbol", "void"])
        return {"integer": self.integer, "float": self.floating, "text": self.text,
                "symbol": self.symbol, "void": lambda: Val("void", "void")}[kind]()

    def file_name(self, playable=False):
        """A "FileName" value; its data is (key of the media folder or None, the text)."""
        if playable or self.rng.random() < 0.85:
            if playable or self.rng.random() < 0.7:
                key = self.rng.choices(["clip.mpg", "moving.avi", "av.mpg"], [4, 3, 2])[0]
            else:
                key = self.rng.choice(MEDIA_FILES)
            return Val('"$3/' + key + '"', "text", ("$3/" + key, key))
        written = self.rng.choice(['"$3"', '"$3/"', '"' + "$3/" + "d" * 300 + '.mpg"',
                                   '"C:\\\\no such folder\\\\clip.mpg"', '"clip.mpg"', '"*.mpg"',
                                   '"$3/clip.mpg\\x00tail"'])
        sure = written in ('"$3"', '"$3/"', '"C:\\\\no such folder\\\\clip.mpg"', '"*.mpg"') or \
            written.startswith('"$3/ddd')
        return Val(written, "text", (None, "missing.mpg" if sure else None))

    def cased(self, name):
        style = self.rng.random()
        if style < 0.4:
            return name
        if style < 0.55:
            return name.lower()
        if style < 0.7:
            return name.upper()
        return "".join(c.upper() if self.rng.random() < 0.5 else c.lower() for c in name)

    def written_name(self, name):
        written = self.rng.random()
        if " " in name or written < 0.2:
            return '"' + name + '"'
        if written < 0.4:
            return "#" + name
        return name

    def property_name(self, table):
        r = self.rng.random()
        if r < 0.12:
            name = self.rng.choice(INVALID_PROPERTIES)
        elif r < 0.2:
            name = "FileName"
        else:
            name = self.rng.choice(table)
        return self.cased(name)

    def property_value(self, name):
        plain = name.lower()
        r = self.rng.random()
        if plain == "filename" and r < 0.7:
            return self.file_name()
        if plain == "movierate" and r < 0.6:
            return self.floating()
        if r < 0.6:
            return self.integer()
        return self.value()

    # Lines, checks and the count of calls by state ------------------------------------

    def emit(self, line, call=True):
        self.lines.append(line)
        if call:
            self.calls_written += 1

    def call(self, line, kind="other", player=None):
        """A call, counted under its kind and the state of the player it reaches (for calls on
        no player, the most active player alive)."""
        if player is not None:
            label = player.label()
        else:
            players = [p for p in set(self.player_of.values()) if p.alive]
            order = [PLAYING, "Playing or Paused", PAUSED, STOPPED, "not known", UNINITIALIZED]
            labels = [p.label() for p in players]
            label = next((l for l in order if l in labels), "no player")
        self.call_log.append((len(self.lines), kind, label))
        self.emit(line)

    def check(self, texts, status=0, fold=False):
        """What the last result must be: one of `texts` (None: any value) with `status`;
        `fold`: letter case aside."""
        self.checks += 1
        expectation = {"id": self.checks, "status": status}
        if fold:
            expectation["fold"] = True
        if texts is not None:
            expectation["any"] = sorted(t if isinstance(t, str) else "path:" + t[1]
                                        for t in texts)
        self.emit("#? " + json.dumps(expectation), call=False)
        self.emit(f'print "chk {self.checks}"', call=False)
        self.emit("print", call=False)

    def new_name(self, prefix):
        self.made += 1
        return f"{prefix}{self.made}"

    def live_players(self):
        return [p for p in set(self.player_of.values()) if p.alive]

    def sound_running(self):
        return any(self.guarded(p) and p.sound_ran for p in self.live_players()
                   if self.sprites_of.get(p))

    def guarded(self, player):
        """A clip with sound open: not to be sought, set to loop, or polled to its end once
        it ran (a graph with sound sought while paused and then run hangs in Stop too)."""
        return not self.sound_hazard and player.has_sound()

    # Objects -------------------------------------------------------------------------

    def op_asset(self):
        name = self.new_name("a")
        self.call(f"try asset {name} KXVideo", "make")
        self.check(None, 0)
        self.assets.append(name)
        player = Player()
        self.player_of[name] = player
        self.sprites_of[player] = []

    def op_sprite(self):
        # Two sprites on one asset is the common case of a title: prefer assets with one.
        weights = [3 if len(self.sprites_of[self.player_of[a]]) == 1 else 1 for a in self.assets]
        asset = self.rng.choices(self.assets, weights)[0]
        name = self.new_name("s")
        player = self.player_of[asset]
        self.call(f"try sprite {name} {asset}", "make", player)
        self.check(None, 0)
        self.sprites.append(name)
        self.player_of[name] = player
        self.sprites_of[player].append(name)

    def op_scripting(self):
        name = self.new_name("k")
        self.call(f"try new {name} KXAPI", "make")
        self.scripting.append(name)

    def release(self, name):
        player = self.player_of.get(name)
        self.call(f"try release {name}", "release", player)
        for pool in (self.assets, self.sprites, self.scripting):
            if name in pool:
                pool.remove(name)
        if player is None:
            return
        del self.player_of[name]
        if name in self.sprites_of[player]:
            self.sprites_of[player].remove(name)
        if not any(p is player for p in self.player_of.values()):
            player.alive = False   # the asset and its last sprite are gone: the player with them

    def op_release(self):
        pool = self.rng.choice([p for p in (self.assets, self.sprites, self.scripting) if p])
        self.release(pool[self.rng.randrange(len(pool))])

    # Calls on a player -----------------------------------------------------------------

    def target(self):
        """An asset or sprite, mostly a sprite whose clip is open."""
        objects = self.assets + self.sprites
        weights = []
        for name in objects:
            player = self.player_of[name]
            w = 3.0 if name in self.sprites else 1.0
            if player.open_known() is not False:
                w *= 4
            weights.append(w)
        return self.rng.choices(objects, weights)[0]

    def set_line(self, target, name, value, kind):
        player = self.player_of[target]
        on_asset = target in self.assets
        plain = folded(name)
        if self.guarded(player) and (plain in SEEKS or (plain == "loop" and value.is_int()
                                                        and value.data != 0)):
            return self.get_line(target, name)
        file_key = None
        if plain == "filename" and value.kind == "text":
            if isinstance(value.data, tuple):
                text, file_key = value.data
            else:
                text = value.data
                # An empty text, or one cut to a name that no folder holds, opens nothing;
                # random words and bytes are left open.
                if text is not None and (text == "" or text.startswith("xxxx")):
                    file_key = "missing.mpg"
            if file_key == "av.mpg" and (player.loop or player.start != 0.0) and \
                    not self.sound_hazard:
                file_key, text = "clip.mpg", "$3/clip.mpg"
                value = Val('"$3/clip.mpg"', "text")
            value = Val(value.written, "text", text)
        written = self.written_name(name)
        self.call(f"try set {target} {written} {value.written}", kind, player)
        status = player.write(name, value, on_asset, file_key)
        self.check({str(signed(status))}, status)

    def get_line(self, target, name):
        player = self.player_of[target]
        texts, status = player.read(name, target in self.assets)
        self.call(f"try get {target} {self.written_name(name)}", "get", player)
        self.check(texts, status)

    def op_open(self, target):
        self.set_line(target, self.cased("FileName"), self.file_name(playable=True), "open")

    def op_play(self, target):
        player = self.player_of[target]
        if target in self.assets:
            return self.op_get(target)
        r = self.rng.random()
        if r < 0.6:
            self.set_line(target, self.cased("FrameRate"), Val("-1", "int", -1), "play")
        elif r < 0.85:
            self.set_line(target, self.cased("MovieRate"), Val("1.0", "float", 1.0), "play")
        else:
            n = self.rng.choice([25, 50, 12, 1, 100])
            self.set_line(target, self.cased("FrameRate"), Val(str(n), "int", n), "rate")
        if player.states == {PLAYING} and self.rng.random() < 0.5:
            self.get_line(target, "State")

    def op_pause(self, target):
        if target in self.assets:
            return self.op_get(target)
        if self.rng.random() < 0.5:
            self.set_line(target, self.cased("MovieRate"), Val("0.0", "float", 0.0), "pause")
        else:
            self.set_line(target, self.cased("FrameRate"), Val("0", "int", 0), "pause")

    def op_rate(self, target):
        if target in self.assets:
            return self.op_get(target)
        v = self.rng.choice(["2.0", "0.5", "1.5", "-1.0", "nan", "1e308", "0.25"])
        self.set_line(target, self.cased("MovieRate"), Val(v, "float", float(v)), "rate")
        self.get_line(target, "MovieRate")

    def op_seek(self, target):
        player = self.player_of[target]
        if target in self.assets or self.guarded(player):
            return self.op_get(target)
        name = self.rng.choice(["CurrentTime", "MovieTime", "CurrentFrame"])
        ends = {"CurrentTime": 4000, "MovieTime": 240, "CurrentFrame": 100}[name]
        r = self.rng.random()
        if r < 0.7:
            n = self.rng.randint(0, ends)
        elif r < 0.85:
            n = self.rng.randint(ends * 9 // 10, ends)   # near the end: the end comes soon
        else:
            n = self.rng.choice([-1, ends * 2, 2147483647, -2147483648])
        self.set_line(target, self.cased(name), Val(str(n), "int", n), "seek")
        if self.rng.random() < 0.4:
            self.get_line(target, "State")

    def op_capture(self, target):
        if target in self.assets:
            return self.op_get(target)
        player = self.player_of[target]
        r = self.rng.random()
        member = self.rng.randint(1, 12)
        refused = False
        if r < 0.55:
            width, height = self.rng.choice([(80, 60), (160, 120), (320, 240), (1, 1), (33, 17)])
            args = [str(member), str(width), str(height)]
        elif r < 0.9:
            args = [str(member)]
            width = height = None
        else:
            return self.op_function(target)
        if self.rng.random() < 0.1:
            self.emit("failmedia 1", call=False)
            refused = True
        self.call(f"try call {target} {self.cased('ScreenShot')} {' '.join(args)}", "capture",
                  player)
        opened = player.open_known()
        if width is None and player.window is not None:
            left, top, right, bottom = player.window
            width, height = right - left, bottom - top
        sized = width is not None and 1 <= width <= 2000 and 1 <= height <= 2000
        sure = opened and sized and player.shot_sure
        if opened is False or (opened and refused):
            self.check({"0"})
        elif sure:
            self.check({"1"})
        elif opened and sized:
            # Past the clip's last frame the capture finds none and gives 0.
            self.check({"0", "1"})
        else:
            self.check(None)
        player.pause()
        if refused:
            self.emit("failmedia 0", call=False)
        elif sure and self.rng.random() < 0.3:
            self.call(f"try member {member}", "other", player)
            # kxhost names the type with the symbol's first spelling in the script.
            self.check({text_form(f"BITMAP {width} {height} 24")}, fold=True)

    def op_close(self, target):
        if target in self.assets:
            return self.op_get(target)
        player = self.player_of[target]
        close = TABLES.codes(CLOSE_MEDIA)
        code = self.rng.choice([close[0]] + close)
        self.call(f"try event {target} {code}", "close", player)
        self.check({str(TABLES.event(code)[1])})
        player.close()
        if self.rng.random() < 0.4:
            self.get_line(target, self.rng.choice(["State", "Video", "FileName", "MovieRate"]))

    def op_poll(self, target):
        player = self.player_of[target]
        if target in self.assets or (self.guarded(player) and player.sound_ran):
            return self.op_get(target)
        guarded = any(self.guarded(p) and p.sound_ran for p in self.live_players()
                      if self.sprites_of.get(p))
        if guarded or self.rng.random() < 0.5:
            code = TABLES.codes(IDLE)[0]
            self.call(f"try event {target} {code}", "poll", player)
            self.check({str(TABLES.event(code)[1])})
            player.poll()
        else:
            self.call(f"try idle {self.rng.randint(20, 400)}", "poll", player)
            for p in self.live_players():
                if self.sprites_of.get(p):
                    p.poll()

    def op_loop(self, target):
        player = self.player_of[target]
        flag = self.rng.choice([0, 1, 1, 5, -1])
        if flag and player.has_sound() and not self.sound_hazard:
            flag = 0
        self.set_line(target, self.cased("Loop"), Val(str(flag), "int", flag), "other")

    def op_setting(self, target):
        player = self.player_of[target]
        on_asset = target in self.assets
        choices = ["PausedAtStart", "WantEvent"] + ([] if on_asset else
                                                    ["Volume", "Visible", "MovieTimeLoad",
                                                     "PointWnd"])
        name = self.rng.choice(choices)
        if name == "Volume":
            n = self.rng.choice([0, 1, 128, 254, 255, 256, -5, 300, 2147483647])
        elif name == "MovieTimeLoad":
            n = self.rng.choice([0, 0, 30, 120, 200])
        else:
            n = self.rng.choice([0, 1, 5, -1])
        self.set_line(target, self.cased(name), Val(str(n), "int", n), "other")
        if self.rng.random() < 0.5:
            self.get_line(target, name if name not in ("MovieTimeLoad", "PointWnd") else "State")

    def op_get(self, target=None):
        target = target or self.target()
        table = TABLES.asset_names if target in self.assets else TABLES.sprite_names
        self.get_line(target, self.property_name(table))

    def op_set(self, target=None):
        target = target or self.target()
        table = TABLES.asset_names if target in self.assets else TABLES.sprite_names
        name = self.property_name(table)
        self.set_line(target, name, self.property_value(name), "other")

    def op_function(self, target=None):
        sprite = target or self.rng.choice(self.sprites)
        player = self.player_of[sprite]
        name = self.rng.choice(INVALID_FUNCTIONS) if self.rng.random() < 0.1 else \
            self.rng.choice(TABLES.functions)
        name = self.cased(name)
        plain = folded(name)
        if plain == "screenshot":
            count = self.rng.choice([0, 1, 1, 1, 2, 3, 3, 4])
            args = [self.member()] + [self.capture_size() for _ in range(2)]
            args = (args + [self.value() for _ in range(4)])[:count]
        else:
            count = self.rng.choice([0, 1, 2, 3, 4, 4, 4, 5, 6])
            args = [self.integer() if self.rng.random() < 0.85 else self.value()
                    for _ in range(count)]
        written = ('"' + name + '"') if " " in name else name
        kind = "capture" if plain == "screenshot" else "other"
        self.call(f"try call {sprite} {written} {' '.join(a.written for a in args)}".rstrip(),
                  kind, player)
        if plain in ("disprect", "destrect", "srcerect"):
            done = len(args) == 4 and all(a.is_int() for a in args)
            self.check({"1" if done else "0"})
            if done and plain == "disprect":
                player.window = tuple(a.data for a in args)
        elif plain == "screenshot":
            opened = player.open_known()
            if opened is False or len(args) not in (1, 3) or \
                    (len(args) == 3 and not (args[1].is_int() and args[2].is_int())) or \
                    not args[0].is_int() or args[0].data < 1:
                self.check({"0"})
            else:
                self.check(None)
            player.pause()
        else:
            self.check({"0"})

    def member(self):
        r = self.rng.random()
        if r < 0.7:
            n = self.rng.randint(-2, 12)
            return Val(str(n), "int", n)
        if r < 0.8:
            n = self.rng.choice([2147483647, -2147483648, 100000])
            return Val(str(n), "int", n)
        return self.value()

    def capture_size(self):
        r = self.rng.random()
        if r < 0.6:
            n = self.rng.randint(0, 400)
        elif r < 0.9:
            n = self.rng.choice([-1, 0, 1, 2147483647, -2147483648, 65536, 46341, 100000, 1000])
        else:
            return self.value()
        return Val(str(n), "int", n)

    def rect(self):
        if self.rng.random() < 0.7:
            return [self.rng.randint(-50, 700) for _ in range(4)]
        return [self.rng.choice([self.integer().data, self.rng.randint(-5, 5)]) for _ in range(4)]

    def op_bounds(self, target=None):
        sprite = target if target in self.sprites else self.rng.choice(self.sprites)
        player = self.player_of[sprite]
        top, left, bottom, right = self.rect()
        self.call(f"try bounds {sprite} {top} {left} {bottom} {right}", "other", player)
        self.check({text_form(f"{top} {left} {bottom} {right}")})
        player.window = (left, top, right, bottom)

    def op_draw(self, target=None):
        sprite = target if target in self.sprites else self.rng.choice(self.sprites)
        player = self.player_of[sprite]
        kind = self.rng.choice(["", "1", "2", "3", "0", "4", "-1", "2147483647"])
        top, left, bottom, right = self.rect()
        self.call(f"try draw {sprite} {top} {left} {bottom} {right} {kind}".rstrip(), "other",
                  player)
        if (kind or "1") in ("1", "2", "3"):
            if player.visible:
                player.window = (left, top, right, bottom)
            elif player.visible is None and player.window != (left, top, right, bottom):
                player.window = None

    def op_event(self, target=None):
        sprite = target if target in self.sprites else self.rng.choice(self.sprites)
        player = self.player_of[sprite]
        r = self.rng.random()
        if r < 0.8:
            code = self.rng.randint(-2, 30)
        else:
            idle = TABLES.codes(IDLE)[0]
            code = self.rng.choice([idle, idle] + TABLES.codes(CLOSE_MEDIA) +
                                   [2147483647, -2147483648, 256, 1000])
        does = TABLES.event(code)[0]
        if does == IDLE and self.guarded(player) and player.sound_ran:
            # Not the end to notice of a clip with sound that ran: the next code that does
            # nothing to the player instead.
            code = next(c for c in range(code + 1, code + 1000)
                        if TABLES.event(c)[0] not in (IDLE, CLOSE_MEDIA))
            does = TABLES.event(code)[0]
        kind = {IDLE: "poll", CLOSE_MEDIA: "close"}.get(does, "other")
        self.call(f"try event {sprite} {code}", kind, player)
        self.check({str(TABLES.event(code)[1])})
        if does == CLOSE_MEDIA:
            player.close()
        elif does == IDLE:
            player.poll()

    def op_idle(self):
        if self.sound_running() and not self.sound_hazard:
            return self.op_wait()
        if self.rng.random() < 0.5:
            self.call(f"try idle {self.rng.randint(0, 80)}", "poll")
        else:
            self.call(f"try idle {self.rng.randint(0, 80)} {self.rng.randint(1, 1000)}", "poll")
        for p in self.live_players():
            if self.sprites_of.get(p):
                p.poll()

    def op_wait(self):
        self.emit(f"wait {self.rng.randint(0, 40)}", call=False)

    # Entries whose arguments the tables leave unread, with their own argument counts; a
    # pointer argument is always `out`, four zeroed words.
    ASSET_ENTRIES = [(5, 4), (6, 1), (7, 2), (8, "out"), (9, 1), (10, 1), (11, 1), (12, 0),
                     (13, 1), (14, 1), (15, 1), (16, 1), (17, 0), (18, 1), (19, 1), (21, 1),
                     (22, 0), (23, 2), (24, 0), (25, 2), (26, 2), (27, 2), (28, 2)]
    SPRITE_ENTRIES = [(6, 1), (8, "out"), (10, "two-out")]

    def op_entry(self, target=None):
        target = target or self.target()
        on_asset = target in self.assets
        entries = self.ASSET_ENTRIES if on_asset else self.SPRITE_ENTRIES
        slot, count = self.rng.choice(entries)
        if count == "out":
            args = ["out"]
        elif count == "two-out":
            args = [self.integer().written, self.integer().written, "out"]
        else:
            args = [self.integer().written for _ in range(count)]
        self.call(f"try entry {target} {slot} {' '.join(args)}".rstrip(), "other",
                  self.player_of[target])
        if on_asset:
            status = {5: ERR_ASSET_ENTRY_5, 25: ERR_ASSET_ENTRY_25, 26: ERR_ASSET_ENTRY_25,
                      27: ERR_ASSET_ENTRY_25, 28: ERR_ASSET_ENTRY_25}.get(slot, 0)
            texts = {text_form("-16 -16 16 16")} if slot == 8 else {str(signed(status))}
        else:
            status = 0
            texts = {6: {"0"}, 8: {text_form("226 2 0 1")}, 10: {text_form("1 0 0 0")}}[slot]
        self.check(texts, status)

    def op_application_name(self):
        target = self.rng.choice(self.scripting)
        r = self.rng.random()
        if r < 0.5:
            # Names of the fuzzer's own, so that no other program's mutex is touched.
            name = '"KXFUZZ_' + str(self.rng.randint(0, 5)) + '"'
            if self.rng.random() < 0.2:
                name = '"KXFUZZ_' + "n" * 10000 + '"'
            self.call(f"try call {target} SetApplicationName {name}")
        elif r < 0.75:
            value = self.rng.choice([self.integer(), self.floating(), self.symbol(),
                                     Val("void", "void")])
            self.call(f"try call {target} SetApplicationName {value.written}")
        else:
            selector = self.rng.choice([0, 0, 2, 3, -1, 2147483647])
            args = [self.value().written if self.rng.random() < 0.5 else '"KXFUZZ_9"'
                    for _ in range(self.rng.randint(0, 3))]
            self.call(f"try call {target} @{selector} {' '.join(args)}".rstrip())

    def op_refs(self):
        # A sprite's interface alone keeps it: the host holds no reference to count.
        self.call(f"try refs {self.rng.choice(self.assets + self.scripting)}")

    def op_member(self):
        self.call(f"try member {self.rng.randint(-1, 12)}")

    def op_canunload(self):
        self.call(f"try canunload {self.rng.choice(['KXVideo', 'KXCOMM'])}")

    def op_failing(self):
        """One line with the host's allocator or members refusing, then back to normal."""
        count = self.rng.choice([1, 1, 2, 3, 5])
        which = self.rng.choice(["failalloc", "failalloc", "failmedia"])
        choices = [self.op_set, self.op_get] if self.assets or self.sprites else []
        if self.sprites:
            choices += [self.op_function, self.op_function, self.op_event]
        if self.scripting:
            choices.append(self.op_application_name)
        if not choices:
            which = "failalloc"
        if which == "failmedia" and self.sprites:
            choices = [self.op_function]   # only a capture asks a member to take media
        self.emit(f"{which} {count}", call=False)
        if which == "failalloc" or not choices:
            choices.append(None)  # a creation, which the first refused allocation stops
        choice = self.rng.choice(choices)
        if choice is None:
            self.fail_creation()
        elif which == "failmedia" and self.sprites:
            self.refused_capture()
        else:
            choice()
        self.emit(f"{which} 0", call=False)

    def refused_capture(self):
        sprite = self.rng.choice(self.sprites)
        player = self.player_of[sprite]
        self.call(f"try call {sprite} ScreenShot {self.rng.randint(1, 12)}", "capture", player)
        self.check({"0"})
        player.pause()

    def fail_creation(self):
        # The interface object of a new instance is the allocator's: with it refused, no
        # object is made, and the script holds no such name.
        options = ["asset", "scripting"] + (["sprite"] if self.assets else [])
        kind = self.rng.choice(options)
        name = self.new_name("x")
        if kind == "asset":
            self.call(f"try asset {name} KXVideo", "make")
        elif kind == "sprite":
            asset = self.rng.choice(self.assets)
            self.call(f"try sprite {name} {asset}", "make", self.player_of[asset])
        else:
            self.call(f"try new {name} KXAPI", "make")
        self.emit("expect status 0x80040002", call=False)

    def op_stage(self):
        r = self.rng.random()
        if r < 0.15:
            self.emit("stage hide", call=False)
        elif r < 0.45:
            # The stage goes under the players; the next "FileName" asks for a new one.
            self.emit("stage destroy", call=False)
        else:
            self.emit(f"stage {self.rng.choice([640, 320, 1, 800])} "
                      f"{self.rng.choice([480, 240, 1, 600])}", call=False)

    def op_player(self):
        """A call on a player, chosen by the state it is in."""
        target = self.target()
        player = self.player_of[target]
        label = player.label()
        weights = {
            UNINITIALIZED: dict(open=12, play=1, pause=0.5, seek=0.5, capture=1, close=0.6,
                                release=0.4, poll=0.5, loop=1, setting=1.5, get=3, set=2,
                                function=1, bounds=0.5, event=0.5, entry=0.3),
            STOPPED: dict(open=0.8, play=6, pause=1, seek=3, capture=2.5, close=1, release=0.4,
                          poll=1, loop=1, setting=1.5, get=5, set=2, function=1, bounds=1,
                          event=1, entry=0.3, rate=0.5),
            PLAYING: dict(open=0.8, play=0.8, pause=2.5, seek=3, capture=3, close=1,
                          release=0.5, poll=2.5, loop=1, setting=2, get=6, set=2, function=1,
                          bounds=1, event=1, entry=0.3, rate=1),
            PAUSED: dict(open=0.8, play=3.5, pause=0.5, seek=3, capture=2.5, close=1,
                         release=0.5, poll=1.5, loop=1, setting=2, get=6, set=2, function=1,
                         bounds=1, event=1, entry=0.3, rate=0.7),
        }
        table = weights.get(label, weights[PLAYING])
        ops, w = zip(*table.items())
        op = self.rng.choices(ops, w)[0]
        if target in self.assets and op in ("play", "pause", "seek", "capture", "close", "poll",
                                            "function", "bounds", "event", "rate"):
            op = self.rng.choice(["get", "set", "open", "loop", "setting", "entry"])
        if op == "release":
            return self.release(target)
        getattr(self, "op_" + op)(target)

    def step(self):
        held = len(self.assets) + len(self.sprites) + len(self.scripting)
        choices = [(self.op_asset, 3 if len(self.assets) < 3 else 0.1)]
        if self.assets:
            choices.append((self.op_sprite, 3 if len(self.sprites) < 5 else 0.2))
        choices.append((self.op_scripting, 0.5 if len(self.scripting) < 2 else 0.05))
        if held:
            choices.append((self.op_release, 0.8))
        if self.assets or self.scripting:
            choices.append((self.op_refs, 0.2))
        if self.assets or self.sprites:
            choices += [(self.op_player, 40), (self.op_set, 4), (self.op_get, 3),
                        (self.op_entry, 0.7)]
        if self.sprites:
            choices += [(self.op_function, 2), (self.op_bounds, 1), (self.op_draw, 1),
                        (self.op_event, 1.5), (self.op_idle, 1)]
        if self.scripting:
            choices.append((self.op_application_name, 0.8))
        choices += [(self.op_member, 0.3), (self.op_canunload, 0.2), (self.op_failing, 1),
                    (self.op_wait, 0.3), (self.op_stage, 0.3)]
        ops, weights = zip(*choices)
        sought = {id(p) for p in self.live_players() if p.sound_sought}
        self.rng.choices(ops, weights)[0]()
        if any(p.sound_sought and id(p) not in sought for p in self.live_players()):
            self.emit("#! a clip with sound was sought or ran to its end", call=False)

    def script(self):
        self.emit("# kxhost script fuzz: $1 KXVideo.x32, $2 KXCOMM.x32, $3 media, $4 work",
                  call=False)
        self.emit("load $1", call=False)
        self.emit("load $2", call=False)
        self.emit("stage 640 480", call=False)
        self.emit("resources", call=False)
        while self.calls_written < self.calls:
            self.step()
        # Released in any order: a sprite keeps its asset alive after the script lets go.
        left = self.assets + self.sprites + self.scripting
        self.rng.shuffle(left)
        for name in left:
            self.emit(f"release {name}", call=False)
        self.emit("expect counts", call=False)
        self.emit("stage 640 480", call=False)   # a stage destroyed is made again to count
        self.emit("resources", call=False)
        self.emit(f'print "{END_LINE}"', call=False)
        return "\n".join(self.lines) + "\n"


def generate(seed, index, calls, sound_share=1.0):
    generator = Generator(seed, index, calls, sound_share)
    text = generator.script()
    return text, generator


def make_media(source, media):
    """The files the scripts name, in `media`: three clips that play (one with sound), and
    broken ones."""
    os.makedirs(media, exist_ok=True)
    clip = open(os.path.join(source, "clip.mpg"), "rb").read()
    for name in ("moving.avi", "av.mpg"):
        shutil.copyfile(os.path.join(source, name), os.path.join(media, name))
    rng = random.Random("kxhost-script-fuzz-media")
    files = {
        "clip.mpg": clip,
        "truncated.mpg": clip[: len(clip) * 3 // 10],
        "header.mpg": clip[:2048],
        "random.mpg": bytes(rng.getrandbits(8) for _ in range(65536)),
        "empty.mpg": b"",
        "noext": clip,
    }
    for name, data in files.items():
        with open(os.path.join(media, name), "wb") as out:
            out.write(data)
    os.makedirs(os.path.join(media, "folder.mpg"), exist_ok=True)
    missing = os.path.join(media, "missing.mpg")
    if os.path.exists(missing):
        os.remove(missing)


def prepare(options):
    work = os.path.abspath(options.work)
    media = os.path.join(work, "media")
    make_media(options.media, media)
    return work, media


class Stall:
    """Gives up on a host that prints nothing for `seconds` (it prints each line at once)."""

    def __init__(self, path, seconds):
        self.path, self.seconds = path, seconds
        self.size, self.since = -1, time.monotonic()
        self.stalled = False

    def __call__(self, pid):
        try:
            size = os.path.getsize(self.path)
        except OSError:
            size = 0
        if size != self.size:
            self.size, self.since = size, time.monotonic()
        stalled = time.monotonic() - self.since > self.seconds
        if stalled and not self.stalled:
            wine_process.dump_stacks(pid, os.path.join(os.path.dirname(self.path), "stacks.txt"))
        self.stalled = stalled
        return not self.stalled


def judge_values(text, output, media):
    """Every value the script printed against what its `#?` lines say it must be: a list of
    (script line, call, expected, got); and the number of checks the host got to."""
    expectations, calls, line_of = {}, {}, {}
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        if line.startswith("#? "):
            expected = json.loads(line[3:])
            expectations[expected["id"]] = expected
            line_of[expected["id"]] = number - 1
            calls[expected["id"]] = lines[number - 2]
    mismatches, reached = [], 0
    out = output.splitlines()
    for i, line in enumerate(out[:-1]):
        if not line.startswith("chk "):
            continue
        ident = int(line[4:])
        reached = max(reached, ident)
        got = out[i + 1]
        value, _, status = got.partition(" (status ")
        status = int(status.rstrip(")"), 16) if status else 0
        expected = expectations[ident]
        wanted = None
        if "any" in expected:
            wanted = {text_form(t[5:].replace("$3", media)) if t.startswith("path:") else t
                      for t in expected["any"]}
        if expected.get("fold") and wanted is not None:
            wanted = {t.lower() for t in wanted}
            value = value.lower()
        if status != expected["status"] or (wanted is not None and value not in wanted):
            shown = " or ".join(sorted(wanted)) if wanted is not None else "any value"
            if len(shown) > 120:
                shown = shown[:117] + "..."
            mismatches.append((line_of[ident], calls[ident],
                               f"{shown} (status 0x{expected['status']:08X})",
                               f"{value[:120]} (status 0x{status:08X})"))
    return mismatches, reached


def run_script(options, work, media, text, label):
    """Runs one script. Gives (verdict, mismatches, hang): verdict None when the host got to
    its end cleanly, else what went wrong; the values that differ from the model's; for a
    hang, the script line after the last value printed and whether a clip with sound had been
    sought or had run to its end before it (the platform's hang). The script and its output
    are kept in <work>/failures/<label> when anything was found."""
    path = os.path.join(work, "script.kxs")
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)
    out_path, err_path = os.path.join(work, "out.txt"), os.path.join(work, "err.txt")
    if os.path.exists(os.path.join(work, "stacks.txt")):
        os.remove(os.path.join(work, "stacks.txt"))  # an earlier script's hang
    stall = Stall(out_path, options.stall)
    status = wine_process.run_wine([options.kxhost, path,
                                    os.path.join(options.xtras, "KXVideo.x32"),
                                    os.path.join(options.xtras, "KXCOMM.x32"), media, work],
                                   out_path, err_path, options.timeout, stall)
    output = open(out_path, encoding="latin-1").read()
    mismatches, reached = judge_values(text, output, media)
    hang = None
    if status is None:
        verdict = f"no output for {options.stall:.0f} s" if stall.stalled else \
            f"no end within {options.timeout:.0f} s"
        lines = text.splitlines()
        marker = f'print "chk {reached}"'
        at = lines.index(marker) if reached else 0
        after = next((i for i in range(at + 2, len(lines)) if lines[i].strip() and
                      not lines[i].startswith(("#", "print"))), len(lines) - 1)
        sound = any(l.startswith("#! ") for l in lines[:after])
        hang = (after + 1, lines[after], sound)
        verdict += f" at line {after + 1}: {lines[after][:80]}"
        if sound:
            verdict += " (after a clip with sound was sought or ran to its end)"
    else:
        verdict = None if status == 0 else f"exit status {status}"
    if verdict is None and END_LINE not in output:
        verdict = "no last line"
    # Every window the Xtras made (renderer windows, point windows) is gone with its objects.
    windows = [line.split()[2] for line in output.splitlines() if line.startswith("resources ")]
    if verdict is None and (len(windows) != 2 or windows[0] != windows[1]):
        verdict = f"windows at the start and at the end: {' and '.join(windows)}"
    if verdict or mismatches:
        kept = os.path.join(work, "failures", label)
        os.makedirs(kept, exist_ok=True)
        for name in ("script.kxs", "out.txt", "err.txt", "stacks.txt"):
            if os.path.exists(os.path.join(work, name)):
                shutil.copyfile(os.path.join(work, name), os.path.join(kept, name))
        if verdict:
            print(f"script-fuzz: FAILED {label}: {verdict}; kept in {kept}", flush=True)
            errors = open(err_path, encoding="latin-1").read().splitlines()
            for line in [l for l in errors if ".kxs:" in l][:10]:
                print(f"  {line[:300]}", flush=True)
        for line, call, expected, got in mismatches[:20]:
            print(f"script-fuzz: VALUE {label} line {line}: {call[:100]}: expected {expected}, "
                  f"got {got}", flush=True)
    return verdict, mismatches, hang, reached


def state_table(stats):
    """The calls made by kind and by the state of the player each reached, as text."""
    columns = STATE_COLUMNS + ["no player"]
    kinds = TRANSPORT + ["get", "make", "other"]
    total = sum(stats.values())
    out = ["| Call | " + " | ".join(columns) + " | All |",
           "|---" * (len(columns) + 2) + "|"]
    for kind in kinds:
        row = [stats.get((kind, c), 0) for c in columns]
        out.append(f"| {kind} | " + " | ".join(f"{n}" for n in row) + f" | {sum(row)} |")
    sums = [sum(stats.get((k, c), 0) for k in kinds) for c in columns]
    out.append("| all | " + " | ".join(str(n) for n in sums) + f" | {total} |")
    out.append("| share | " + " | ".join(f"{100.0 * n / max(1, total):.1f}%" for n in sums)
               + " | 100% |")
    live = sum(stats.get((k, c), 0) for k in kinds
               for c in (PAUSED, PLAYING, "Playing or Paused"))
    missing = [f"{k} in {c}" for k in TRANSPORT for c in (UNINITIALIZED, STOPPED, PAUSED,
                                                          PLAYING) if not stats.get((k, c))]
    out.append(f"Calls while a clip was open and playing or paused: {live} of {total} "
               f"({100.0 * live / max(1, total):.1f}%)")
    out.append("Transport calls never made in a state: " + (", ".join(missing) or "none"))
    return "\n".join(out)


def count_made(generator, reached_line):
    """The generator's calls up to a script line (all of them when None)."""
    stats = {}
    for line, kind, label in generator.call_log:
        if reached_line is None or line < reached_line:
            stats[(kind, label)] = stats.get((kind, label), 0) + 1
    return stats


def load_tables(options, work=None):
    """TABLES from kxvideo_tables: --tables, or the one beside kxhost.exe; a Windows program
    runs under Wine (in the session run and replay enter)."""
    tool = options.tables or os.path.join(os.path.dirname(options.kxhost), "kxvideo_tables.exe")
    if not tool.lower().endswith(".exe"):
        TABLES.load(subprocess.run([tool], check=True, capture_output=True, text=True).stdout)
        return
    out, err = (os.path.join(work or ".", f"tables.{kind}") for kind in ("json", "err"))
    if wine_process.run_wine([tool], out, err, 120) != 0:
        raise SystemExit(f"script-fuzz: {tool} gave no tables (see {err})")
    with open(out) as tables:
        TABLES.load(tables.read())


def run(options):
    wine_process.enter_session(options.state)
    work, media = prepare(options)
    load_tables(options, work)
    shutil.rmtree(os.path.join(work, "failures"), ignore_errors=True)
    scripts = max(1, (options.calls + options.per_script - 1) // options.per_script)
    started = time.monotonic()
    total_calls = 0
    failed, value_findings, hangs = [], [], 0
    checks = 0
    stats = {}
    slowest = 0.0
    for index in range(scripts):
        per_script = min(options.per_script, options.calls - index * options.per_script)
        text, generator = generate(options.seed, index, per_script, options.sound_share)
        begun = time.monotonic()
        label = f"seed{options.seed}_script{index}"
        verdict, mismatches, hang, reached = run_script(options, work, media, text, label)
        made = count_made(generator, hang[0] if hang else None)
        for key, n in made.items():
            stats[key] = stats.get(key, 0) + n
        total_calls += sum(made.values())
        checks += reached
        value_findings += [(label,) + m for m in mismatches]
        if hang:
            # Run it once more: says whether the hang comes with the script or with the moment.
            # Every hang fails the run: the player no longer leaves a graph with sound that
            # Wine cannot stop, so none is the platform's to excuse.
            hangs += 1
            again, _, _, _ = run_script(options, work, media, text, label + "_again")
            verdict += "; again on a second run" if again else "; a second run got to the end"
        if verdict:
            failed.append((label, verdict))
        slowest = max(slowest, time.monotonic() - begun)
        if options.progress and (index + 1) % options.progress == 0:
            print(f"script-fuzz: {index + 1} scripts, {total_calls} calls, {len(failed)} failed, "
                  f"{len(value_findings)} values differ, {hangs} hangs, "
                  f"{time.monotonic() - started:.0f} s", flush=True)
    elapsed = time.monotonic() - started
    print(state_table(stats))
    print(f"script-fuzz: seed {options.seed}: {scripts} scripts, {total_calls} calls made, "
          f"{checks} values checked; {len(failed)} failed (crash, hang, leak or failed line), "
          f"{len(value_findings)} values differ from the model, {hangs} of the failed hung; "
          f"{elapsed:.1f} s, slowest script {slowest:.1f} s")
    for label, verdict in failed:
        print(f"script-fuzz: failed {label}: {verdict}")
    return 1 if failed or value_findings else 0


def stats_only(options):
    """The per-state table of a seed's scripts as written, without running them."""
    stats, total = {}, 0
    scripts = max(1, (options.calls + options.per_script - 1) // options.per_script)
    hazards = 0
    for index in range(scripts):
        per_script = min(options.per_script, options.calls - index * options.per_script)
        _, generator = generate(options.seed, index, per_script)
        hazards += generator.sound_hazard
        for key, n in count_made(generator, None).items():
            stats[key] = stats.get(key, 0) + n
    print(state_table(stats))
    print(f"{scripts} scripts, {hazards} of them free to seek a clip with sound")
    return 0


def replay(options):
    wine_process.enter_session(options.state)
    work, media = prepare(options)
    load_tables(options, work)
    text = open(options.script, encoding="latin-1").read()
    verdict, mismatches, _, _ = run_script(options, work, media, text,
                                           os.path.basename(options.script))
    print(f"script-fuzz: {options.script}: {verdict or 'the host got to the end'}"
          f"{f'; {len(mismatches)} values differ from the model' if mismatches else ''}")
    return 1 if verdict or mismatches else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    gen = sub.add_parser("generate")
    gen.add_argument("--seed", type=int, default=1)
    gen.add_argument("--index", type=int, default=0)
    gen.add_argument("--calls", type=int, default=400)
    table = sub.add_parser("table")
    fuzz = sub.add_parser("run")
    again = sub.add_parser("replay")
    again.add_argument("--script", required=True)
    for command in (fuzz, again):
        command.add_argument("--kxhost", required=True)
        command.add_argument("--xtras", required=True, help="folder of KXVideo.x32 and KXCOMM.x32")
        command.add_argument("--media", required=True,
                             help="folder of clip.mpg, moving.avi and av.mpg")
        command.add_argument("--work", required=True)
        command.add_argument("--timeout", type=float, default=300)
        command.add_argument("--stall", type=float, default=30,
                             help="seconds without output after which a script counts as hung")
        command.add_argument("--state", help="Wine state folder: run in a session of its own")
    for command in (fuzz, table):
        command.add_argument("--seed", type=int, default=1)
        command.add_argument("--calls", type=int, default=3000)
        command.add_argument("--per-script", type=int, default=400)
    fuzz.add_argument("--progress", type=int, default=0, help="a line every N scripts")
    fuzz.add_argument("--sound-share", type=float, default=1.0,
                      help="share of the scripts free to seek the clip with sound, loop it and "
                           "play it to its end")
    for command in (gen, table, fuzz, again):
        command.add_argument("--tables", help="kxvideo_tables, the Xtra's own tables (default: "
                             "kxvideo_tables.exe beside --kxhost, under Wine)")
    options = parser.parse_args()
    if options.command in ("generate", "table"):
        if not options.tables:
            parser.error("--tables is needed without --kxhost")
        load_tables(options)
    if options.command == "generate":
        sys.stdout.write(generate(options.seed, options.index, options.calls)[0])
        return 0
    if options.command == "table":
        return stats_only(options)
    return run(options) if options.command == "run" else replay(options)


if __name__ == "__main__":
    sys.exit(main())

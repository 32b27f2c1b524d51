#!/usr/bin/env python3
"""Random but well-formed kxhost scripts, run by the real kxhost.exe with the real Xtras.

Each script loads KXVideo.x32 and KXCOMM.x32, makes and releases assets, sprites and
scripting objects in any order, sets and reads properties with valid and invalid names in any
letter case and values of every kind, calls every sprite function with any argument count,
sends events of any code, opens missing, truncated, random and directory file names, takes
screen shots into any member and makes allocations and media requests fail. It ends by
releasing what it still holds, `expect counts` (everything handed out came back) and a last
line: the host must get there with exit status 0, within its time, with as many windows as it
had before the first call.

  script_fuzz.py generate --seed S [--index I] [--calls N]      one script, on standard output
  script_fuzz.py run --kxhost EXE --xtras DIR --media DIR --work DIR
                     [--seed S] [--calls N] [--per-script M] [--timeout SEC] [--state DIR]

  script_fuzz.py replay --script FILE --kxhost EXE --xtras DIR --media DIR --work DIR

`run` and `replay` work inside a Wine session (tools/wine-session.sh); given --state they open
one. Script i of seed S is the same on every machine: `generate --seed S --index i --calls M`
writes it again, and `replay` runs it (or a script cut down from it) as `run` would.
"""
import argparse
import os
import random
import shutil
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
import wine_process  # noqa: E402

END_LINE = "fuzz: end of script"

ASSET_PROPERTIES = ["WantEvent", "FileName", "FrameRate", "Duration", "Video", "NativeWidth",
                    "NativeHeight", "PausedAtStart", "Loop", "Controller", "DirectToStage"]
SPRITE_PROPERTIES = ["FileName", "State", "MovieRate", "FrameRate", "MovieTime",
                     "MovieTimeLoad", "CurrentFrame", "CurrentTime", "Duration", "Volume",
                     "Visible", "PointWnd", "Video", "NativeWidth", "NativeHeight",
                     "PausedAtStart", "Loop", "Controller", "DirectToStage", "WantEvent"]
# Near misses of the table's names, and names past the 31 characters the Xtra reads.
INVALID_PROPERTIES = ["File Name", "FileName ", "FileNam", "FileNamee", "Volume2", "Stat",
                      "x", "MovieTimeLoadMovieTimeLoadMovie", "MovieTimeLoadMovieTimeLoadMovieT",
                      "A" * 300, "Image", "BITMAP", "ScreenShot", "DispRect"]
FUNCTIONS = ["DispRect", "DestRect", "SrceRect", "ScreenShot"]
INVALID_FUNCTIONS = ["DispRec", "Disp Rect", "ScreenShot2", "Screen", "FileName", "Play",
                     "D" * 40, "new"]
EXTREME_INTEGERS = [0, 1, -1, 2, 255, 256, -255, 2147483647, -2147483648, 2147483646,
                    -2147483647, 65535, 65536, 0x7FFF, -0x8000, 1000000, 60, 120, 1500]
SPECIAL_FLOATS = ["nan", "inf", "-inf", "0.0", "-0.0", "1.0", "2.0", "0.5", "-1.0", "1e308",
                  "-1e308", "2.2250738585072014e-308", "1e-300", "100.0", "1e10"]

# Files every script may name: made once in the work folder by `run` (see MakeMedia).
MEDIA_FILES = ["clip.mpg", "moving.avi", "missing.mpg", "truncated.mpg", "header.mpg",
               "random.mpg", "empty.mpg", "folder.mpg", "noext", "clip.mpg.", "CLIP.MPG"]


class Generator:
    """One script: the objects alive are tracked so that every line names what exists."""

    def __init__(self, seed, index, calls):
        self.rng = random.Random(f"kxhost-script-fuzz:{seed}:{index}")
        self.calls = calls
        self.lines = []
        self.made = 0
        self.calls_written = 0
        self.assets = []     # names the script holds
        self.sprites = []
        self.scripting = []

    # Values --------------------------------------------------------------------------

    def integer(self):
        r = self.rng.random()
        if r < 0.45:
            return str(self.rng.choice(EXTREME_INTEGERS))
        if r < 0.8:
            return str(self.rng.randint(-20, 700))
        return str(self.rng.randint(-2147483648, 2147483647))

    def floating(self):
        if self.rng.random() < 0.6:
            return self.rng.choice(SPECIAL_FLOATS)
        return repr(self.rng.uniform(-1e6, 1e6))

    def raw_bytes(self, count):
        return "".join("\\x%02X" % self.rng.randrange(256) for _ in range(count))

    def text(self):
        r = self.rng.random()
        if r < 0.15:
            return '""'
        if r < 0.25:
            return '"' + "x" * 10000 + '"'
        if r < 0.35:
            return '"' + self.raw_bytes(self.rng.randint(1, 40)) + '"'
        if r < 0.6:
            return self.file_name()
        word = "".join(self.rng.choice("abcXYZ019 _-.\\/:") for _ in range(self.rng.randint(1, 40)))
        return '"' + word.replace("\\", "\\\\") + '"'

    def symbol(self):
        names = ASSET_PROPERTIES + FUNCTIONS + ["BITMAP", "Image", "winDIB", "void", "x"]
        return "#" + self.cased(self.rng.choice(names))

    def value(self):
        kind = self.rng.choice(["integer", "integer", "float", "text", "symbol", "void"])
        return {"integer": self.integer, "float": self.floating, "text": self.text,
                "symbol": self.symbol, "void": lambda: "void"}[kind]()

    def file_name(self):
        r = self.rng.random()
        if r < 0.85:
            return '"$3/' + self.rng.choice(MEDIA_FILES) + '"'
        return self.rng.choice(['"$3"', '"$3/"', '"' + "$3/" + "d" * 300 + '.mpg"',
                                '"C:\\\\no such folder\\\\clip.mpg"', '"clip.mpg"', '"*.mpg"',
                                '"$3/clip.mpg\\x00tail"'])

    def cased(self, name):
        style = self.rng.random()
        if style < 0.4:
            return name
        if style < 0.55:
            return name.lower()
        if style < 0.7:
            return name.upper()
        return "".join(c.upper() if self.rng.random() < 0.5 else c.lower() for c in name)

    def property_name(self, table):
        r = self.rng.random()
        if r < 0.12:
            name = self.rng.choice(INVALID_PROPERTIES)
        elif r < 0.25:
            name = "FileName"  # most of what follows needs a medium open
        else:
            name = self.rng.choice(table)
        name = self.cased(name)
        written = self.rng.random()
        if " " in name or written < 0.2:
            return '"' + name + '"'
        if written < 0.4:
            return "#" + name
        return name

    def property_value(self, name):
        plain = name.strip('"#').lower()
        r = self.rng.random()
        if plain == "filename" and r < 0.7:
            return self.file_name()
        if plain == "movierate" and r < 0.6:
            return self.floating()
        if r < 0.6:
            return self.integer()
        return self.value()

    # Lines ---------------------------------------------------------------------------

    def emit(self, line, call=True):
        self.lines.append(line)
        if call:
            self.calls_written += 1

    def new_name(self, prefix):
        self.made += 1
        return f"{prefix}{self.made}"

    def video_object(self):
        return self.rng.choice(self.assets + self.sprites)

    def op_asset(self):
        name = self.new_name("a")
        self.emit(f"try asset {name} KXVideo")
        self.assets.append(name)

    def op_sprite(self):
        name = self.new_name("s")
        self.emit(f"try sprite {name} {self.rng.choice(self.assets)}")
        self.sprites.append(name)

    def op_scripting(self):
        name = self.new_name("k")
        self.emit(f"try new {name} KXAPI")
        self.scripting.append(name)

    def op_release(self):
        pool = self.rng.choice([p for p in (self.assets, self.sprites, self.scripting) if p])
        name = pool.pop(self.rng.randrange(len(pool)))
        self.emit(f"try release {name}")

    def op_set(self):
        target = self.video_object()
        table = ASSET_PROPERTIES if target in self.assets else SPRITE_PROPERTIES
        name = self.property_name(table)
        self.emit(f"try set {target} {name} {self.property_value(name)}")

    def op_get(self):
        target = self.video_object()
        table = ASSET_PROPERTIES if target in self.assets else SPRITE_PROPERTIES
        self.emit(f"try get {target} {self.property_name(table)}")

    def op_function(self):
        sprite = self.rng.choice(self.sprites)
        name = self.rng.choice(INVALID_FUNCTIONS) if self.rng.random() < 0.1 else \
            self.rng.choice(FUNCTIONS)
        name = self.cased(name)
        if name.lower() == "screenshot":
            count = self.rng.choice([0, 1, 1, 1, 2, 3, 3, 4])
            args = [self.member()] + [self.capture_size() for _ in range(2)]
            args = (args + [self.value() for _ in range(4)])[:count]
        else:
            count = self.rng.choice([0, 1, 2, 3, 4, 4, 4, 5, 6])
            args = [self.integer() if self.rng.random() < 0.85 else self.value()
                    for _ in range(count)]
        written = ('"' + name + '"') if " " in name else name
        self.emit(f"try call {sprite} {written} {' '.join(args)}".rstrip())

    def member(self):
        r = self.rng.random()
        if r < 0.7:
            return str(self.rng.randint(-2, 12))
        if r < 0.8:
            return self.rng.choice(["2147483647", "-2147483648", "100000"])
        return self.value()

    def capture_size(self):
        r = self.rng.random()
        if r < 0.6:
            return str(self.rng.randint(0, 400))
        if r < 0.9:
            return self.rng.choice(["-1", "0", "1", "2147483647", "-2147483648", "65536",
                                    "46341", "100000", "1000"])
        return self.value()

    def rect(self):
        if self.rng.random() < 0.7:
            return " ".join(str(self.rng.randint(-50, 700)) for _ in range(4))
        return " ".join(self.rng.choice([self.integer(), str(self.rng.randint(-5, 5))])
                        for _ in range(4))

    def op_bounds(self):
        self.emit(f"try bounds {self.rng.choice(self.sprites)} {self.rect()}")

    def op_draw(self):
        kind = self.rng.choice(["", "1", "2", "3", "0", "4", "-1", "2147483647"])
        self.emit(f"try draw {self.rng.choice(self.sprites)} {self.rect()} {kind}".rstrip())

    def op_event(self):
        r = self.rng.random()
        if r < 0.8:
            code = self.rng.randint(-2, 30)
        else:
            code = self.rng.choice([13, 13, 15, 17, 2147483647, -2147483648, 256, 1000])
        self.emit(f"try event {self.rng.choice(self.sprites)} {code}")

    def op_idle(self):
        if self.rng.random() < 0.5:
            self.emit(f"try idle {self.rng.randint(0, 80)}")
        else:
            self.emit(f"try idle {self.rng.randint(0, 80)} {self.rng.randint(1, 1000)}")

    def op_wait(self):
        self.emit(f"wait {self.rng.randint(0, 40)}", call=False)

    # Entries whose arguments the tables leave unread, with their own argument counts; a
    # pointer argument is always `out`, four zeroed words.
    ASSET_ENTRIES = [(5, 4), (6, 1), (7, 2), (8, "out"), (9, 1), (10, 1), (11, 1), (12, 0),
                     (13, 1), (14, 1), (15, 1), (16, 1), (17, 0), (18, 1), (19, 1), (21, 1),
                     (22, 0), (23, 2), (24, 0), (25, 2), (26, 2), (27, 2), (28, 2)]
    SPRITE_ENTRIES = [(6, 1), (8, "out"), (10, "two-out")]

    def op_entry(self):
        target = self.video_object()
        entries = self.ASSET_ENTRIES if target in self.assets else self.SPRITE_ENTRIES
        slot, count = self.rng.choice(entries)
        if count == "out":
            args = ["out"]
        elif count == "two-out":
            args = [self.integer(), self.integer(), "out"]
        else:
            args = [self.integer() for _ in range(count)]
        self.emit(f"try entry {target} {slot} {' '.join(args)}".rstrip())

    def op_application_name(self):
        target = self.rng.choice(self.scripting)
        r = self.rng.random()
        if r < 0.5:
            # Names of the fuzzer's own, so that no other program's mutex is touched.
            name = '"KXFUZZ_' + str(self.rng.randint(0, 5)) + '"'
            if self.rng.random() < 0.2:
                name = '"KXFUZZ_' + "n" * 10000 + '"'
            self.emit(f"try call {target} SetApplicationName {name}")
        elif r < 0.75:
            value = self.rng.choice([self.integer(), self.floating(), self.symbol(), "void"])
            self.emit(f"try call {target} SetApplicationName {value}")
        else:
            selector = self.rng.choice([0, 0, 2, 3, -1, 2147483647])
            args = [self.value() if self.rng.random() < 0.5 else '"KXFUZZ_9"'
                    for _ in range(self.rng.randint(0, 3))]
            self.emit(f"try call {target} @{selector} {' '.join(args)}".rstrip())

    def op_refs(self):
        # A sprite's interface alone keeps it: the host holds no reference to count.
        self.emit(f"try refs {self.rng.choice(self.assets + self.scripting)}")

    def op_member(self):
        self.emit(f"try member {self.rng.randint(-1, 12)}")

    def op_canunload(self):
        self.emit(f"try canunload {self.rng.choice(['KXVideo', 'KXCOMM'])}")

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
        self.emit(f"{which} {count}", call=False)
        if which == "failalloc" or not choices:
            choices.append(None)  # a creation, which the first refused allocation stops
        choice = self.rng.choice(choices)
        if choice is None:
            self.fail_creation()
        else:
            choice()
        self.emit(f"{which} 0", call=False)

    def fail_creation(self):
        # The interface object of a new instance is the allocator's: with it refused, no
        # object is made, and the script holds no such name.
        options = ["asset", "scripting"] + (["sprite"] if self.assets else [])
        kind = self.rng.choice(options)
        name = self.new_name("x")
        if kind == "asset":
            self.emit(f"try asset {name} KXVideo")
        elif kind == "sprite":
            self.emit(f"try sprite {name} {self.rng.choice(self.assets)}")
        else:
            self.emit(f"try new {name} KXAPI")
        self.emit("expect status 0x80040002", call=False)

    def op_stage(self):
        if self.rng.random() < 0.2:
            self.emit("stage hide", call=False)
        else:
            self.emit(f"stage {self.rng.choice([640, 320, 1, 800])} "
                      f"{self.rng.choice([480, 240, 1, 600])}", call=False)

    def step(self):
        held = len(self.assets) + len(self.sprites) + len(self.scripting)
        choices = [(self.op_asset, 3 if len(self.assets) < 4 else 0.3)]
        if self.assets:
            choices.append((self.op_sprite, 3 if len(self.sprites) < 6 else 0.3))
        choices.append((self.op_scripting, 1 if len(self.scripting) < 2 else 0.1))
        if held:
            choices.append((self.op_release, 1.5))
        if self.assets or self.scripting:
            choices.append((self.op_refs, 0.3))
        if self.assets or self.sprites:
            choices += [(self.op_set, 12), (self.op_get, 8), (self.op_entry, 1.5)]
        if self.sprites:
            choices += [(self.op_function, 6), (self.op_bounds, 2), (self.op_draw, 2),
                        (self.op_event, 4), (self.op_idle, 1)]
        if self.scripting:
            choices.append((self.op_application_name, 1.5))
        choices += [(self.op_member, 0.5), (self.op_canunload, 0.3), (self.op_failing, 1.5),
                    (self.op_wait, 0.3), (self.op_stage, 0.2)]
        ops, weights = zip(*choices)
        self.rng.choices(ops, weights)[0]()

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
        self.emit("resources", call=False)
        self.emit(f'print "{END_LINE}"', call=False)
        return "\n".join(self.lines) + "\n"


def generate(seed, index, calls):
    generator = Generator(seed, index, calls)
    text = generator.script()
    return text, generator.calls_written


def make_media(source, media):
    """The files the scripts name, in `media`: two clips that play, and broken ones."""
    os.makedirs(media, exist_ok=True)
    clip = open(os.path.join(source, "clip.mpg"), "rb").read()
    shutil.copyfile(os.path.join(source, "moving.avi"), os.path.join(media, "moving.avi"))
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


def run_script(options, work, media, text, label):
    """Runs one script; None when the host got to its end cleanly, else what went wrong (the
    script and its output are then kept in <work>/failures/<label>)."""
    path = os.path.join(work, "script.kxs")
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)
    out_path, err_path = os.path.join(work, "out.txt"), os.path.join(work, "err.txt")
    status = wine_process.run_wine([options.kxhost, path,
                                    os.path.join(options.xtras, "KXVideo.x32"),
                                    os.path.join(options.xtras, "KXCOMM.x32"), media, work],
                                   out_path, err_path, options.timeout)
    verdict = None if status == 0 else (f"exit status {status}" if status is not None
                                        else f"no end within {options.timeout} s")
    output = open(out_path, encoding="latin-1").read()
    if verdict is None and END_LINE not in output:
        verdict = "no last line"
    # Every window the Xtras made (renderer windows, point windows) is gone with its objects.
    windows = [line.split()[2] for line in output.splitlines() if line.startswith("resources ")]
    if verdict is None and (len(windows) != 2 or windows[0] != windows[1]):
        verdict = f"windows at the start and at the end: {' and '.join(windows)}"
    if verdict:
        kept = os.path.join(work, "failures", label)
        os.makedirs(kept, exist_ok=True)
        for name in ("script.kxs", "out.txt", "err.txt"):
            shutil.copyfile(os.path.join(work, name), os.path.join(kept, name))
        errors = open(err_path, encoding="latin-1").read().splitlines()
        print(f"script-fuzz: FAILED {label}: {verdict}; kept in {kept}", flush=True)
        for line in [l for l in errors if ".kxs:" in l][:10]:
            print(f"  {line[:300]}", flush=True)
    return verdict


def run(options):
    wine_process.enter_session(options.state)
    work, media = prepare(options)
    shutil.rmtree(os.path.join(work, "failures"), ignore_errors=True)
    scripts = max(1, (options.calls + options.per_script - 1) // options.per_script)
    started = time.monotonic()
    total_calls = 0
    failed = []
    slowest = 0.0
    for index in range(scripts):
        per_script = min(options.per_script, options.calls - index * options.per_script)
        text, calls = generate(options.seed, index, per_script)
        begun = time.monotonic()
        if run_script(options, work, media, text, f"seed{options.seed}_script{index}"):
            failed.append(index)
        slowest = max(slowest, time.monotonic() - begun)
        total_calls += calls
        if options.progress and (index + 1) % options.progress == 0:
            print(f"script-fuzz: {index + 1} scripts, {total_calls} calls, "
                  f"{len(failed)} failed, {time.monotonic() - started:.0f} s", flush=True)
    elapsed = time.monotonic() - started
    print(f"script-fuzz: seed {options.seed}: {scripts} scripts, {total_calls} calls, "
          f"{len(failed)} failed (crash, hang, leak or failed line), {elapsed:.1f} s, "
          f"slowest script {slowest:.1f} s")
    return 1 if failed else 0


def replay(options):
    wine_process.enter_session(options.state)
    work, media = prepare(options)
    text = open(options.script, encoding="latin-1").read()
    verdict = run_script(options, work, media, text, os.path.basename(options.script))
    print(f"script-fuzz: {options.script}: {verdict or 'the host got to the end'}")
    return 1 if verdict else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    gen = sub.add_parser("generate")
    gen.add_argument("--seed", type=int, default=1)
    gen.add_argument("--index", type=int, default=0)
    gen.add_argument("--calls", type=int, default=400)
    fuzz = sub.add_parser("run")
    again = sub.add_parser("replay")
    again.add_argument("--script", required=True)
    for command in (fuzz, again):
        command.add_argument("--kxhost", required=True)
        command.add_argument("--xtras", required=True, help="folder of KXVideo.x32 and KXCOMM.x32")
        command.add_argument("--media", required=True, help="folder of clip.mpg and moving.avi")
        command.add_argument("--work", required=True)
        command.add_argument("--timeout", type=float, default=120)
        command.add_argument("--state", help="Wine state folder: run in a session of its own")
    fuzz.add_argument("--seed", type=int, default=1)
    fuzz.add_argument("--calls", type=int, default=3000)
    fuzz.add_argument("--per-script", type=int, default=400)
    fuzz.add_argument("--progress", type=int, default=0, help="a line every N scripts")
    options = parser.parse_args()
    if options.command == "generate":
        sys.stdout.write(generate(options.seed, options.index, options.calls)[0])
        return 0
    return run(options) if options.command == "run" else replay(options)


if __name__ == "__main__":
    sys.exit(main())

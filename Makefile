# The two commands of a fresh machine: `make run` (the demonstration) and `make test`.
# Everything else the project needs is installed or made by these targets.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
WIN32_DIR := build/win32
NATIVE_DIR := build/native
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
SESSION := tools/wine-session.sh

.PHONY: all bootstrap win32 native test test-native test-win32 run disc disc-run check-disc check-disc-run check-disc-tool cd-drive-tool win32-quiet preview bench fuzz script-fuzz soak clean

all: win32

bootstrap:
	@tools/bootstrap.sh

$(WIN32_DIR)/build.ninja: | bootstrap
	cmake --preset win32 >/dev/null

$(NATIVE_DIR)/build.ninja: | bootstrap
	cmake --preset native >/dev/null

$(FUZZ_DIR)/build.ninja: | bootstrap
	cmake --preset fuzz >/dev/null

win32: bootstrap $(WIN32_DIR)/build.ninja
	cmake --build $(WIN32_DIR) -j $(JOBS)

native: bootstrap $(NATIVE_DIR)/build.ninja
	cmake --build $(NATIVE_DIR) -j $(JOBS)

test: test-native test-win32

test-native: native
	ctest --preset native -j $(JOBS)

test-win32: win32
	$(SESSION) $(WIN32_DIR)/wine -- ctest --preset win32 -j $(JOBS)

# make disc [DIR=folder] [ISO=file] [VOLUME=name]: the disc folder (default: the sample disc)
# checked, then mastered as an ISO 9660 image with Joliet names, only when the check finds no
# error in it (warnings pass); prints the image's path, its volume name and the size of every
# file. Defaults: build/win32/Vernambrique.iso and VERNAMBRIQUE for the sample disc, else
# build/discs/<folder>.iso and the folder's name in capitals.
DISC_FOLDER = $(or $(DIR),$(WIN32_DIR)/disc)
DISC_IMAGE = $(or $(ISO),$(if $(DIR),,$(WIN32_DIR)/Vernambrique.iso))
DISC_VOLUME = $(or $(VOLUME),$(if $(DIR),,VERNAMBRIQUE))
MASTER := sample-disc/master-iso.sh
disc: disc-run
	$(call end_with_outcome,disc)
disc-run: check-disc-tool $(if $(DIR),,win32-quiet)
	@rm -f $(call outcome_file,disc); $(MASTER) --volume-only "$(DISC_FOLDER)" "$(DISC_IMAGE)" "$(DISC_VOLUME)" >/dev/null || \
	   { echo "nothing mastered: see the line above" >$(call outcome_file,disc); exit 0; }; \
	 rc=0; $(BOTH_VIEWS) "$(DISC_FOLDER)" || rc=$$?; \
	 if [ $$rc -ge 2 ]; then echo "the disc has errors (above): nothing mastered" >$(call outcome_file,disc); exit 0; fi; \
	 echo; $(MASTER) "$(DISC_FOLDER)" "$(DISC_IMAGE)" "$(DISC_VOLUME)"

# make check-disc [DIR=folder] [CHECK_ARGS="--json --drive 2x"]: what Autorun.exe and the
# title's player will make of a disc folder (default: the sample disc), and the names it cannot
# carry; its clips as FFmpeg reads them beside what the engine's Open makes of them under Wine.
# The tool's exit status is 0 clean, 1 warnings, 2 errors; make's is 0 for a disc that `make
# disc` would master (clean or warnings only) and 2, with a sentence, for one with errors. Only
# the report goes to standard output (builds and configuring print on standard error).
CHECK_DISC := $(NATIVE_DIR)/disc-checker/check-disc
BOTH_VIEWS := disc-checker/check-both-views.sh $(CHECK_DISC) $(WIN32_DIR)
# The builds these targets need, their output on standard error.
check-disc-tool: bootstrap
	@[ -f $(NATIVE_DIR)/build.ninja ] || cmake --preset native >&2
	@cmake --build $(NATIVE_DIR) --target check-disc > >(grep -vx 'ninja: no work to do.' >&2)
win32-quiet: bootstrap
	@[ -f $(WIN32_DIR)/build.ninja ] || cmake --preset win32 >&2
	@cmake --build $(WIN32_DIR) -j $(JOBS) > >(grep -vx 'ninja: no work to do.' >&2)

check-disc: check-disc-run
	$(call end_with_outcome,check-disc)
check-disc-run: check-disc-tool $(if $(DIR),,win32-quiet)
	@rm -f $(call outcome_file,check-disc); rc=0; $(BOTH_VIEWS) $(CHECK_ARGS) "$(DISC_FOLDER)" || rc=$$?; \
	 if [ $$rc -eq 2 ]; then echo "the disc has errors (above): make disc would refuse it" >$(call outcome_file,check-disc); \
	 elif [ $$rc -gt 2 ]; then echo "check-disc could not check the folder (above)" >$(call outcome_file,check-disc); fi

# A refusal ends make with the project's own sentence (and make's status 2) rather than with
# make's "*** [Makefile:NN: target] Error N" line, which reads like a crash: the recipe that
# refuses writes the sentence in a file of this make's own, read back by the target it serves.
MAKE_PID := $(shell echo $$PPID)
outcome_file = build/.$(1)-refused.$(MAKE_PID)
define end_with_outcome
@$(eval outcome := $(file <$(call outcome_file,$(1))))$(shell rm -f $(call outcome_file,$(1)))$(if $(outcome),$(error $(outcome)),true)
endef

# DRIVE=4x (1x to 52x): `make run` and `make preview` read the disc from a simulated CD-ROM
# drive of that speed, Wine's D: (tools/cd-drive/with-drive.sh); without DRIVE, from the folder.
# $(call FROM_DRIVE,<disc folder>,<wine state>) goes before the command; the disc is then
# <wine state>/cd-drive/disc, laid out as master-iso.sh masters the sample disc.
FROM_DRIVE = $(if $(DRIVE),tools/cd-drive/with-drive.sh --speed $(DRIVE) \
  --order sample-disc/disc-order "$(1)" "$(2)" --)
DRIVE_DISC = $(if $(DRIVE),$(2)/cd-drive/disc,$(1))
cd-drive-tool: bootstrap $(NATIVE_DIR)/build.ninja
	@cmake --build $(NATIVE_DIR) --target cd-drive >/dev/null

# make preview [DIR=folder]: the disc's own Autorun.exe under Wine, once for each installation
# state (not installed, installed, program missing) set up in a scratch Wine prefix; a PNG of
# each dialog in a folder of this run's own under build/preview (build/preview/latest is the
# last), printed beside what check-disc predicts.
PREVIEW_DIR := build/preview
preview: win32-quiet check-disc-tool $(if $(DRIVE),cd-drive-tool)
	@$(call FROM_DRIVE,$(DISC_FOLDER),$(PREVIEW_DIR)/wine) $(SESSION) $(PREVIEW_DIR)/wine -- \
	  python3 tools/preview-dialog.py \
	  --disc "$(call DRIVE_DISC,$(DISC_FOLDER),$(PREVIEW_DIR)/wine)" --out $(PREVIEW_DIR) \
	  --probe $(WIN32_DIR)/sample-disc/disc_probe.exe --check-disc $(CHECK_DISC)

run: win32 $(if $(DRIVE),cd-drive-tool)
	@$(call FROM_DRIVE,$(WIN32_DIR)/disc,$(WIN32_DIR)/wine) sample-disc/run-demo.sh $(WIN32_DIR)

bench: native win32
	@tools/run-benches.sh $(NATIVE_DIR)
	@$(SESSION) $(WIN32_DIR)/wine -- tools/run-benches.sh $(WIN32_DIR)

# Every fuzz target for FUZZ_SECONDS (all side by side), with clang's libFuzzer.
fuzz: bootstrap $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	tools/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Long runs of kxhost.exe with the real Xtras under Wine, each in a Wine prefix of its own so
# that `make test` can run beside them. Figures and commands: docs/reliability.md.
FUZZ_CALLS ?= 100000
FUZZ_SEED ?= 100
SOAK_CYCLES ?= 300
SOAK_BATCHES ?= 3
SOAK_ROUNDS ?= 14
SOAK_ROUND_BATCHES ?= 2
RELIABILITY := build/reliability
VIDEO_MEDIA := $(WIN32_DIR)/kxhost/tests/wine/video_media
BARE_GRAPHS := $(WIN32_DIR)/kxhost/tests/reliability/kx_bare_graphs.exe
# Any clip of at least 3 s (the seeks go up to 3 s); with sound too.
SOAK_CLIP ?= $(VIDEO_MEDIA)/clip.mpg

script-fuzz: win32
	python3 kxhost/reliability/script_fuzz.py run --kxhost $(WIN32_DIR)/bin/kxhost.exe \
	  --xtras $(WIN32_DIR)/disc/Xtras --media $(VIDEO_MEDIA) --work $(RELIABILITY)/fuzz \
	  --seed $(FUZZ_SEED) --calls $(FUZZ_CALLS) --per-script 400 --progress 25 \
	  --state $(WIN32_DIR)/wine-fuzz

# Both parts run, each as fresh processes of a size Wine's address space allows (one process
# died near cycle 776, sixteen players near round 21); either failing fails the target. With
# sixteen players the Windows heap climbs for the first four to six rounds before it stays
# flat, so their processes are long enough for the middle to lie past that.
soak: win32
	@rc=0; \
	python3 kxhost/reliability/soak.py --kxhost $(WIN32_DIR)/bin/kxhost.exe \
	  --xtra $(WIN32_DIR)/disc/Xtras/KXVideo.x32 --clip $(SOAK_CLIP) \
	  --bare $(BARE_GRAPHS) --work $(RELIABILITY)/soak --players 1 --cycles $(SOAK_CYCLES) \
	  --batches $(SOAK_BATCHES) --check --state $(WIN32_DIR)/wine-soak || rc=1; \
	python3 kxhost/reliability/soak.py --kxhost $(WIN32_DIR)/bin/kxhost.exe \
	  --xtra $(WIN32_DIR)/disc/Xtras/KXVideo.x32 --clip $(SOAK_CLIP) \
	  --bare $(BARE_GRAPHS) --work $(RELIABILITY)/soak --players 16 --cycles $(SOAK_ROUNDS) \
	  --batches $(SOAK_ROUND_BATCHES) --every 1 --check --state $(WIN32_DIR)/wine-soak || rc=1; \
	exit $$rc

clean:
	rm -rf build

# The two commands of a fresh machine: `make run` (the demonstration) and `make test`.
# Everything else the project needs is installed or made by these targets.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
WIN32_DIR := build/win32
NATIVE_DIR := build/native
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
SESSION := tools/wine-session.sh

.PHONY: all bootstrap win32 native test test-native test-win32 run disc check-disc check-disc-tool bench fuzz clean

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

# The sample disc is mastered only when the checker finds no error in it (warnings pass).
disc: win32 check-disc-tool
	@rc=0; $(CHECK_DISC) $(WIN32_DIR)/disc || rc=$$?; \
	 if [ $$rc -ge 2 ]; then echo "disc: check-disc found errors; nothing mastered" >&2; exit 1; fi
	@tools/disc-sizes.sh $(WIN32_DIR)/disc
	@sample-disc/master-iso.sh $(WIN32_DIR)

# make check-disc [DIR=folder] [CHECK_ARGS=--json]: what Autorun.exe will make of a disc
# folder (default: the sample disc). Its exit status: 0 clean, 1 warnings, 2 errors.
CHECK_DISC := $(NATIVE_DIR)/disc-checker/check-disc
check-disc-tool: bootstrap $(NATIVE_DIR)/build.ninja
	@cmake --build $(NATIVE_DIR) --target check-disc >/dev/null

check-disc: check-disc-tool $(if $(DIR),,win32)
	@$(CHECK_DISC) $(CHECK_ARGS) $(or $(DIR),$(WIN32_DIR)/disc)

run: win32
	@sample-disc/run-demo.sh $(WIN32_DIR)

bench: native win32
	@tools/run-benches.sh $(NATIVE_DIR)
	@$(SESSION) $(WIN32_DIR)/wine -- tools/run-benches.sh $(WIN32_DIR)

# Every fuzz target for FUZZ_SECONDS (all side by side), with clang's libFuzzer.
fuzz: bootstrap $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	tools/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build

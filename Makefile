# The two commands of a fresh machine: `make run` (the demonstration) and `make test`.
# Everything else the project needs is installed or made by these targets.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
WIN32_DIR := build/win32
NATIVE_DIR := build/native
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
SESSION := tools/wine-session.sh

.PHONY: all bootstrap win32 native test test-native test-win32 run disc bench fuzz clean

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

disc: win32
	@tools/disc-sizes.sh $(WIN32_DIR)/disc
	@sample-disc/master-iso.sh $(WIN32_DIR)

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

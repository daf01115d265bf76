# Rimbalto2: set-up, build, run and test on Debian 12 (run as root for the package install).
BUILD_DIR   ?= build
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc)
# Each JUCE compile needs up to about 1 GB: keep concurrent compiles within memory.
COMPILE_JOBS ?= $(shell n=$$(nproc); m=$$(( $$(awk '/MemTotal/ {print int($$2/1048576)}' /proc/meminfo) * 2 / 3 )); [ $$m -lt 1 ] && m=1; echo $$(( n < m ? n : m )))
CMAKE_FLAGS ?=
STANDALONE  := $(BUILD_DIR)/Rimbalto2_artefacts/$(BUILD_TYPE)/Standalone/Rimbalto2

.PHONY: all deps configure build run test bench clean screenshots monkey

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DRIMBALTO_COPY_PLUGINS=ON -DRIMBALTO_COMPILE_JOBS=$(COMPILE_JOBS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(STANDALONE)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure --parallel $(JOBS) --timeout 600
	$(MAKE) fuzz-smoke

# bench_Instrument plays the render benchmark's kit and scores (made first, in $(BUILD_DIR)/bench-kit);
# its figures are then printed beside their targets.
bench: build
	./scripts/make-bench-kit.sh $(BUILD_DIR)/bench-kit >/dev/null
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; \
	  out=; [ "$$(basename $$b)" = bench_Instrument ] && out="--benchmark_out=$(BUILD_DIR)/bench-instrument.json --benchmark_out_format=json"; \
	  xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" $$b --benchmark_min_time=0.2 $$out; done
	./scripts/summarise-instrument-bench.py $(BUILD_DIR)/bench-instrument.json
	./scripts/run-render-bench.sh $(BUILD_DIR) 5

# The editor and every registered view in both skins, without an X display, to
# $(BUILD_DIR)/screenshots/<name>-<skin>[-<percent>].png (see tools/screenshots/ScreenshotRegistry.h).
screenshots: configure
	cmake --build $(BUILD_DIR) --target screenshots --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The editor stress run (tests/gui/stress) long, over several seeds; `make test` runs it briefly.
# A failure prints its seed and step: MONKEY_SEEDS=<seed> MONKEY_STEPS=<steps> replays it.
MONKEY_SEEDS ?= 1 2 3 4
MONKEY_STEPS ?= 20000
monkey: configure
	cmake --build $(BUILD_DIR) --target tests_gui --parallel $(JOBS)
	@for seed in $(MONKEY_SEEDS); do echo "== seed $$seed, $(MONKEY_STEPS) steps"; \
	  RIMBALTO_MONKEY_SEED=$$seed RIMBALTO_MONKEY_STEPS=$(MONKEY_STEPS) xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
	    $(BUILD_DIR)/tests/tests_gui --gtest_filter='EditorStressTest.*' || exit 1; done

# Quality checks, each in a build directory of its own.
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS   ?= 180
# Tests run under ThreadSanitizer (a ctest name pattern; empty runs them all). Threads reach
# most of the suite: loader threads and background jobs (layers, slicer, kit loads and
# searches), the pads' suspend hand-over (edits, moves, clipboard, renders, host states), the
# pattern store and sequencer, the queues (spectrum FIFO, GUI note and record queues, MIDI
# input, meters), the update check and settings files, and the host test's automation and
# editor threads. The whole suite takes a few minutes, so it all runs; a pattern narrows it.
TSAN_TESTS     ?=
# Seeds of a long editor stress run after the sanitized suite (MONKEY_STEPS steps each), e.g.
# SANITIZER_MONKEY_SEEDS="1 2 3": none by default, a seed takes about 20 minutes under
# AddressSanitizer and far longer under ThreadSanitizer.
SANITIZER_MONKEY_SEEDS ?=

.PHONY: test-asan test-tsan fuzz-deps fuzz fuzz-smoke

test-asan: deps
	TEST_JOBS=$(JOBS) MONKEY_SEEDS='$(SANITIZER_MONKEY_SEEDS)' MONKEY_STEPS=$(MONKEY_STEPS) \
	  ./scripts/run-sanitized-tests.sh address,undefined $(ASAN_BUILD_DIR) $(COMPILE_JOBS)

test-tsan: deps
	TEST_JOBS=$(JOBS) MONKEY_SEEDS='$(SANITIZER_MONKEY_SEEDS)' MONKEY_STEPS=$(MONKEY_STEPS) \
	  ./scripts/run-sanitized-tests.sh thread $(TSAN_BUILD_DIR) $(COMPILE_JOBS) '$(TSAN_TESTS)'

fuzz-deps:
	./scripts/install-deps.sh --fuzz

fuzz: fuzz-deps
	FUZZ_BUILD_DIR=$(FUZZ_BUILD_DIR) JOBS=$(COMPILE_JOBS) ./scripts/run-fuzz.sh $(FUZZ_SECONDS)

# Part of `make test`: kept inputs and real seed files replayed, then 500 inputs per target with
# a fixed seed. The real seed files come from the packages `install-deps.sh --fuzz` adds.
fuzz-smoke: fuzz-deps
	FUZZ_BUILD_DIR=$(FUZZ_BUILD_DIR) JOBS=$(COMPILE_JOBS) ./scripts/run-fuzz.sh 5

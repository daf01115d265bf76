# Rimbalto2: set-up, build, run and test on Debian 12 (run as root for the package install).
BUILD_DIR   ?= build
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
STANDALONE  := $(BUILD_DIR)/Rimbalto2_artefacts/$(BUILD_TYPE)/Standalone/Rimbalto2

.PHONY: all deps configure build run test bench clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DRIMBALTO_COPY_PLUGINS=ON -DRIMBALTO_COMPILE_JOBS=$(JOBS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(STANDALONE)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure --parallel $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD_DIR)

# Thin wrapper over CMake. Every target installs what is missing first, so
# each works on a fresh Debian machine.
BUILD          ?= build
BUILD_SANITIZE ?= build-sanitize
BUILD_TSAN     ?= build-tsan
BUILD_BENCH    ?= build-bench
JOBS           ?= 2
CMAKE_FLAGS    ?=

.PHONY: all deps build run test test-sanitize test-tsan bench package docs format clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/app/vexlor-utility

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

test-sanitize: deps
	cmake -S . -B $(BUILD_SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_SANITIZE) -j$(JOBS)
	cd $(BUILD_SANITIZE) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 900

# The thread, lock and socket tests under ThreadSanitizer.
TSAN_TESTS ?= ^(Thread[A-Za-z]*Test|CriticalRegionTest|Qrx(Mutex|Reference|MemoryLog|Allocation)Test|SocketLoad)\.
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=Debug -DKORVEL_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_TSAN) -j$(JOBS) --target test_foundation test_net
	cd $(BUILD_TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 900 -R '$(TSAN_TESTS)'

# The Debian packages (vexlor and vexlor-dev) in $(BUILD)/packages/, with the
# main window's picture made by a headless run as the metainfo's screenshot.
package: build
	@bash scripts/make-package $(BUILD)

# The developers' reference in $(BUILD)/docs/html (Doxygen; fails on any warning).
docs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target docs

# Benchmarks, built optimised; every program in bench/ is run in turn.
bench: deps
	cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_BENCH=ON -DKORVEL_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_BENCH) -j$(JOBS)
	@set -e; for b in $$(find $(BUILD_BENCH)/bench -maxdepth 2 -type f -executable -name 'bench_*' | sort); do \
	  echo "== $$b"; $$b; done

# Fuzz targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer),
# each run for FUZZ_SECONDS; fails on a crash, leak, timeout or memory blow-up.
# FUZZ_ONLY narrows the run to the targets whose names match a regex.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_ONLY    ?= .
.PHONY: fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_BUILD_FUZZ=ON \
	  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_SANITIZE=OFF -DKORVEL_TSAN=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j$(JOBS) --target fuzz_targets
	bash fuzz/run-all $(BUILD_FUZZ) $(FUZZ_SECONDS) '$(FUZZ_ONLY)'

format:
	find src app tests tools bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SANITIZE) $(BUILD_TSAN) $(BUILD_BENCH) $(BUILD_FUZZ)

# Convenience targets; everything is CMake + Ninja underneath. Each target first installs
# the Debian packages it needs when they are missing (tools/install-deps).
BUILD ?= build
# The programs alone, tests off, in a directory of their own so that `make run` never waits
# for the test programs and never disturbs a test build.
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc)

.PHONY: build run test bench clean asan fuzz

build:
	tools/install-deps test
	cmake -S . -B $(BUILD) -G Ninja -DWREN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds and starts wrenfd82 in demo/ (made on first use), with the demo's remote system
# listening on a free loopback port for the built-in modem to call.
run:
	tools/install-deps run
	cmake -S . -B $(RUN_BUILD) -G Ninja -DWREN_TESTS=OFF >/dev/null
	cmake --build $(RUN_BUILD) -j $(JOBS)
	tools/run_demo.sh $(RUN_BUILD) demo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	tools/install-deps bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF -DWREN_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench_*; do $$b; done
	bench/targets.py build-bench

# The unit tests and scripted sessions again under AddressSanitizer and UndefinedBehaviorSanitizer.
# The program's own handlers of fatal signals stay in place (they put the terminal back), so
# the sanitizer leaves those signals alone.
ASAN_SIGNALS := handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0
asan:
	tools/install-deps test
	cmake -S . -B build-asan -G Ninja -DWREN_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS) --target wren_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:$(ASAN_SIGNALS) UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -E '^e2e\.'

# Each fuzz target (clang's libFuzzer) for FUZZ_SECONDS, from the seed corpus in fuzz/corpus;
# what it finds on the way is kept in build-fuzz/corpus, out of the tree.
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cc)))
fuzz:
	tools/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWREN_TESTS=OFF -DWREN_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t && \
	  build-fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/ build-fuzz/corpus/$$t fuzz/corpus/$${t#fuzz_} || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-bench build-asan build-fuzz

# Convenience targets; everything is CMake + Ninja underneath. Each target first installs
# the Debian packages it needs when they are missing (tools/install-deps).
BUILD ?= build
# The programs alone, tests off, in a directory of their own so that `make run` never waits
# for the test programs and never disturbs a test build.
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc)

.PHONY: build run test bench bench-build bench-check clean asan fuzz install uninstall deb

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

# make install [PREFIX=/usr/local] [DESTDIR=...]: the programs, the transfer programs, the
# factory files and the manual pages, built in build-run/ with the tests off. make uninstall
# removes what the last install put there, as build-run/install_manifest.txt lists it.
PREFIX ?= /usr/local
install:
	tools/install-deps run
	cmake -S . -B $(RUN_BUILD) -G Ninja -DWREN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(RUN_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(RUN_BUILD)

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(RUN_BUILD) --target uninstall

# The Debian package of the same files under /usr, in build-deb/.
deb:
	tools/install-deps deb
	cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF >/dev/null
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB

# `make bench` prints the table of figures and targets; `make bench-check` also fails when a
# target is over its limit.
bench-build:
	tools/install-deps bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF -DWREN_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)

bench: bench-build
	bench/targets.py build-bench

bench-check: bench-build
	bench/targets.py --check build-bench

# One hardened build serves both targets below: the libraries and tests under AddressSanitizer
# and UndefinedBehaviorSanitizer and, with clang, instrumented for libFuzzer as well, so that
# the libraries are compiled once for both.
HARDENED := build-asan
HAVE_CLANG := $(shell command -v clang++ >/dev/null 2>&1 && echo yes)
HARDENED_FLAGS := -DWREN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
ifeq ($(HAVE_CLANG),yes)
HARDENED_CONFIGURE := CC=clang CXX=clang++ cmake -S . -B $(HARDENED) -G Ninja $(HARDENED_FLAGS) -DWREN_FUZZ=ON
else
HARDENED_CONFIGURE := cmake -S . -B $(HARDENED) -G Ninja $(HARDENED_FLAGS)
endif

# The unit tests and scripted sessions under the sanitizers. The program's own handlers of
# fatal signals stay in place (they put the terminal back), so the sanitizer leaves those
# signals alone.
ASAN_SIGNALS := handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0
asan:
	$(HARDENED_CONFIGURE) >/dev/null
	cmake --build $(HARDENED) -j $(JOBS) --target wren_tests
	cd $(HARDENED) && ASAN_OPTIONS=detect_leaks=1:$(ASAN_SIGNALS) UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-suppressions.txt \
	  ctest --output-on-failure -j $(JOBS) -E '^e2e\.'

# Each fuzz target (clang's libFuzzer) for FUZZ_SECONDS, from the seed corpus in fuzz/corpus;
# what it finds on the way is kept in the build directory, out of the tree.
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cc)))
fuzz:
	@[ "$(HAVE_CLANG)" = yes ] || { echo "make fuzz needs clang++" >&2; exit 1; }
	$(HARDENED_CONFIGURE) >/dev/null
	cmake --build $(HARDENED) -j $(JOBS) --target $(FUZZ_TARGETS)
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(HARDENED)/corpus/$$t && \
	  $(HARDENED)/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(HARDENED)/ $(HARDENED)/corpus/$$t fuzz/corpus/$${t#fuzz_} || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-bench build-asan build-fuzz build-deb

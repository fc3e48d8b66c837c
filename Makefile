# Convenience targets; everything is CMake + Ninja underneath. Each target first installs
# the Debian packages it needs when they are missing (tools/install-deps).
BUILD ?= build
# The programs alone, tests off, in a directory of their own so that `make run` never waits
# for the test programs and never disturbs a test build.
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc)

.PHONY: build run test bench clean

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

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-bench

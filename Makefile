# Convenience targets; everything is CMake + Ninja underneath.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: build run test bench clean

build:
	cmake -S . -B $(BUILD) -G Ninja -DWREN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds and starts wrenfd82 in demo/ (made on first use), with the demo's remote system
# listening on a free loopback port for the built-in modem to call.
run: build
	tools/run_demo.sh $(BUILD) demo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF -DWREN_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench_*; do $$b; done
	bench/targets.py build-bench

clean:
	rm -rf $(BUILD) build-bench

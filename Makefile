# Convenience targets; everything is CMake + Ninja underneath.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: build run test bench clean

build:
	cmake -S . -B $(BUILD) -G Ninja -DWREN_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds and starts wrenfd82 in demo/ (made on first use).
run: build
	$(BUILD)/wren_make_demo demo
	cd demo && ../$(BUILD)/wrenfd82

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF -DWREN_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/bench_*; do $$b; done
	bench/targets.py build-bench

clean:
	rm -rf $(BUILD) build-bench

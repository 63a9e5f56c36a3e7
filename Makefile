# The front door: `make` builds, `make run` sets up and starts the lesson, `make test` sets up and runs every test.
JOBS ?= $(shell nproc)

.PHONY: all build run test setup bench lint install clean

all: build

setup:
	@bash scripts/setup.sh

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

run: setup build
	./build/manyfold

test: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DMANYFOLD_TESTS=ON -DMANYFOLD_SANITIZE=ON -DMANYFOLD_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

# Formatting and clang-tidy over the whole tree; non-zero on any finding.
lint: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DMANYFOLD_TESTS=ON -DMANYFOLD_SANITIZE=ON -DMANYFOLD_WERROR=ON >/dev/null
	bash scripts/lint.sh build-test $(JOBS)

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMANYFOLD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	./build-bench/manyfold_bench

install: build
	cmake --install build

clean:
	rm -rf build build-test build-bench

# The front door: `make` builds, `make run` sets up and starts the lesson, `make test` sets up and runs every test.
JOBS ?= $(shell nproc)

.PHONY: all build run test setup bench lint install clean web serve fuzz

# The browser build (emcmake) in build-emscripten/, its page in build-web/. Emscripten's optimizer finds its
# JavaScript parser, Debian's node-acorn, through NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs
BUILD_WEB = $(WEB_ENV) emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
              -DMANYFOLD_WEB_SITE=$(CURDIR)/build-web >/dev/null && \
            $(WEB_ENV) cmake --build build-emscripten -j $(JOBS)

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
	$(BUILD_WEB)
	cd build-test && ctest --output-on-failure -j $(JOBS)

# Formatting and clang-tidy over the whole tree; non-zero on any finding.
lint: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DMANYFOLD_TESTS=ON -DMANYFOLD_SANITIZE=ON -DMANYFOLD_WERROR=ON >/dev/null
	bash scripts/lint.sh build-test $(JOBS)

# The core's micro-benchmarks, then the table of build/manyfold measured beside minimal programs of its kind.
bench: setup build
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMANYFOLD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	./build-bench/manyfold_bench
	./build-bench/manyfold_bench_table --program build/manyfold

# The fuzz targets (libFuzzer with clang-14) in build-fuzz/, each run for FUZZ_SECONDS on its corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMANYFOLD_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target manyfold_fuzz_targets
	bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

web: setup
	$(BUILD_WEB)

# A quick look at the page: http://127.0.0.1:8000/
serve: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web 8000

# The class server serves the browser lesson, so the page is built and installed with the programs.
install: build web
	cmake --install build

clean:
	rm -rf build build-test build-bench build-emscripten build-web build-fuzz

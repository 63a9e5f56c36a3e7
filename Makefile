# The front door: `make` builds, `make run` sets up and starts the lesson, `make test` sets up and runs every test,
# `make package` builds the Debian package. Each target installs (scripts/setup.sh) only what it needs.
JOBS ?= $(shell nproc)
# Where `make install` puts the program; DESTDIR, if given, goes in front of it.
PREFIX ?= /usr/local

.PHONY: all build run test setup bench lint install uninstall package clean web serve fuzz speech coverage mutants

# The browser build (emcmake) in build-emscripten/, its page in build-web/. Emscripten's optimizer finds its
# JavaScript parser, Debian's node-acorn, through NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs
BUILD_WEB = $(WEB_ENV) emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release \
              -DMANYFOLD_WEB_SITE=$(CURDIR)/build-web >/dev/null && \
            $(WEB_ENV) cmake --build build-emscripten -j $(JOBS)

# The package is built with the paths it installs to (/usr), in build-package/; the .deb lands in build/. Its
# files and archives carry the release's date (debian/changelog's), so the same sources make the same .deb.
RELEASE_EPOCH = $$(sed -n 's/^ -- .*>  //p;T;q' debian/changelog | xargs -I{} date -d {} +%s)
BUILD_PACKAGE = cmake -S . -B build-package --preset package >/dev/null && \
                cmake --build build-package -j $(JOBS) && \
                rm -f build/manyfold_*.deb && \
                export SOURCE_DATE_EPOCH=$(RELEASE_EPOCH) && \
                cd build-package && cpack -G DEB -B $(CURDIR)/build >/dev/null && \
                rm -rf $(CURDIR)/build/_CPack_Packages && ls $(CURDIR)/build/manyfold_*.deb

all: build

setup:
	@bash scripts/setup.sh

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build -j $(JOBS)

run: setup build
	./build/manyfold

# The test build, the page, and the package (its test unpacks it), then every test.
test:
	@bash scripts/setup.sh test
	cmake -S . -B build-test --preset test >/dev/null
	cmake --build build-test -j $(JOBS)
	$(BUILD_WEB)
	$(BUILD_PACKAGE)
	cd build-test && ctest --output-on-failure -j $(JOBS)

# Formatting and clang-tidy over the tests, the program and the benchmarks; non-zero on any finding.
lint:
	@bash scripts/setup.sh lint
	cmake -S . -B build-lint -DCMAKE_BUILD_TYPE=Debug -DMANYFOLD_TESTS=ON -DMANYFOLD_BENCH=ON >/dev/null
	bash scripts/lint.sh build-lint $(JOBS)

# The core's micro-benchmarks, then the table of build/manyfold measured beside minimal programs of its kind,
# the page's first frame with and without its recorded words, and the class server.
bench: build
	@bash scripts/setup.sh bench web
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMANYFOLD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	./build-bench/manyfold_bench
	./build-bench/manyfold_bench_table --program build/manyfold
	./build-bench/manyfold_bench_report build-bench/manyfold-report
	$(BUILD_WEB)
	node bench/page_speech_frame.mjs build-web
	./build-bench/manyfold_bench_class build-bench/manyfold-class build-bench/bench_httplib_store build-bench/bench_mhd_static
	./build-bench/manyfold_bench_room build-bench/manyfold-class

# Which lines the tests run (gcov and gcovr for the C++, c8 for the page's JavaScript), in build-coverage/;
# not part of CI: it runs every test once more, unoptimised. docs/robustness.md says what is never run and why.
coverage:
	@bash scripts/setup.sh coverage
	cmake -S . -B build-coverage --preset coverage >/dev/null
	cmake --build build-coverage -j $(JOBS)
	$(BUILD_WEB)
	bash scripts/coverage.sh build-coverage $(JOBS)

# The mutation runs in build-mutants/: the faults once planted by hand, then every operator swap in the save,
# the intake, the sender and page_files.js, each against its tests (scripts/mutants.py); not part of CI: it
# takes hours. The reports: build-mutants/planted.txt and build-mutants/operators.txt.
mutants:
	@bash scripts/setup.sh test
	$(BUILD_WEB)
	JOBS=$(JOBS) python3 scripts/mutants.py planted
	JOBS=$(JOBS) python3 scripts/mutants.py operators

# The fuzz targets (libFuzzer with clang-14) in build-fuzz/, each run for FUZZ_SECONDS on its corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/setup.sh fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz --preset fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target manyfold_fuzz_targets
	bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# The recorded words made afresh from today's bank into speech/clips/ (committed; make test checks them), after
# a change of the bank or of speech/lexicon.scm.
speech: build
	@bash scripts/setup.sh speech
	cmake --build build --target speech_clips

web:
	@bash scripts/setup.sh web
	$(BUILD_WEB)

# A quick look at the page: http://127.0.0.1:8000/
serve: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web 8000

# build/manyfold_VERSION_amd64.deb, with the page that the class server serves.
package:
	@bash scripts/setup.sh package web
	$(BUILD_WEB)
	$(BUILD_PACKAGE)

# Everything under PREFIX (and DESTDIR), with the list of what was put there kept in build/ for uninstall.
install: build
	@bash scripts/setup.sh package
	bash scripts/install.sh install build "$(DESTDIR)" "$(PREFIX)"

uninstall:
	bash scripts/install.sh uninstall build

clean:
	rm -rf build build-test build-bench build-emscripten build-web build-fuzz build-lint build-package build-coverage build-mutants

#!/usr/bin/env bash
# Installs the Debian packages that one kind of work needs, and only those missing. With no argument (what
# `make run` and `make build` run): what building and running the program need, and nothing else. Each other
# target of the Makefile names its own extra list: `setup.sh test`, `setup.sh web bench` ...
# Usage: setup.sh [--list] [run|web|test|lint|fuzz|bench|coverage|package|speech]...   (--list prints the packages, one a
#        line, and installs nothing)
set -euo pipefail

list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi

# Building and running: the compiler, SDL2 for the window and opusfile for its spoken words, ncurses for the
# terminal, inih for the settings; for the class server libmicrohttpd, nettle, libqrencode, libzip, zlib and
# nlohmann-json; cpp-httplib for the lesson's sending to a class server; gettext's msgfmt for the messages'
# catalogues.
run_packages=(build-essential cmake pkg-config libsdl2-dev libncurses-dev libinih-dev
              libcpp-httplib-dev libmicrohttpd-dev nettle-dev libqrencode-dev libzip-dev zlib1g-dev
              nlohmann-json3-dev gettext libopusfile-dev)
# The browser build (make web): emscripten, and the JavaScript parser its optimizer uses.
web_packages=(emscripten node-acorn)
# The package (make package, make install): the man pages from --help (in German too, in a locale made from
# the sources `locales` has), the .deb's dependencies and checks, the source package's build (debhelper), the
# software centre's check (appstream) and the service's (systemd).
package_packages=(help2man locales dpkg-dev fakeroot file lintian man-db debhelper appstream systemd libxml2-utils
                  imagemagick)
# The tests (make test): GoogleTest, the real program under tmux and Xvfb, the page in chromium (npm, which
# fetches playwright-core), and the package test; make test builds the page and the package, so it needs theirs too.
test_packages=(libgtest-dev libgmock-dev tmux xvfb xdotool x11-utils imagemagick locales chromium python3
               "${web_packages[@]}" "${package_packages[@]}")
# The report's tests: its CSV tables opened by LibreOffice Calc, its printed page read back from the PDF.
test_packages+=(libreoffice-calc-nogui poppler-utils)
# The class server's lossy room: network namespaces on a bridge, and packets dropped by nftables.
test_packages+=(iproute2 nftables)
# The recorded words (make speech, and their check in make test): Festival and its voice speak the bank,
# opus-tools encode and decode, sox measures.
speech_packages=(festival festvox-us-slt-hts opus-tools sox python3)
test_packages+=("${speech_packages[@]}")
# The writers' fault tests: the report and the real folder's save under strace, each system call failing in turn.
test_packages+=(strace)
# Style and lint (make lint), over the test build and the benchmarks, and the pages' scripts; python3 holds
# the includes to their table.
lint_packages=(clang-format clang-tidy eslint libgtest-dev libgmock-dev python3)
# The fuzz build (make fuzz): clang with libFuzzer.
fuzz_packages=(clang-14 libclang-rt-14-dev)
# The coverage report (make coverage): gcovr over gcov's counts; it runs the tests, so it needs theirs too.
coverage_packages=(gcovr "${test_packages[@]}")
# The benchmarks (make bench): Google Benchmark, and the driver's keys (XTest) and window watching (XDamage)
# on an Xvfb display; the page's first frame and the report's page in chromium (npm, which fetches
# playwright-core); the report's memory measured by GNU time.
bench_packages=(libbenchmark-dev libxtst-dev libxdamage-dev xvfb x11-utils chromium time)

packages=("${run_packages[@]}")
needs_npm=false
needs_coverage_npm=false
for kind in "$@"; do
  case "$kind" in
    run) ;;
    web) packages+=("${web_packages[@]}") ;;
    package) packages+=("${package_packages[@]}") ;;
    test) packages+=("${test_packages[@]}"); needs_npm=true ;;
    lint) packages+=("${lint_packages[@]}" "${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}"); needs_npm=true ;;
    speech) packages+=("${speech_packages[@]}") ;;
    coverage) packages+=("${coverage_packages[@]}"); needs_npm=true; needs_coverage_npm=true ;;
    *) echo "setup.sh: unknown kind of work $kind (run, web, test, lint, fuzz, bench, coverage, package or speech)" >&2; exit 2 ;;
  esac
done

if $list_only; then
  printf '%s\n' "${packages[@]}" $($needs_npm && echo npm) | sort -u
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if $needs_npm && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The translation tests run the programs with LANG=de_DE.UTF-8, which `locales` can make.
if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

# The browser tests' npm packages (playwright-core, axe-core): the exact versions of package-lock.json, checked
# against their hashes; it runs no install scripts and downloads no browser.
if $needs_npm; then
  web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  if [ ! -d "$web_tests/node_modules/playwright-core" ] || [ ! -d "$web_tests/node_modules/axe-core" ]; then
    npm ci --prefix "$web_tests" --ignore-scripts --no-audit --no-fund --loglevel=error
  fi
fi
# make coverage's c8, the same way.
if $needs_coverage_npm; then
  coverage_tools="$(cd "$(dirname "$0")/.." && pwd)/tests/coverage"
  if [ ! -d "$coverage_tools/node_modules/c8" ]; then
    npm ci --prefix "$coverage_tools" --ignore-scripts --no-audit --no-fund --loglevel=error
  fi
fi

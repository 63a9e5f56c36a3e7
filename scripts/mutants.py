#!/usr/bin/env python3
"""Mutation runs: faults put into the code one at a time, each followed by the tests that should catch it.

  mutants.py planted [CHECKOUT]    the faults of scripts/planted_faults.txt, each with the tests named there
  mutants.py operators [CHECKOUT]  every operator swap and deleted statement in the files of OPERATOR_FILES
                                (the save, the intake, the sender and page_files.js), with their tests

A fault is caught ("killed") when its tests fail or run past their time; a C++ fault that does not build is
left out of the score. The faults go into a copy of the checkout, build-mutants/tree/, never into the
checkout itself, and are built there in build/ (the tests without the sanitizers, for speed); a fault that
the focused tests miss is run against every test before it is called a survivor. `make mutants` runs both;
neither is part of CI. The report goes to standard output and to build-mutants/<kind>.txt. MUTANT_FILES
(paths, space-separated) limits the operator run to some of its files; MUTANT_SHARD=K/N to every N-th fault
of each file from the K-th (1 to N), so that N clones of the checkout share one file's faults.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

CHECKOUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
REPORTS = os.path.join(CHECKOUT, "build-mutants")
ROOT = os.path.join(REPORTS, "tree")
BUILD = os.path.join(ROOT, "build")
JOBS = os.environ.get("JOBS", "6")
FOCUSED_SECONDS = 120  # the focused tests take seconds: longer is a fault that hangs them
EVERY_TEST_SECONDS = 900

# The files of the operator run, each with the tests that speak of it (a gtest filter and commands of their
# own, {root} and {build} filled in).
PAGE_FILES_TEST = "node {root}/tests/web/page_files_faults.mjs {root}/src/frontends/web/page_files.js"
OPERATOR_FILES = {
    "src/scorefile/lesson_save.cpp": ("*LessonFile*:*Stored*:*Series*:*SafeFileName*:SaveFaults*:WriteScoreFile*", []),
    "src/scorefile/folder_save.cpp": ("*Folder*:*LessonFile*:SaveFaults*:TracedSave*:CheckFileName*", []),
    "src/class/score_intake.cpp": ("*Intake*:*ClassServer*:*Upload*", []),
    "src/scorefile/class_sending.cpp": ("*Send*:*Sending*:*ClassServer*", []),
    "src/platform/http_class_server.cpp": ("*ClassServer*:*Send*:*Sending*:*Sender*", []),
    "src/frontends/web/page_files.js": (None, [PAGE_FILES_TEST]),
}

SWAPS_CPP = [(" == ", " != "), (" != ", " == "), (" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
             (" && ", " || "), (" || ", " && "), ("(!", "("), (" + 1", " - 1"), (" - 1", " + 1")]
SWAPS_JS = [(" === ", " !== "), (" !== ", " === ")] + [swap for swap in SWAPS_CPP if swap[0] not in (" == ", " != ")]
WORDS = [("true", "false"), ("false", "true")]


def run(command, seconds=None, quiet=True):
    """The command's status; None when it ran past `seconds`, and then it ends with all it started."""
    with subprocess.Popen(command, shell=True, cwd=ROOT, start_new_session=True,
                          stdout=subprocess.DEVNULL if quiet else None,
                          stderr=subprocess.DEVNULL if quiet else None) as process:
        try:
            return process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None


def copy_checkout():
    """The checkout's files (tracked and new ones, not the ignored) and its page's build, into ROOT afresh;
    the build folder stays, so that a second run builds only what changed."""
    names = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=CHECKOUT, check=True,
                           capture_output=True).stdout.decode().split("\0")
    for name in filter(None, names):
        source, target = os.path.join(CHECKOUT, name), os.path.join(ROOT, name)
        if not os.path.isfile(source):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, "rb") as original:
            data = original.read()
        # Copied with a new time (not the checkout's), so that the build sees the change even where the
        # tree's objects are younger than the checkout's file.
        if not os.path.exists(target) or open(target, "rb").read() != data:
            shutil.copyfile(source, target)
            shutil.copymode(source, target)
    # The page's build as the checkout has it now (the class server will not start without every file of
    # it); the test's node modules once.
    if os.path.isdir(os.path.join(CHECKOUT, "build-web")):
        shutil.rmtree(os.path.join(ROOT, "build-web"), ignore_errors=True)
        shutil.copytree(os.path.join(CHECKOUT, "build-web"), os.path.join(ROOT, "build-web"), symlinks=True)
    modules = "tests/web/node_modules"
    if os.path.isdir(os.path.join(CHECKOUT, modules)) and not os.path.isdir(os.path.join(ROOT, modules)):
        shutil.copytree(os.path.join(CHECKOUT, modules), os.path.join(ROOT, modules), symlinks=True)


def prepare_build():
    copy_checkout()
    if not os.path.isdir(BUILD):
        run(f"cmake -S . -B {BUILD} -DCMAKE_BUILD_TYPE=Debug -DMANYFOLD_TESTS=ON >/dev/null", quiet=False)
    if run(f"cmake --build {BUILD} -j {JOBS}", quiet=False) != 0:
        sys.exit("mutants: the tree does not build as it is")


def library_of(path):
    """The CMake target whose objects hold the compiled `path` (src/scorefile/lesson_save.cpp)."""
    name = os.path.basename(path) + ".o"
    for folder, _, names in os.walk(os.path.join(BUILD, os.path.dirname(path))):
        if name in names and folder.endswith(".dir"):
            return os.path.basename(folder)[:-len(".dir")]
    return None


def builds(path=None):
    """Builds the faulty file's library and the test program alone (their /fast targets skip the rest of
    the build, so that a fault costs one compile and one link); with no path, everything the tests run."""
    library = library_of(path) if path else None
    if library is None:
        return run(f"cmake --build {BUILD} -j {JOBS} --target manyfold_tests") == 0
    return run(f"cmake --build {BUILD} -j {JOBS} --target {library}/fast && "
               f"cmake --build {BUILD} -j {JOBS} --target manyfold_tests/fast") == 0


def tests_fail(test_filter, commands, seconds=FOCUSED_SECONDS):
    """True when a test fails (or hangs), False when all pass."""
    if test_filter is not None:
        status = run(f"{BUILD}/manyfold_tests --gtest_filter='{test_filter}'", seconds)
        if status != 0:
            return True
    for command in commands:
        if run(command.format(root=ROOT, build=BUILD), seconds) != 0:
            return True
    return False


WEB_BUILD = ("NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release "
             "-DMANYFOLD_WEB_SITE={root}/build-web >/dev/null && NODE_PATH=/usr/share/nodejs cmake --build "
             "build-emscripten -j " + JOBS)


def every_test(path):
    """The whole suite for a fault that the focused tests missed: every GoogleTest test and the scripts that
    save. The page's fault test is the page's whole suite here: its tests in chromium take minutes a fault,
    and MUTANTS_PAGE_IN_CHROMIUM=1 adds them (the page built with the fault)."""
    if path.endswith(".js"):
        if os.environ.get("MUTANTS_PAGE_IN_CHROMIUM") == "1":
            return None, [PAGE_FILES_TEST, WEB_BUILD, f"cd {BUILD} && ctest -R '^e2e.web_test$'"]
        return None, [PAGE_FILES_TEST]
    return "*", [f"cd {BUILD} && ctest -R '^(web.page_files_faults|lint.*|e2e.robustness_test|e2e.student_files_test|"
                 "e2e.score_file_test|e2e.class_send_test)$'"]


class Mutant:
    def __init__(self, path, line, before, after, what):
        self.path, self.line, self.before, self.after, self.what = path, line, before, after, what

    def label(self):
        return f"{self.path}:{self.line}: {self.what}"


def code_spans(line):
    """The parts of a line outside strings and after no comment: (start, end) pairs."""
    spans, start, index, quote = [], 0, 0, None
    while index < len(line):
        character = line[index]
        if quote:
            if character == "\\":
                index += 1
            elif character == quote:
                quote, start = None, index + 1
        elif character in "\"'`":
            spans.append((start, index))
            quote = character
        elif line.startswith("//", index):
            break
        index += 1
    if not quote:
        spans.append((start, index))
    return spans


def operator_mutants(path):
    """Every swap of an operator or word in the code of the file, and every call statement deleted."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as file:
        lines = file.read().split("\n")
    swaps = SWAPS_JS if path.endswith(".js") else SWAPS_CPP
    mutants = []
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if not stripped or stripped.startswith(("//", "#", "*", "/*")):
            continue
        for start, end in code_spans(line):
            code = line[start:end]
            for old, new in swaps:
                for match in re.finditer(re.escape(old), code):
                    at = start + match.start()
                    mutants.append(Mutant(path, number, line, line[:at] + new + line[at + len(old):],
                                          f"'{old.strip()}' -> '{new.strip()}'"))
            for old, new in WORDS:
                for match in re.finditer(rf"\b{old}\b", code):
                    at = start + match.start()
                    mutants.append(Mutant(path, number, line, line[:at] + new + line[at + len(old):], f"{old} -> {new}"))
        # A statement that only calls something: the call left out.
        if re.match(r"^[A-Za-z_][\w.:>\-]*(\(|\.|->)", stripped) and stripped.endswith(";") and \
                not stripped.startswith(("return", "const ", "let ", "auto ", "std::", "if ", "for ", "while ")):
            mutants.append(Mutant(path, number, line, "", "statement deleted"))
    return mutants


def apply(mutant):
    full = os.path.join(ROOT, mutant.path)
    with open(full, encoding="utf-8") as file:
        original = file.read()
    lines = original.split("\n")
    if lines[mutant.line - 1] != mutant.before:
        raise RuntimeError(f"{mutant.label()}: the line is not as expected")
    lines[mutant.line - 1] = mutant.after
    with open(full, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))
    return original


def restore(path, original):
    with open(os.path.join(ROOT, path), "w", encoding="utf-8") as file:
        file.write(original)


def try_mutant(mutant, test_filter, commands):
    """'killed', 'survived' or 'not built'."""
    original = apply(mutant)
    try:
        if not mutant.path.endswith(".js") and not builds(mutant.path):
            return "not built"
        if tests_fail(test_filter, commands):
            return "killed"
        # The programs that the other tests run are built with the fault too before they are asked.
        if not mutant.path.endswith(".js") and not builds():
            return "not built"
        everything = every_test(mutant.path)
        return "killed" if tests_fail(*everything, seconds=EVERY_TEST_SECONDS) else "survived"
    finally:
        restore(mutant.path, original)


def planted_mutants():
    """The faults of planted_faults.txt: FILE | SED | GTEST FILTER | COMMAND | WHAT, a line each."""
    mutants = []
    with open(os.path.join(CHECKOUT, "scripts", "planted_faults.txt"), encoding="utf-8") as listing:
        for entry in listing:
            if not entry.strip() or entry.startswith("#"):
                continue
            path, sed, test_filter, command, what = [cell.strip() for cell in entry.split(" | ")]
            mutants.append((path, sed, test_filter or None, [command] if command else [], what))
    return mutants


def planted():
    results = []
    if not builds():
        sys.exit("mutants: the copy does not build without any fault")
    for path, sed, test_filter, commands, what in planted_mutants():
        full = os.path.join(ROOT, path)
        if not os.path.exists(full):
            results.append((what, path, "file not here", ""))
            continue
        with open(full, encoding="utf-8") as file:
            original = file.read()
        if (not path.endswith(".js") and not builds()) or tests_fail(test_filter, commands):
            results.append((what, path, "its tests fail without the fault", test_filter or commands[0]))
            print(f"its tests fail without the fault  {path}: {what}", flush=True)
            continue
        run(f"sed -i {shell_quoted(sed)} {shell_quoted(full)}")
        with open(full, encoding="utf-8") as file:
            changed = file.read() != original
        try:
            if not changed:
                outcome = "the sed line no longer applies"
            elif not path.endswith(".js") and not builds():  # the tests named may run the programs
                outcome = "not built"
            else:
                outcome = "killed" if tests_fail(test_filter, commands) else "survived"
        finally:
            restore(path, original)
        results.append((what, path, outcome, test_filter or commands[0] if commands or test_filter else ""))
        print(f"{outcome:>9}  {path}: {what}", flush=True)
    return results


def faults_of_shard(mutants):
    """The faults of this run's share, MUTANT_SHARD=K/N: every N-th from the K-th; all without it."""
    shard = os.environ.get("MUTANT_SHARD")
    if not shard:
        return mutants
    which, count = (int(part) for part in shard.split("/"))
    if not 1 <= which <= count:
        sys.exit(f"mutants: MUTANT_SHARD={shard} is not K/N with K from 1 to N")
    return mutants[which - 1::count]


def shell_quoted(word):
    return "'" + word.replace("'", "'\\''") + "'"


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "planted"
    os.makedirs(ROOT, exist_ok=True)
    prepare_build()
    started = time.time()
    lines = []
    if kind == "planted":
        results = planted()
        killed = sum(1 for result in results if result[2] == "killed")
        lines.append(f"planted faults: {killed} of {len(results)} caught")
        lines += [f"{outcome}: {path}: {what} ({tests})" for what, path, outcome, tests in results]
    elif kind == "operators":
        chosen = os.environ.get("MUTANT_FILES", "").split()  # only these, when given
        for path, (test_filter, commands) in OPERATOR_FILES.items():
            if chosen and path not in chosen:
                continue
            if not os.path.exists(os.path.join(ROOT, path)):
                lines.append(f"{path}: not here")
                continue
            # Without a fault the tests must pass, or every fault would count as caught.
            if not builds() or tests_fail(test_filter, commands):
                sys.exit(f"mutants: the tests of {path} fail without any fault")
            outcomes = {"killed": 0, "survived": 0, "not built": 0}
            survivors = []
            for mutant in faults_of_shard(operator_mutants(path)):
                outcome = try_mutant(mutant, test_filter, commands)
                outcomes[outcome] += 1
                if outcome == "survived":
                    survivors.append(mutant.label())
                print(f"{outcome:>9}  {mutant.label()}", flush=True)
            viable = outcomes["killed"] + outcomes["survived"]
            score = 100.0 * outcomes["killed"] / viable if viable else 100.0
            lines.append(f"{path}: {outcomes['killed']} of {viable} killed ({score:.0f} %), "
                         f"{outcomes['not built']} did not build")
            lines += [f"  survived: {label}" for label in survivors]
    else:
        sys.exit(f"mutants: no run called {kind} (planted or operators)")
    builds()  # the copy's build as the tree is, for the next run
    lines.append(f"({(time.time() - started) / 60:.0f} minutes)")
    report = "\n".join(lines) + "\n"
    with open(os.path.join(REPORTS, f"{kind}.txt"), "w", encoding="utf-8") as file:
        file.write(report)
    print(report, end="")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How long each flash of "WRONG" and of "STOP! CALL THE TEACHER." stays on the real screens, and how long
the marker stands on each choice: the terminal under tmux (its pane read again and again), the window under
Xvfb (its pixels read again and again). Prints one line per figure; nothing here passes or fails.
Usage: flash_probe.py path/to/manyfold [--speed 1|2|3] [terminal|window ...]    (the speed: 3, fast, unless told)"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The marker's step in seconds at each speed: 45000, 25000 and 20000 ticks.
MARKER_STEPS = {"1": 1.8, "2": 1.0, "3": 0.8}
SPELLING_LEGEND = "  ES        S          IES       OTHER"


def transitions(sample, seconds):
    """When the sampled state changed, as (seconds since the first sample, new state), for `seconds`."""
    start = time.monotonic()
    changes = [(0.0, sample())]
    reads = 0
    while time.monotonic() - start < seconds:
        state = sample()
        reads += 1
        if state != changes[-1][1]:
            changes.append((time.monotonic() - start, state))
    return changes, (time.monotonic() - start) / max(reads, 1)


def durations(changes, state):
    """How long each whole stretch of `state` lasted (the first and the last stretch may be cut, so left out)."""
    return [round(changes[i + 1][0] - changes[i][0], 3) for i in range(1, len(changes) - 1) if changes[i][1] == state]


def report(front_end, what, values, sample_seconds):
    shown = ", ".join(f"{value:.3f}" for value in values) or "none seen"
    lowest = f"; shortest {min(values):.3f} s" if values else ""
    print(f"{front_end}: {what}: {shown} s{lowest} (one read every {sample_seconds * 1000:.1f} ms)")


def wait_for(condition, description, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.01)
    raise SystemExit(f"timed out waiting for {description}")


# --- the terminal ----------------------------------------------------------------------------------------
class Terminal:
    COLUMNS, ROWS = 80, 30
    TOP, LEFT = (30 - 25) // 2, (80 - 40) // 2

    def __init__(self, program, work):
        self.socket = os.path.join(work, "tmux.socket")
        lesson = os.path.join(work, "terminal")
        os.makedirs(lesson)
        self.tmux("new-session", "-d", "-s", "probe", "-x", str(self.COLUMNS), "-y", str(self.ROWS),
                  f"cd '{lesson}' && exec '{program}' --terminal 2>stderr.txt")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *arguments], check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "probe", *keys)

    def text_at(self, row, column, length):
        lines = self.tmux("capture-pane", "-p", "-t", "probe").split("\n")
        line = lines[self.TOP + row - 1] if self.TOP + row - 1 < len(lines) else ""
        return line[self.LEFT + column - 1:self.LEFT + column - 1 + length].ljust(length)

    def shows_at(self, row, column, text):
        return self.text_at(row, column, len(text)) == text

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def probe_terminal(program, work, speed):
    screen = Terminal(program, work)
    try:
        wait_for(lambda: screen.shows_at(11, 1, "CAPS LOCK ON"), "the caps-lock notice")
        screen.keys("q")
        wait_for(lambda: screen.shows_at(21, 2, "PRESS S"), "the title")
        screen.keys("S")
        wait_for(lambda: screen.shows_at(9, 1, "") and "BRENAX.03" in screen.tmux("capture-pane", "-p", "-t", "probe"),
                 "the login prompt")
        screen.keys("BRENAX.03", "Enter")
        wait_for(lambda: "(OPA, OPB" in screen.tmux("capture-pane", "-p", "-t", "probe"), "the section prompt")
        screen.keys("OPA", "Enter")
        wait_for(lambda: "PRESS C" in screen.tmux("capture-pane", "-p", "-t", "probe"), "the instructions")
        screen.keys("C")
        wait_for(lambda: "3. FAST" in screen.tmux("capture-pane", "-p", "-t", "probe"), "the speeds")
        screen.keys(speed, "Enter")
        wait_for(lambda: screen.shows_at(20, 1, SPELLING_LEGEND), "the spelling question")
        changes, step = transitions(lambda: screen.text_at(19, 1, 40).find("XXXXX"), 5.25 * MARKER_STEPS[speed])
        report("terminal", f"the marker's steps at speed {speed}", [d for s in range(0, 40, 10) for d in durations(changes, s + 1)],
               step)
        wait_for(lambda: screen.shows_at(19, 12, "XXXXX"), "the marker on choice 2")
        screen.keys("k")  # BEACH takes ES, choice 1: a wrong answer
        changes, step = transitions(lambda: screen.text_at(15, 10, 5), 2.5)
        report("terminal", '"WRONG" on', durations(changes, "WRONG"), step)
        report("terminal", '"WRONG" off', durations(changes, "     "), step)
        screen.keys("F10")
        wait_for(lambda: screen.shows_at(9, 1, "STOPPED AT QUESTION"), "the stop screen")
        changes, step = transitions(lambda: screen.text_at(20, 1, 23), 2.5)
        report("terminal", '"STOP! CALL THE TEACHER." on', durations(changes, "STOP! CALL THE TEACHER."), step)
        report("terminal", '"STOP! CALL THE TEACHER." off', durations(changes, " " * 23), step)
        wait_for(lambda: "YOUR CHOICE" in screen.tmux("capture-pane", "-p", "-t", "probe"), "the teacher's menu")
        screen.keys("1", "Enter")
    finally:
        screen.close()


# --- the window --------------------------------------------------------------------------------------------
class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Window:
    def __init__(self, program, work):
        display_read, display_write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display_write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(display_write,), stderr=subprocess.DEVNULL)
        os.close(display_write)
        display = os.read(display_read, 64).decode().strip()
        os.close(display_read)
        os.environ["DISPLAY"] = f":{display}"
        lesson = os.path.join(work, "window")
        os.makedirs(lesson)
        self.program = subprocess.Popen([program, "--window"], cwd=lesson, stderr=subprocess.DEVNULL,
                                        env={**os.environ, "SDL_AUDIODRIVER": "dummy"})
        wait_for(lambda: self.search() != "", "the window")
        self.window = int(self.search())
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window)], check=True)
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", str(self.window)], capture_output=True, text=True,
            check=True).stdout.split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        # The picture: 4:3, as large as fits, centred.
        self.width = min(width, height * 4 // 3)
        self.height = self.width * 3 // 4
        self.x, self.y = (width - self.width) // 2, (height - self.height) // 2
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = self.xlib.XOpenDisplay(None)

    @staticmethod
    def search():
        found = subprocess.run(["xdotool", "search", "--name", "^Manyfold"], capture_output=True, text=True)
        return found.stdout.split("\n")[0]

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)

    def lit(self, row, column, length):
        """Whether any pixel of the text cells is not black: a screenshot of just these cells."""
        left = self.x + (column - 1) * 8 * self.width // 320
        top = self.y + (row - 1) * 8 * self.height // 200
        width = max(1, length * 8 * self.width // 320)
        height = max(1, 8 * self.height // 200)
        image = self.xlib.XGetImage(self.display, self.window, left, top, width, height, 0xFFFFFFFF, 2)
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.xlib.XDestroyImage(image)
        return any(data[0::4]) or any(data[1::4]) or any(data[2::4])

    def close(self):
        self.program.kill()
        self.program.wait()
        self.xvfb.kill()
        self.xvfb.wait()


def probe_window(program, work, speed):
    screen = Window(program, work)
    try:
        time.sleep(1)
        screen.keys("q")
        time.sleep(0.5)
        screen.type("S")
        time.sleep(0.5)
        screen.type("BRENAX.03")
        screen.keys("Return")
        time.sleep(0.5)
        screen.type("OPA")
        screen.keys("Return")
        time.sleep(0.5)
        screen.type("C")
        time.sleep(0.5)
        screen.type(speed)
        screen.keys("Return")
        wait_for(lambda: screen.lit(20, 3, 2), "the spelling legend")
        changes, step = transitions(lambda: tuple(screen.lit(19, 2 + 10 * n, 5) for n in range(4)),
                                    5.25 * MARKER_STEPS[speed])
        report("window", f"the marker's steps at speed {speed}",
               [d for n in range(4) for d in durations(changes, tuple(m == n for m in range(4)))], step)
        wait_for(lambda: screen.lit(19, 12, 5), "the marker on choice 2")
        screen.keys("k")
        changes, step = transitions(lambda: screen.lit(15, 10, 5), 2.5)
        report("window", '"WRONG" on', durations(changes, True), step)
        report("window", '"WRONG" off', durations(changes, False), step)
        screen.keys("F10")
        wait_for(lambda: screen.lit(9, 1, 19), "the stop screen")
        changes, step = transitions(lambda: screen.lit(20, 1, 23), 2.5)
        report("window", '"STOP! CALL THE TEACHER." on', durations(changes, True), step)
        report("window", '"STOP! CALL THE TEACHER." off', durations(changes, False), step)
    finally:
        screen.close()


def main():
    program = os.path.realpath(sys.argv[1])
    arguments = sys.argv[2:]
    speed = "3"
    if arguments[:1] == ["--speed"] and len(arguments) > 1 and arguments[1] in MARKER_STEPS:
        speed, arguments = arguments[1], arguments[2:]
    front_ends = arguments or ["terminal", "window"]
    work = tempfile.mkdtemp()
    try:
        for front_end in front_ends:
            {"terminal": probe_terminal, "window": probe_window}[front_end](program, work, speed)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

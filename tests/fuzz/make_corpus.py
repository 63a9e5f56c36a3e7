#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into tests/fuzz/corpus/<target>/: a few inputs each, made from the
lesson's own items and steps, so that fuzzing starts from inputs that reach deep into the program.

The targets read their inputs with libFuzzer's FuzzedDataProvider: numbers and choices come from the end
of the input, texts and key bytes from its front (a text ends at a backslash followed by another byte).
The terminal's key decoder reads pieces of bytes instead (see terminal_pieces).
Run it again after changing what a target reads: python3 tests/fuzz/make_corpus.py
Inputs that fuzzing once found faults with are kept beside these seeds, under names of their own.
"""
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus"
ENTER, BACKSPACE, ESCAPE, TAB = b"\r", b"\b", b"\x1b", b"\t"
LEFT = b"\x00\x4b"  # a key without a character: 0 and the scan code of the Left arrow


def text(value: bytes) -> bytes:
    """A text as FuzzedDataProvider's random-length string reads it: backslashes doubled, then the end."""
    return value.replace(b"\\", b"\\\\") + b"\\ "


def from_end(*values: int) -> bytes:
    """One-byte numbers read from the end of the input, in the order they are read."""
    return bytes(reversed(values))


def line_input(prompt: bytes, keys: bytes, row: int, column: int, as_number: bool) -> bytes:
    # Read: the row (1 to 24), the column (1 to 40), whether it is a number, the prompt, then the keys.
    return text(prompt) + keys + from_end(row - 1, column - 1, int(as_number))


def sentence(singular: bytes, sentence_text: bytes, answer: bytes, tries: list) -> bytes:
    # Read: the three texts; then for each try whether it is the answer (from the end) or else its keys.
    front = text(singular) + text(sentence_text) + text(answer)
    choices = []
    for typed in tries:
        choices.append(1 if typed is None else 0)
        if typed is not None:
            front += text(typed)
    return front + from_end(*choices)


def whole_program(steps: list, clock: bytes = b"\x06" * 6) -> bytes:
    # Every number is read from the end, so the input is the reversed order in which they are read: the
    # clock first, then each step's kind and what the step reads.
    return bytes(reversed(clock + bytes(steps)))


AS_ASKED, TEACHER_KEY, FOLDER_FAULT, FOLDER_MENDED = 6, 4, 8, 9


def zoned(fields: list) -> bytes:
    """Header fields, each but the last followed by spaces up to the next multiple of 14 above its end."""
    line = b""
    for field in fields[:-1]:
        line += field
        line += b" " * (14 - len(line) % 14)
    return line + fields[-1]


def score_file(name: bytes, login: bytes, section: bytes, scores: list, logs: dict, line_end=b"\r\n") -> bytes:
    names = b"".join(login + section for _ in scores)
    groups = b"".join(b"OVERALL SCORES FOR " + login + b": " + (b" %d" % s if s >= 0 else b"%d" % s) for s in scores)
    header = zoned([name, b"04-02-1997", b"10:20:30", names, b" " * 40 + groups])
    return header + line_end + b"".join(logs.get(slot, b"") + line_end for slot in range(1, 101))


BEACH = b" 1. BEACH TURKEY HAS MANY ------. "

# The gaps terminal_keys_fuzz.cpp chooses from: 0, 1 tick, the Esc wait less 1, the Esc wait, and so on.
NO_GAP, ONE_TICK, JUST_BEFORE_ESC_WAIT, ESC_WAIT, AFTER_ESC_WAIT, JUST_BEFORE_CHORD_WAIT, CHORD_WAIT = range(7)


def terminal_pieces(*pieces) -> bytes:
    """Bytes as the terminal's reads bring them: each (gap, bytes) read comes that gap after the one before,
    in pieces of at most 32 bytes, each after a header byte with its gap (low 3 bits) and length less 1."""
    out = b""
    for gap, data in pieces:
        while data:
            chunk, data = data[:32], data[32:]
            out += bytes([gap | (len(chunk) - 1) << 3]) + chunk
            gap = NO_GAP
    return out

seeds = {
    "line_input": {
        "menu-choice": line_input(b"YOUR CHOICE: ", b"4" + ENTER, 21, 1, False),
        "login-name": line_input(b"", b"BRENAX.03" + ENTER, 13, 1, False),
        "long-line-wraps-and-scrolls": line_input(b"", b"A" * 300 + BACKSPACE + b"B" + ENTER, 24, 30, False),
        "editing-keys": line_input(b"", b'  "JO,BS" X' + LEFT + ESCAPE + TAB + b"OX,EN" + BACKSPACE + ENTER, 10, 38, False),
        "number": line_input(b"", b"2.5X" + ENTER, 11, 1, True),
    },
    "sentence": {
        "beach-wrong-then-right": sentence(b"BEACH", b"TURKEY HAS MANY ------.", b"BEACHES", [b"BEACH", None]),
        "five-dashes": sentence(b"MOUSE", b"THE CAT CAUGHT TWO -----.", b"MICE", [None]),
        "no-blank": sentence(b"OX", b"NO BLANK HERE", b"OXEN", [b"oxen", b'"OXEN"', None]),
        "empty-answer": sentence(b"", b"------", b"", [b"", None]),
    },
    "whole_program": {
        "every-step-right": whole_program([AS_ASKED] * 3000),
        "teacher-key-at-item-three": whole_program([AS_ASKED] * 200 + [TEACHER_KEY] + [AS_ASKED] * 100),
        "failing-saves": whole_program([AS_ASKED] * 60 + [FOLDER_FAULT, 2] + [TEACHER_KEY] + [AS_ASKED] * 40
                                       + [FOLDER_MENDED] + [AS_ASKED] * 40),
        "keys-and-bursts": whole_program([1, 65, 2, 20, 3, 59, 0, 5, 6] * 20, clock=b"\xff" * 6),
    },
    "score_file_reader": {
        "stop-before-sign-in": score_file(b".KVX", b"", b"", [], {}),
        "item-wrong-then-right": score_file(b"ABRENAX.KVX", b"BRENAX.0", b"OPA", [1], {
            1: BEACH + b" 2 WRONG// 1 RIGHT// 1 WRONG// 3 RIGHT//BEACH WRONGBEACHES RIGHT",
            2: b" 2. GRASS PLEASE DO NOT WALK ON THE ------. "}),
        "saved-twice-cut-in-a-choice": score_file(b"CAL.KVX", b"AL", b"OPC", [-3, -3], {1: BEACH + b" 2 "}),
        "lf-line-ends": score_file(b"ABRENAX.KVX", b"BRENAX.0", b"OPA", [0], {1: BEACH}, line_end=b"\n"),
    },
    "terminal_keys": {
        "typed_line": terminal_pieces((NO_GAP, b"BRENAX.03\r")),
        "arrows_and_editing": terminal_pieces((NO_GAP, b"\x1b[A\x1bOD\x1b[1;5C\x1b[3~\x1b[2$\x1b[5^\x7f\x08")),
        "function_keys": terminal_pieces((NO_GAP, b"\x1bOP\x1b[11~\x1b[[A\x1b[1;2P\x1bO2P\x1b[21~\x1b[21;5~\x1b[34~\x1b\x1b[21~")),
        "teacher_chord": terminal_pieces((NO_GAP, b"\x14"), (JUST_BEFORE_ESC_WAIT, b"\x14"), (NO_GAP, b"\x14"),
                                         (CHORD_WAIT, b"\x14")),
        "lone_escape_then_keys": terminal_pieces((NO_GAP, b"\x1b"), (ESC_WAIT, b"[A"), (NO_GAP, b"\x1b"),
                                                 (JUST_BEFORE_ESC_WAIT, b"[A")),
        "alt_letters": terminal_pieces((NO_GAP, b"\x1ba\x1b7\x1b?\x1b \x1b["), (ONE_TICK, b"x"), (AFTER_ESC_WAIT, b"y")),
        "answers_and_mouse": terminal_pieces(
            (NO_GAP, b"\x1b[?1;2c\x1b[?2004;2$y\x1b[M !!\x1b[<0;3;4M\x1b[32;3;4M\x1b[I")),
        "strings": terminal_pieces((NO_GAP, b"\x1b]11;rgb:0000/0000/0000\x07\x1b]0;title\x1b\\\x1bP1$r\x07m\x1b\\"
                                            b"\x1b_G\x1b\\\x1b^pm\x1b\\\x1bXs\x1b\\")),
        "bracketed_paste": terminal_pieces((NO_GAP, b"\x1b[200~OPA\r\x1b[201~")),
        "split_sequence": terminal_pieces((NO_GAP, b"\x1b"), (ONE_TICK, b"[2"), (ONE_TICK, b"1;2~")),
        "never_ending_string": terminal_pieces((NO_GAP, b"\x1b]" + b"a" * 60), (AFTER_ESC_WAIT, b"ok")),
        "utf8": terminal_pieces((NO_GAP, "é ě ─".encode() + b"\x1b\xc3\xa9\x1b[\xc4\x9b")),
    },
}

for target, inputs in seeds.items():
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in inputs.items():
        (folder / name).write_bytes(data)

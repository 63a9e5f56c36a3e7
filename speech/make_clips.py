#!/usr/bin/env python3
"""The lesson's recorded words, made from the bank with Debian's Festival and its HTS US English voice,
and encoded as Ogg Opus: three clips for every item (its singular, its plural, its completed sentence).

    make_clips.py make TABLE_PROGRAM     writes speech/clips/ afresh, with its list clips.tsv
    make_clips.py check TABLE_PROGRAM    holds the committed clips against what `make` gives today

TABLE_PROGRAM is the build's manyfold_clip_table, which prints the bank's clips as the lesson speaks them,
so the bank is written once, in the program. Both commands first hold every plural's ending, as Festival
says it (the last phones of the utterance's Segment relation), against the item's sound class, and name
each item where they disagree; lexicon.scm beside this script says such a word as the lesson teaches it.

`check` makes the speech again and compares, clip by clip: the text with today's bank, Festival's samples
with the checksum the list keeps, the encoder's options with this script's, the encoded length with the
samples', and the decoded clip's levels (sox): never empty, never clipped, a length that fits its text.
"""
import concurrent.futures
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
CLIPS = HERE / "clips"
LIST = CLIPS / "clips.tsv"
LEXICON = HERE / "lexicon.scm"
VOICE = "cmu_us_slt_arctic_hts"
LEVEL = 0.7  # of the voice's own, 3 dB below it
# Opus at 24 kbit/s; no room kept for tags that nobody adds; each clip's stream numbered by its place, so
# that the same speech always gives the same bytes.
ENCODER_OPTIONS = ["--bitrate", "24", "--padding", "0"]
LIST_HEADER = (f"# voice {VOICE} at {LEVEL} of its level; opusenc {' '.join(ENCODER_OPTIONS)} --serial N (N: the clip's place from 1)\n"
               "# file\titem\tkind\tsound\twave-sha256\ttext\n")
SAMPLE_RATE = 32000  # the voice's; Opus keeps 48000 samples a second
OPUS_RATE = 48000
# A clip fits its text: between these many seconds per letter, besides the voice's pauses.
SECONDS_PER_LETTER = (0.035, 0.20)
PAUSES_SECONDS = (0.15, 0.9)
QUIET_DB = -40.0  # the first and last 20 ms of a clip are quieter than this: nothing is cut off


@dataclass
class Clip:
    file: str
    item: int
    kind: str
    sound: str
    text: str
    place: int  # in the bundle, from 0


def read_table(program):
    lines = subprocess.run([program], check=True, capture_output=True, text=True).stdout.splitlines()
    clips = []
    for place, line in enumerate(lines):
        file, item, kind, sound, text = line.split("\t")
        clips.append(Clip(file, int(item), kind, sound, text, place))
    return clips


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# Says each text into its wave file and prints its phones (name and whether a vowel, from the voice's
# phone set), one clip a line. The bank is in capitals, which Festival would spell out letter by letter.
# The voice's loudest words reach full scale; 3 dB less leaves the encoder room.
SAY = """
(voice_{voice})
(load {lexicon})
(define (manyfold_say text file)
  (let ((utt (SynthText text)))
    (utt.wave.rescale utt {level})
    (utt.save.wave utt file 'riff)
    (format t "PHONES %s" file)
    (mapcar (lambda (seg) (format t " %s:%s" (item.name seg) (item.feat seg 'ph_vc)))
            (utt.relation.items utt 'Segment))
    (format t "\\n")))
"""


def festival_batch(clips, folder):
    script = SAY.format(voice=VOICE, lexicon=scheme_string(str(LEXICON)), level=LEVEL)
    for clip in clips:
        script += f"(manyfold_say {scheme_string(clip.text.lower())} {scheme_string(str(folder / wave_name(clip)))})\n"
    path = folder / f"say-{clips[0].place}.scm"
    path.write_text(script)
    out = subprocess.run(["festival", "-b", str(path)], check=True, capture_output=True, text=True).stdout
    phones = {}
    for line in out.splitlines():
        if line.startswith("PHONES "):
            fields = line.split(" ")
            phones[Path(fields[1]).name] = [tuple(field.rsplit(":", 1)) for field in fields[2:]]
    return phones


def wave_name(clip):
    return clip.file.replace(".opus", ".wav")


def synthesize(clips, folder):
    """Every clip's wave in `folder`, and its phones (name, vowel) without the pauses before and after."""
    jobs = max(1, min(6, os.cpu_count() or 1))
    batches = [clips[start::jobs] for start in range(jobs)]
    phones = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for found in pool.map(lambda batch: festival_batch(batch, folder), [b for b in batches if b]):
            phones.update(found)
    said = {}
    for clip in clips:
        segments = phones.get(wave_name(clip), [])
        while segments and segments[-1][0] == "pau":
            segments = segments[:-1]
        while segments and segments[0][0] == "pau":
            segments = segments[1:]
        said[clip.file] = segments
    return said


def ending_agrees(sound, segments):
    names = [name for name, _ in segments]
    if sound == "S":
        return names[-1:] == ["s"]
    if sound == "Z":
        return names[-1:] == ["z"]
    if sound == "EZ":
        return len(segments) >= 2 and names[-1] == "z" and segments[-2][1] == "+"
    return True  # OTHER: the plural is the singular, or irregular


def ending_problems(clips, said):
    problems = []
    for clip in clips:
        if clip.kind != "plural":
            continue
        segments = said[clip.file]
        if not segments or not ending_agrees(clip.sound, segments):
            spoken = " ".join(name for name, _ in segments) or "nothing"
            problems.append(f"item {clip.item} {clip.text}: the bank says {clip.sound}, the voice says {spoken}")
    return problems


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def encode(clip, wave, opus):
    subprocess.run(["opusenc", "--quiet", *ENCODER_OPTIONS, "--serial", str(clip.place + 1), str(wave), str(opus)],
                   check=True)


def make(clips):
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        said = synthesize(clips, folder)
        problems = ending_problems(clips, said)
        if problems:
            fail(problems, "plurals whose spoken ending is not their sound class (add them to lexicon.scm)")
        for old in CLIPS.glob("*.opus"):
            old.unlink()
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            list(pool.map(lambda clip: encode(clip, folder / wave_name(clip), CLIPS / clip.file), clips))
        rows = [f"{c.file}\t{c.item}\t{c.kind}\t{c.sound}\t{sha256(folder / wave_name(c))}\t{c.text}\n" for c in clips]
        LIST.write_text(LIST_HEADER + "".join(rows))
    total = sum((CLIPS / clip.file).stat().st_size for clip in clips)
    print(f"{len(clips)} clips, {total} bytes, in {CLIPS}")


def read_list():
    text = LIST.read_text()
    rows = [line.split("\t") for line in text.splitlines() if not line.startswith("#")]
    return text, {row[0]: row for row in rows}


def opus_length(path):
    """Samples at 48 kHz, from the stream's header (its pre-skip) and its last page's granule position."""
    data = Path(path).read_bytes()
    pre_skip = struct.unpack_from("<H", data, data.index(b"OpusHead") + 10)[0]
    last = data.rindex(b"OggS")
    return struct.unpack_from("<q", data, last + 6)[0] - pre_skip


def wave_length(path):
    data = Path(path).read_bytes()
    return (len(data) - data.index(b"data") - 8) // 2


def sox_stats(wave, effects=()):
    out = subprocess.run(["sox", str(wave), "-n", *effects, "stats"], check=True, capture_output=True,
                         text=True).stderr
    stats = {}
    for line in out.splitlines():
        key, _, value = line.rpartition(" ")
        if key.strip() in ("Pk lev dB", "RMS lev dB", "Length s"):
            stats[key.strip()] = float(value)
    return stats


def level_problems(clip, opus, scratch):
    """The decoded clip: not empty, not clipped, not cut off, and as long as its text."""
    decoded = scratch / ("decoded-" + wave_name(clip))
    subprocess.run(["opusdec", "--quiet", "--rate", str(SAMPLE_RATE), str(opus), str(decoded)], check=True)
    stats = sox_stats(decoded)
    letters = sum(character.isalnum() for character in clip.text)
    shortest = PAUSES_SECONDS[0] + letters * SECONDS_PER_LETTER[0]
    longest = PAUSES_SECONDS[1] + letters * SECONDS_PER_LETTER[1]
    problems = []
    if stats["Pk lev dB"] >= 0:
        problems.append(f"its peak is {stats['Pk lev dB']} dBFS")
    if stats["RMS lev dB"] < -50:
        problems.append(f"it is nearly silent ({stats['RMS lev dB']} dB)")
    if not shortest <= stats["Length s"] <= longest:
        problems.append(f"it lasts {stats['Length s']} s, not {shortest:.2f} to {longest:.2f} s for {letters} letters")
    for end, effects in (("start", ["trim", "0", "0.02"]), ("end", ["reverse", "trim", "0", "0.02"])):
        edge = sox_stats(decoded, effects)["RMS lev dB"]
        if edge > QUIET_DB:
            problems.append(f"its {end} is not quiet ({edge} dB): the speech is cut off")
    return problems


def check(clips):
    text, listed = read_list()
    problems = []
    if not text.startswith(LIST_HEADER):
        problems.append("clips.tsv was made with another voice or other encoder options than this script's")
    per_item = {}
    for clip in clips:
        per_item.setdefault(clip.item, []).append(clip.kind)
    problems += [f"item {item} has clips {kinds}, not its singular, plural and sentence"
                 for item, kinds in per_item.items() if kinds != ["singular", "plural", "sentence"]]
    listed_names = list(listed)
    if listed_names != [clip.file for clip in clips]:
        problems.append("clips.tsv does not list today's bank's clips in the bank's order")
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        said = synthesize(clips, scratch)
        problems += ending_problems(clips, said)
        for clip in clips:
            row = listed.get(clip.file)
            opus = CLIPS / clip.file
            name = f"item {clip.item} {clip.kind} ({clip.file})"
            if row is None or not opus.is_file():
                problems.append(f"{name}: not in speech/clips/")
                continue
            if row[5] != clip.text:
                problems.append(f"{name}: made for \"{row[5]}\", the bank says \"{clip.text}\"")
            wave = scratch / wave_name(clip)
            if row[4] != sha256(wave):
                problems.append(f"{name}: the voice says \"{clip.text}\" otherwise now")
            if opus_length(opus) * SAMPLE_RATE != wave_length(wave) * OPUS_RATE:
                problems.append(f"{name}: its encoded length is not that of the speech")
            problems += [f"{name}: {problem}" for problem in level_problems(clip, opus, scratch)]
    if problems:
        fail(problems, "clips that are not what `make_clips.py make` gives for today's bank")
    total = sum((CLIPS / clip.file).stat().st_size for clip in clips)
    print(f"{len(clips)} clips agree with the bank, {total} bytes")


def fail(problems, what):
    print(f"make_clips.py: {len(problems)} {what}:", file=sys.stderr)
    for problem in problems:
        print("  " + problem, file=sys.stderr)
    sys.exit(1)


def main(arguments):
    if len(arguments) != 2 or arguments[0] not in ("make", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    clips = read_table(arguments[1])
    make(clips) if arguments[0] == "make" else check(clips)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Quelmor's standard MIDI file reader against midicsv and mido, in one run.

Usage: midi_file_readers.py BUILD_FOLDER. Writes a type-1 file of 100,000 notes
with mido (a tempo track, then four tracks of 25,000 notes on channels 1 to 4,
running status, NoteOns of velocity 0 ending the notes) into BUILD/peers/midi, and
times three readers on it:
- Quelmor: its benchmark program (BM_ReadMIDIfile_100000Notes: the import's
  reading, from the open dialog's answer to the records merged in memory), given
  the file by QM_BENCH_MIDI_FILE;
- midicsv (a C program), as a whole process writing its listing to /dev/null,
  less its start-up: the same process on a file of one note;
- mido, in process: mido.MidiFile(path).
Each time is the median of several runs. Checks that midicsv and mido find the
100,000 notes, and prints the times and the ratios of the peers' times to
Quelmor's. Exits 1 when a reader fails or Quelmor is slower than midicsv or less
than 30 times faster than mido.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import mido

NOTES_PER_TRACK = 25000
TRACKS = 4
RUNS = 15


def write_files(folder):
    os.makedirs(folder, exist_ok=True)
    big = os.path.join(folder, "notes-100000.mid")
    f = mido.MidiFile(type=1, ticks_per_beat=480)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    f.tracks.append(meta)
    for t in range(TRACKS):
        track = mido.MidiTrack()
        for i in range(NOTES_PER_TRACK):
            key = 48 + 12 * t + i % 12
            track.append(mido.Message("note_on", channel=t, note=key, velocity=64, time=t if i == 0 else 80))
            track.append(mido.Message("note_on", channel=t, note=key, velocity=0, time=400))
        f.tracks.append(track)
    f.save(big)
    tiny = os.path.join(folder, "one-note.mid")
    f = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack()
    track.append(mido.Message("note_on", note=60, velocity=64, time=0))
    track.append(mido.Message("note_on", note=60, velocity=0, time=480))
    f.tracks.append(track)
    f.save(tiny)
    return big, tiny


def quelmor_ms(build, path):
    env = dict(os.environ, QM_BENCH_MIDI_FILE=path)
    out = subprocess.run([os.path.join(build, "bench_midi_file_reader_bench"),
                          "--benchmark_filter=^BM_ReadMIDIfile_100000Notes$", "--benchmark_repetitions=7",
                          "--benchmark_format=json"], env=env, check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            raise RuntimeError("Quelmor's reader: " + b.get("error_message", "failed"))
        if b["name"].endswith("_median"):
            return b["real_time"] * scale[b["time_unit"]]
    raise RuntimeError("Quelmor's benchmark gave no median")


def process_ms(command):
    times = []
    for _ in range(RUNS):
        t0 = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - t0) * 1e3)
    return statistics.median(times)


def midicsv_notes(path):
    out = subprocess.run(["midicsv", path], check=True, capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if ", Note_on_c," in line and not line.endswith(", 0"))


def mido_ms(path):
    mido.MidiFile(path)   # warms the interpreter up
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        f = mido.MidiFile(path)
        times.append((time.perf_counter() - t0) * 1e3)
    notes = sum(1 for track in f.tracks for m in track if m.type == "note_on" and m.velocity > 0)
    return statistics.median(times), notes


def main(build):
    big, tiny = write_files(os.path.join(build, "peers", "midi"))
    notes = TRACKS * NOTES_PER_TRACK
    ours = quelmor_ms(build, big)
    if midicsv_notes(big) != notes:
        print("midicsv does not find the %d notes" % notes)
        return 1
    csv = process_ms(["midicsv", big, "/dev/null"]) - process_ms(["midicsv", tiny, "/dev/null"])
    theirs, mido_notes = mido_ms(big)
    if mido_notes != notes:
        print("mido does not find the %d notes" % notes)
        return 1
    print("reading %s (%d bytes, %d notes)" % (os.path.basename(big), os.path.getsize(big), notes))
    print("reader                                    ms    its time / Quelmor's")
    print("Quelmor (import's reading)          %9.2f" % ours)
    print("midicsv 1.1 (process less start-up) %9.2f    %6.1f" % (csv, csv / ours))
    print("mido %-30s %9.2f    %6.1f" % (mido.__version__ + " (in process)", theirs, theirs / ours))
    failed = csv < ours or theirs < 30 * ours
    if failed:
        print("goal missed: Quelmor must be at least as fast as midicsv and 30 times faster than mido")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

#!/usr/bin/python3
"""Writes the corpus of standard MIDI files that the reader's tests read.

Usage: midi_corpus.py FOLDER. Writes into FOLDER good files (by mido and by
midicsv's csvmidi: types 0, 1 and 2, several tracks, running status, a change of
tempo, system exclusive) and broken ones, one per way a file can be broken (each
made from a good file, its bytes changed). Writes FOLDER/MANIFEST, a line a file:

    NAME<TAB>GRADE<TAB>TRACK<TAB>REASON

GRADE is what the reader must grade the file (validated, complete, incomplete,
invalid), TRACK the track where the error is (-1 none), REASON the beginning of
the reason it must give ("" none). For each good file, NAME.messages lists its
channel messages as mido reads them, in the order and at the dates in ms the
reader must give them (midi_listing.py --messages). Exits 3 when mido or csvmidi
is missing.
"""
import os
import subprocess
import sys

try:
    import mido
except ImportError:
    sys.exit(3)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midi_listing  # noqa: E402

CSVMIDI = "/usr/bin/csvmidi"

MANIFEST = []


def entry(name, grade, track=-1, reason=""):
    MANIFEST.append("%s\t%s\t%d\t%s" % (name, grade, track, reason))


def notes(track, channel, keys, length, gap, velocity=64, start=0):
    """Notes of keys one after the other: each lasts length ticks, gap ticks apart."""
    first = True
    for k in keys:
        track.append(mido.Message("note_on", channel=channel, note=k, velocity=velocity,
                                  time=start if first else gap))
        track.append(mido.Message("note_off", channel=channel, note=k, velocity=0, time=length))
        first = False


def save_mido(folder, name, f, grade="validated"):
    """Saves f, with its listing, and its line of the manifest."""
    f.save(os.path.join(folder, name))
    with open(os.path.join(folder, name + ".messages"), "w") as out:
        out.write(midi_listing.messages(os.path.join(folder, name)))
    entry(name, grade)


def good_mido(folder):
    # Type 0, 480 ticks a beat at 500,000 µs: a beat is 500 ms. mido writes running
    # status for the notes that follow each other on one channel.
    f = mido.MidiFile(type=0, ticks_per_beat=480)
    t = mido.MidiTrack()
    t.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    t.append(mido.MetaMessage("track_name", name="running status", time=0))
    notes(t, 0, [60, 62, 64, 65, 67], 240, 240, start=480)
    f.tracks.append(t)
    save_mido(folder, "mido_type0_running_status.mid", f)

    # Type 1: a track of meta events, two of notes on channels 1 and 3, some on the
    # same ticks, so that the merge puts the first track's first.
    f = mido.MidiFile(type=1, ticks_per_beat=96)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("time_signature", numerator=3, denominator=4, time=0))
    meta.append(mido.MetaMessage("set_tempo", tempo=750000, time=0))
    meta.append(mido.MetaMessage("key_signature", key="D", time=0))
    f.tracks.append(meta)
    one = mido.MidiTrack()
    one.append(mido.Message("program_change", channel=0, program=10, time=0))
    notes(one, 0, [60, 64, 67, 72], 48, 48)
    f.tracks.append(one)
    three = mido.MidiTrack()
    three.append(mido.Message("control_change", channel=2, control=7, value=100, time=0))
    notes(three, 2, [48, 55, 52], 96, 96)
    f.tracks.append(three)
    save_mido(folder, "mido_type1_three_tracks.mid", f)

    # A change of tempo after the first: passed over, the first ruling every date.
    f = mido.MidiFile(type=1, ticks_per_beat=120)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("set_tempo", tempo=400000, time=0))
    meta.append(mido.MetaMessage("set_tempo", tempo=800000, time=480))
    f.tracks.append(meta)
    t = mido.MidiTrack()
    notes(t, 0, [60, 61, 62, 63, 64, 65, 66, 67], 60, 60)
    f.tracks.append(t)
    save_mido(folder, "mido_tempo_change.mid", f)

    # System exclusive among every kind of channel message, and no tempo at all: the
    # standard 500,000 µs a beat.
    f = mido.MidiFile(type=0, ticks_per_beat=1000)
    t = mido.MidiTrack()
    t.append(mido.Message("sysex", data=[0x7E, 0x7F, 0x09, 0x01], time=0))
    t.append(mido.Message("program_change", channel=0, program=5, time=10))
    t.append(mido.Message("control_change", channel=0, control=1, value=64, time=10))
    t.append(mido.Message("note_on", channel=0, note=60, velocity=90, time=0))
    t.append(mido.Message("polytouch", channel=0, note=60, value=30, time=100))
    t.append(mido.Message("aftertouch", channel=0, value=20, time=100))
    t.append(mido.Message("pitchwheel", channel=0, pitch=-2000, time=100))
    t.append(mido.Message("sysex", data=list(range(120)), time=50))
    t.append(mido.Message("note_off", channel=0, note=60, velocity=40, time=50))
    t.append(mido.MetaMessage("text", text="x" * 150, time=0))
    f.tracks.append(t)
    save_mido(folder, "mido_sysex_no_tempo.mid", f)

    # Type 2: five tracks, four items; the meta events and the first item are read.
    f = mido.MidiFile(type=2, ticks_per_beat=100)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage("set_tempo", tempo=1000000, time=0))
    f.tracks.append(meta)
    for item in range(4):
        t = mido.MidiTrack()
        notes(t, 0, [60 + item, 70 + item], 50, 50)
        f.tracks.append(t)
    save_mido(folder, "mido_type2_four_items.mid", f, "complete")

    # A delta of 30,000 ticks at 96 a beat and 1,000,000 µs: 312,500 ms.
    f = mido.MidiFile(type=0, ticks_per_beat=96)
    t = mido.MidiTrack()
    t.append(mido.MetaMessage("set_tempo", tempo=1000000, time=0))
    t.append(mido.Message("note_on", channel=0, note=60, velocity=64, time=0))
    t.append(mido.Message("note_off", channel=0, note=60, velocity=0, time=30000))
    f.tracks.append(t)
    save_mido(folder, "mido_long_delta.mid", f)


CSV_TYPE1 = """0, 0, Header, 1, 2, 240
1, 0, Start_track
1, 0, Title_t, "csvmidi"
1, 0, Tempo, 600000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Program_c, 1, 20
2, 0, Note_on_c, 1, 60, 80
2, 0, Note_on_c, 1, 64, 80
2, 120, Note_on_c, 1, 60, 0
2, 120, Note_on_c, 1, 64, 0
2, 240, System_exclusive, 3, 65, 16, 66
2, 240, Note_on_c, 1, 67, 70
2, 360, Pitch_bend_c, 1, 9000
2, 480, Note_off_c, 1, 67, 0
2, 480, Control_c, 1, 123, 0
2, 480, End_track
0, 0, End_of_file
"""

CSV_TYPE0 = """0, 0, Header, 0, 1, 384
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Note_on_c, 0, 72, 100
1, 192, Note_off_c, 0, 72, 0
1, 192, Note_on_c, 0, 74, 100
1, 384, Note_off_c, 0, 74, 0
1, 384, End_track
0, 0, End_of_file
"""


def good_csvmidi(folder):
    for name, csv, options in (("csvmidi_type1_running_status.mid", CSV_TYPE1, []),
                               ("csvmidi_type0_expanded.mid", CSV_TYPE0, ["-x"])):
        path = os.path.join(folder, name)
        subprocess.run([CSVMIDI] + options + ["-z", "-", path], input=csv.encode(), check=True)
        with open(path + ".messages", "w") as out:
            out.write(midi_listing.messages(path))
        entry(name, "validated")


def chunk(name, data):
    return name + len(data).to_bytes(4, "big") + data


def header(fmt, tracks, division):
    return chunk(b"MThd", fmt.to_bytes(2, "big") + tracks.to_bytes(2, "big") + division.to_bytes(2, "big"))


TEMPO = b"\x00\xff\x51\x03\x07\xa1\x20"           # 500,000 µs
NOTE = b"\x00\x90\x3c\x40\x83\x60\x80\x3c\x00"     # C4 for 480 ticks
END = b"\x00\xff\x2f\x00"


def broken(folder):
    def write(name, data, grade, track, reason):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        entry(name, grade, track, reason)

    events = TEMPO + NOTE + END
    good = header(0, 1, 480) + chunk(b"MTrk", events)
    two = header(1, 2, 480) + chunk(b"MTrk", TEMPO + END) + chunk(b"MTrk", NOTE + END)

    # The header.
    write("broken_no_header.mid", b"RIFF" + good[4:], "invalid", -1, "‘MThd’ not found…")
    write("broken_short_header.mid", good[:10], "invalid", -1, "Unexpected end of file…")
    write("broken_header_length.mid", b"MThd\x00\x00\x00\x07" + good[8:], "invalid", -1,
          "Header chunk of length 7 instead of 6…")
    write("broken_format.mid", header(3, 1, 480) + chunk(b"MTrk", events), "invalid", -1, "Format > 2")
    write("broken_division_zero.mid", header(0, 1, 0) + chunk(b"MTrk", events), "invalid", -1,
          "Division of 0 ticks per quarter note…")
    write("broken_smpte_division.mid", header(0, 1, 0xE728) + chunk(b"MTrk", events), "invalid", -1,
          "This version reads no file timed in SMPTE frames…")
    # The chunk count.
    write("broken_count_above_chunks.mid", header(1, 3, 480) + two[14:], "incomplete", -1,
          "The header counts 3 tracks, the file holds 2…")
    write("broken_count_below_chunks.mid", header(1, 1, 480) + two[14:], "complete", -1, "")
    write("broken_not_a_track.mid", header(0, 1, 480) + chunk(b"MTrx", events), "incomplete", 0,
          "‘MTrk’ not found…")
    # A truncated chunk: the file ends inside the track.
    write("broken_truncated_chunk.mid", good[:-6], "incomplete", 0, "Unexpected end of file…")
    write("broken_truncated_track_head.mid", two[:14 + 8 + len(TEMPO + END) + 6], "incomplete", 1,
          "Unexpected end of file…")
    # A track length that lies: too long (its end comes first), too short (an event
    # goes on beyond it, or the end is left out of it).
    long_track = header(1, 2, 480) + b"MTrk" + (len(TEMPO + END) + 9).to_bytes(4, "big") + TEMPO + END + two[14 + 8 + 11:]
    write("broken_track_length_long.mid", long_track, "incomplete", 0,
          "‘End of track’ meta-event before the end of the track chunk: its length is wrong…")
    write("broken_track_length_short.mid", header(0, 1, 480) + b"MTrk" + (len(events) - 6).to_bytes(4, "big") + events,
          "incomplete", 0, "An event goes on beyond the end of the track chunk: its length is wrong…")
    # The end of the track missing.
    write("broken_missing_end_of_track.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + NOTE), "incomplete", 0,
          "Missing ‘End of track’ meta-event. May be this file is still open for writing?")
    write("broken_end_of_track_length.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + NOTE + b"\x00\xff\x2f\x01\x00"),
          "incomplete", 0, "‘End of track’ meta-event of length 1 instead of 0…")
    # A meta event longer than its chunk.
    write("broken_meta_length.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x00\xff\x03\x40abc" + NOTE + END),
          "incomplete", 0, "Meta-event of 64 bytes, longer than what remains of the track chunk…")
    # A variable-length number of five bytes.
    write("broken_overlong_number.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x81\x80\x80\x80\x00" + NOTE[1:] + END),
          "incomplete", 0, "Variable-length number of more than four bytes…")
    # Messages without their status, or with a status in place of a data byte.
    write("broken_data_without_status.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x00\x3c\x40" + END),
          "incomplete", 0, "Data byte without a status byte…")
    write("broken_status_as_data.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x00\x90\x3c\x90" + END),
          "incomplete", 0, "Status byte 144 where a data byte is expected…")
    # System exclusive data beyond the chunk, or beyond the file.
    write("broken_sysex_past_chunk.mid", header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x00\xf0\x30\x01\x02\xf7" + END),
          "incomplete", 0, "System-exclusive code of 48 bytes, longer than what remains of the track chunk…")
    write("broken_sysex_truncated.mid", (header(0, 1, 480) + chunk(b"MTrk", TEMPO + b"\x00\xf0\x30" + bytes(48) + END))[:-20],
          "incomplete", 0, "Unexpected end of file while reading system-exclusive code…")


def main(folder):
    if not os.path.exists(CSVMIDI):
        return 3
    os.makedirs(folder, exist_ok=True)
    good_mido(folder)
    good_csvmidi(folder)
    broken(folder)
    with open(os.path.join(folder, "MANIFEST"), "w") as out:
        out.write("\n".join(MANIFEST) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

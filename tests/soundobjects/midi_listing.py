#!/usr/bin/python3
"""Lists a standard MIDI file as a strict reader sees it, for the writer's tests.

Usage: midi_listing.py FILE. Prints the header, then each track's events, one a
line: the absolute tick, the date in ms that the file's tempo and division give
that tick, and the event. Exits 3 when mido is missing, 1 when the file can't be
read (the reason on standard error).
"""
import sys

try:
    import mido
except ImportError:
    sys.exit(3)


def describe(m):
    """The event's kind, then its fields in mido's order: "note_on channel=0 note=60 velocity=64"."""
    fields = []
    items = sorted(m.dict().items(), key=lambda kv: kv[0] != "channel")
    for key, value in items:
        if key in ("type", "time"):
            continue
        if isinstance(value, (tuple, list)):
            value = "(" + ",".join(str(v) for v in value) + ")"
        elif isinstance(value, str):
            value = "'" + value + "'"
        fields.append("%s=%s" % (key, value))
    return " ".join([("meta " if m.is_meta else "") + m.type] + fields)


def main(path):
    try:
        f = mido.MidiFile(path)
    except Exception as e:  # every failure of the reader is a failure of the file
        print("%s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    tempo = 500000
    for track in f.tracks:
        for m in track:
            if m.type == "set_tempo":
                tempo = m.tempo
                break
    print("type %d, %d track(s), %d ticks per beat" % (f.type, len(f.tracks), f.ticks_per_beat))
    for i, track in enumerate(f.tracks):
        print("track %d" % (i + 1))
        ticks = 0
        for m in track:
            ticks += m.time
            ms = mido.tick2second(ticks, f.ticks_per_beat, tempo) * 1000
            print("%d %.3f %s" % (ticks, ms, describe(m)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

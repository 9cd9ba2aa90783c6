#!/usr/bin/python3
"""Lists a standard MIDI file as a strict reader sees it, for the writer's tests.

Usage: midi_listing.py FILE. Prints the header, then each track's events, one a
line: the absolute tick, the date in ms that the file's tempo and division give
that tick, and the event. Exits 3 when mido is missing, 1 when the file can't be
read (the reason on standard error).

midi_listing.py --messages FILE prints the messages (no meta event, no system
exclusive) as the program's reader must give them: "DATE TRACK: HEX BYTES", in
date order, the lower track first on one date, each date the whole ms of its
tick at the file's first tempo from the tick it comes on (500,000 µs a beat
before it, and in a file without one); only the first two tracks of a type-2
file.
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


def messages(path):
    """The messages of the file at path as the program's reader lists them."""
    f = mido.MidiFile(path)
    tracks = f.tracks[:2] if f.type == 2 else f.tracks
    first = None   # (tick, tempo) of the first tempo in reading order
    for track in tracks:
        ticks = 0
        for m in track:
            ticks += m.time
            if m.type == "set_tempo" and first is None:
                first = (ticks, m.tempo)
    per_ms = f.ticks_per_beat * 1000

    def date(tick):
        if first is None or tick < first[0]:
            return tick * 500000 // per_ms
        return (first[0] * 500000 + (tick - first[0]) * first[1]) // per_ms

    events = []
    for index, track in enumerate(tracks):
        ticks = 0
        for m in track:
            ticks += m.time
            if m.is_meta or m.type == "sysex":
                continue
            events.append((date(ticks), index, len(events), m.bytes()))
    events.sort()
    return "".join("%d %d: %s\n" % (d, t, " ".join("%02X" % b for b in data)) for d, t, _, data in events)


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
    if len(sys.argv) == 3 and sys.argv[1] == "--messages":
        try:
            sys.stdout.write(messages(sys.argv[2]))
        except Exception as e:  # every failure of the reader is a failure of the file
            print("%s: %s" % (type(e).__name__, e), file=sys.stderr)
            sys.exit(1)
        sys.exit(0)
    sys.exit(main(sys.argv[1]))

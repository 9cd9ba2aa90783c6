// The Csound score writer: the "i" and "f" statements of notes and score lines, and
// the score file they go to.

#include <clocale>
#include <filesystem>
#include <functional>
#include <string>

#include "core/constants.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "platform/files.h"
#include "tests/soundobjects/csound_fixture.h"
#include "timing/score_sections.h"

namespace {

class CsoundScore : public CsoundTest {
 protected:
  // The statements written between the header and the end of the score.
  std::string Body(const std::string& score) const {
    const std::string head = CR({"; Csound score", ""});
    const std::string tail = CR({"e", kTrailer});
    if (score.size() < head.size() + tail.size() || score.compare(0, head.size(), head) != 0 ||
        score.compare(score.size() - tail.size(), tail.size(), tail) != 0)
      return "<not a whole score>\r" + score;
    return score.substr(head.size(), score.size() - head.size() - tail.size());
  }
  std::string Statements(const std::function<void(Hdl<Hdl<SequencePerformance>>)>& perform, int params = 5) {
    Hdl<Hdl<SequencePerformance>> perf = Performance(1, params);
    EXPECT_NE(perf, nullptr);
    OpenScore();
    perform(perf);
    return Body(CloseAndRead());
  }
};

TEST_F(CsoundScore, ANoteWithTheDefaultInstrument) {
  // The single instrument has no number: it is written as 1. Metronome 60, no control active.
  const std::string score = [&] {
    Hdl<Hdl<SequencePerformance>> perf = Performance();
    OpenScore();
    EXPECT_EQ(WriteCsoundTempo(), OK);
    EXPECT_EQ(Note(perf, 60, 0, 500), OK);
    EXPECT_EQ(EndCsoundScoreSection(), OK);
    return CloseAndRead();
  }();
  EXPECT_EQ(score, CR({"; Csound score", "", "t 0.000 60.000",
                       "i1 0.000 0.500 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4", "s", "e", kTrailer}));
}

TEST_F(CsoundScore, DatesAreBeatsOfTheMetronome) {
  Pclock = 1.;
  Qclock = 2.;   // 120 a minute: 500 ms is one beat
  EXPECT_EQ(Statements([&](auto perf) {
              EXPECT_EQ(WriteCsoundTempo(), OK);
              EXPECT_EQ(Note(perf, 62, 500, 1250), OK);
            }),
            CR({"t 0.000 120.000", "i1 1.000 1.500 8.02 90.000 90.000 0.000 0.000 0.000 0.000 ; D4"}));
  Pclock = 2.;
  Qclock = 1.;   // 30 a minute: a beat is two seconds
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(Note(perf, 62, 500, 1500), OK); }),
            CR({"i1 0.250 0.500 8.02 90.000 90.000 0.000 0.000 0.000 0.000 ; D4"}));
  // The tempo starts at beat 0 whatever the date of the first note.
  Pclock = 0.;   // no metronome: seconds, and the tempo says 60
  EXPECT_EQ(Statements([&](auto perf) {
              EXPECT_EQ(WriteCsoundTempo(), OK);
              EXPECT_EQ(Note(perf, 61, 1500, 2000), OK);
            }),
            CR({"t 0.000 60", "i1 1.500 0.500 8.01 90.000 90.000 0.000 0.000 0.000 0.000 ; C#4"}));
}

TEST_F(CsoundScore, PitchFormats) {
  const struct {
    char format;
    int key;
    double range;        // pitchbend range in cents, the pitchbend argument taken away
    double bend;         // the pitchbend at the note's start (8191.5: none)
    const char* pitch;
  } kCases[] = {
      {OPPC, 60, -1., 8191.5, "8.00"},   {OPPC, 61, -1., 8191.5, "8.01"},   {OPPC, 71, -1., 8191.5, "8.11"},
      {OPD, 66, -1., 8191.5, "8.50"},    {CPS, 69, -1., 8191.5, "440.00"},  {CPS, 57, -1., 8191.5, "220.00"},
      {CPS, 69, 200., 16383., "493.88"}, {OPPC, 69, 200., 16383., "8.09"},  // only cps takes the bend
      {OPPC, 0, -1., 8191.5, "3.00"},    {OPPC, 127, -1., 8191.5, "13.07"},  // the lowest and highest keys
  };
  for (const auto& k : kCases) {
    ResetCsoundInstrument(0, 1, 0);
    (*p_CsPitchFormat)[0] = k.format;
    if (k.range > 0.) {
      (*p_CsInstrument)[0].pitchbendrange = k.range;
      (*p_CsPitchBendStartIndex)[0] = (*p_CsPitchBendEndIndex)[0] = -1;
    }
    const std::string s = Statements([&](auto perf) {
      Vary(perf, IPITCHBEND, k.bend, k.bend, 0, 1000, nullptr, 1);
      EXPECT_EQ(Note(perf, k.key, 0, 1000), OK);
    });
    char name[kNoteTextSize];
    PrintNote(k.key, 0, -1, name);
    EXPECT_EQ(s, CR({std::string("i1 0.000 1.000 ") + k.pitch + " 90.000 90.000 0.000 0.000 0.000 0.000 ; " + name}))
        << k.key << " " << static_cast<int>(k.format);
  }
  // An instrument without a pitch argument: no pitch, and no note name.
  ResetCsoundInstrument(0, 1, 0);
  (*p_CsPitchIndex)[0] = -1;
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(Note(perf, 60, 0, 1000), OK); }),
            CR({"i1 0.000 1.000 0.000 90.000 90.000 0.000 0.000 0.000 0.000 "}));
}

TEST_F(CsoundScore, OctavePitchClassIgnoresWhichKeyIsC4) {
  C4key = 48;
  SetNoteNames();
  const std::string s = Statements([&](auto perf) { EXPECT_EQ(Note(perf, 60, 0, 100), OK); });
  EXPECT_EQ(s.substr(0, 20), "i1 0.000 0.100 8.00 ");
}

TEST_F(CsoundScore, AVaryingVolumeIsAFunctionTable) {
  // Volume 20 rising to 127 at 100 ms, falling to 60 at 300 ms, over a note of 300 ms: one
  // table of 512 points for 300 ms, its two segments adding up to 512. A shorter note that
  // lies within one segment gets no table: its table argument is 0, not the last table's
  // number.
  EXPECT_EQ(Statements([&](auto perf) {
              Vary(perf, IVOLUME, 0., 0., 0, 300, Table({{0, 20.}, {100, 127.}, {300, 60.}}));
              EXPECT_EQ(Note(perf, 60, 0, 300), OK);
              EXPECT_EQ(Note(perf, 62, 120, 200), OK);
            }),
            CR({"f101 0.000 512 -7 20.000 170 127.000 342 60.000",
                "i1 0.000 0.300 8.00 20.000 60.000 101.000 0.000 0.000 0.000 ; C4",
                "i1 0.120 0.080 8.02 120.300 93.500 0.000 0.000 0.000 0.000 ; D4"}));
  EXPECT_EQ(FunctionTable, 101);
}

// Where a note stands on a streak of the volume, 0 -> 100 -> 50 over 0 to 1000 ms: within
// it, its values are read in the table; ending within 1 % past it, its end is read at
// the streak's end and no table is written (the cut would reach past the table); farther
// out, the note takes the streak's start value.
TEST_F(CsoundScore, WhereANoteStandsOnItsStreak) {
  const struct {
    int32_t from;   // the streak's start; it lasts 1000 ms
    int32_t start, end;
    const char* statements;
  } kCases[] = {
      {0, 250, 1000, "f101 0.250 1024 -7 50.000 341 100.000 683 50.000\ri1 0.250 0.750 8.00 50.000 50.000 101.000"},
      {0, 900, 1005, "i1 0.900 0.105 8.00 60.000 50.000 0.000"},
      {0, 900, 1020, "i1 0.900 0.120 8.00 0.000 0.000 0.000"},
      {0, 1200, 1300, "i1 1.200 0.100 8.00 0.000 0.000 0.000"},
      // Starting within 1 % before the streak: its first value; farther before, its start value.
      {1000, 995, 1100, "i1 0.995 0.105 8.00 0.000 20.000 0.000"},
      {1000, 970, 1100, "i1 0.970 0.130 8.00 0.000 0.000 0.000"},
      // Within 1 % before it and long enough for a cut of three points: still no table,
      // its start lying before the table's.
      {1000, 995, 1700, "i1 0.995 0.705 8.00 0.000 80.000 0.000"},
  };
  for (const auto& k : kCases) {
    const std::string s = Statements([&](auto perf) {
      Vary(perf, IVOLUME, 0., 50., k.from, 1000, Table({{0, 0.}, {500, 100.}, {1000, 50.}}));
      // The cut of the table a statement takes is freed with it.
      const int32_t before = MemoryUsed;
      EXPECT_EQ(Note(perf, 60, k.start, k.end), OK);
      EXPECT_EQ(MemoryUsed, before);
    });
    EXPECT_EQ(s, std::string(k.statements) + " 0.000 0.000 0.000 ; C4\r") << k.start << "-" << k.end;
  }
  // A changing volume without duration is taken at its start value (only the pitch bend,
  // which moves the pitch, can't do without one).
  EXPECT_EQ(Statements([&](auto perf) {
              Vary(perf, IVOLUME, 70., 20., 0, 0, Table({{0, 0.}, {500, 100.}, {1000, 50.}}));
              EXPECT_EQ(Note(perf, 60, 0, 100), OK);
            }),
            CR({"i1 0.000 0.100 8.00 70.000 70.000 0.000 0.000 0.000 0.000 ; C4"}));
}

TEST_F(CsoundScore, TheDefaultValueOfEachControl) {
  // Every control has arguments, none is given by the performance: each takes its default,
  // through the identity mappings.
  DeftVolume = 80;
  DeftPanoramic = 60;
  (*p_CsInstrument)[0].iargmax = 15;
  (*p_CsPressureStartIndex)[0] = 11;
  (*p_CsPressureEndIndex)[0] = 12;
  (*p_CsModulationStartIndex)[0] = 13;
  (*p_CsModulationEndIndex)[0] = 14;
  (*p_CsPanoramicStartIndex)[0] = 15;
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(Note(perf, 60, 0, 100), OK); }, 0),
            CR({"i1 0.000 0.100 8.00 80.000 80.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 60.000 ; C4"}));
}

TEST_F(CsoundScore, TableSizesArePowersOfTwoAndSegmentsAddUp) {
  const struct {
    int32_t span;
    const char* table;
  } kCases[] = {
      {100, "f101 0.000 256 -7 0.000 85 50.000 85 100.000 86 0.000"},
      {300, "f101 0.000 512 -7 0.000 170 50.000 170 100.000 172 0.000"},
      {1000, "f101 0.000 1024 -7 0.000 341 50.000 341 100.000 342 0.000"},
  };
  for (const auto& k : kCases) {
    const int32_t third = k.span / 3;
    const std::string s = Statements([&](auto perf) {
      Vary(perf, IVOLUME, 0., 0., 0, 3 * third, Table({{0, 0.}, {third, 50.}, {2 * third, 100.}, {3 * third, 0.}}));
      EXPECT_EQ(Note(perf, 60, 0, 3 * third), OK);
    });
    EXPECT_EQ(s.substr(0, s.find('\r')), k.table) << k.span;
  }
  // A span of a power of two is its own size.
  const std::string s = Statements([&](auto perf) {
    Vary(perf, IVOLUME, 0., 0., 0, 512, Table({{0, 0.}, {256, 50.}, {512, 100.}}));
    EXPECT_EQ(Note(perf, 60, 0, 512), OK);
  });
  EXPECT_EQ(s.substr(0, s.find('\r')), "f101 0.000 512 -7 0.000 256 50.000 256 100.000");
}

TEST_F(CsoundScore, AMappingThatFallsBackToStraightSegments) {
  // The middle point lies off the chord by less than 1 %: two straight segments, of slopes
  // 64.3 / 64 below 64 and 62.7 / 63 above.
  Points(0, IVOLUME, {0., 64., 127., 0., 64.3, 127.});
  ASSERT_EQ(CompileRegressions(), OK);
  const Regression& r = (*p_CsInstrument)[0].rVolume;
  EXPECT_EQ(r.quad12, 0);
  EXPECT_EQ(r.quad23, 0);
  EXPECT_EQ(Statements([&](auto perf) {
              Vary(perf, IVOLUME, 100., 100., 0, 500, nullptr, 1);
              EXPECT_EQ(Note(perf, 60, 0, 500), OK);
              Vary(perf, IVOLUME, 32., 32., 500, 500, nullptr, 1);
              EXPECT_EQ(Note(perf, 60, 500, 1000), OK);
            }),
            CR({"i1 0.000 0.500 8.00 100.129 100.129 0.000 0.000 0.000 0.000 ; C4",
                "i1 0.500 0.500 8.00 32.150 32.150 0.000 0.000 0.000 0.000 ; C4"}));
}

TEST_F(CsoundScore, NotesOnOneKeyAndTheStrikeAgainRule) {
  const auto twoNotes = [&](int strikeagain, Hdl<Hdl<SequencePerformance>> perf) {
    for (const auto& [kind, date] : {std::pair{kNoteStart, 0}, {kNoteStart, 200}, {kNoteEnd, 300}, {kNoteEnd, 500}})
      EXPECT_EQ(CscoreWrite(strikeagain, kind, 1., date, 0, 64, 80, 0, 0, 16384 + 64, 0, perf), OK);
    EXPECT_EQ(Line(perf, 0).level[64], 0);
    EXPECT_EQ(Line(perf, 0).keyparams[64], nullptr);
  };
  EXPECT_EQ(Statements([&](auto perf) { twoNotes(0, perf); }),
            CR({"i1 0.000 0.500 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4"}));
  EXPECT_EQ(Statements([&](auto perf) { twoNotes(1, perf); }),
            CR({"i1 0.000 0.200 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4",
                "i1 0.200 0.300 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4"}));
}

TEST_F(CsoundScore, ANoteKeepsTheParametersItStartedWith) {
  // The volume changes on the line while the note sounds: the note is written with its own.
  EXPECT_EQ(Statements([&](auto perf) {
              Vary(perf, IVOLUME, 70., 70., 0, 1000, nullptr, 1);
              EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 0, 0, 16384 + 60, 0, perf), OK);
              Vary(perf, IVOLUME, 30., 30., 0, 1000, nullptr, 1);
              EXPECT_EQ(CscoreWrite(0, kNoteEnd, 1., 400, 0, 60, 0, 0, 0, 16384 + 60, 0, perf), OK);
            }),
            CR({"i1 0.000 0.400 8.00 70.000 70.000 0.000 0.000 0.000 0.000 ; C4"}));
}

TEST_F(CsoundScore, ANoteOffForAKeyNotSoundingIsReportedAndSkipped) {
  EXPECT_EQ(Statements([&](auto perf) {
              EXPECT_EQ(CscoreWrite(0, kNoteEnd, 1., 100, 0, 67, 0, 0, 0, 16384 + 67, 0, perf), OK);
              EXPECT_EQ(Note(perf, 60, 200, 300), OK);
            }),
            CR({"i1 0.200 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4"}));
  EXPECT_EQ(Trace(), "Csound score: a NoteOff on key 67 found no sounding note; it was skipped\r");
}

TEST_F(CsoundScore, BadEventsStopThePerformance) {
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  OpenScore();
  EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 128, 64, 0, 0, 0, 0, perf), ABORT);
  EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, -1, 64, 0, 0, 0, 0, perf), ABORT);
  EXPECT_EQ(CscoreWrite(0, 3, 1., 0, 0, 60, 64, 0, 0, 0, 0, perf), ABORT);
  EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 0, 0, 0, 1, perf), ABORT);    // no line 1
  EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 0, 0, 0, 0, nullptr), ABORT);  // no lines at all
  EXPECT_EQ(CscoreWrite(0, kScoreLine, 1., 0, 0, 0, 0, 0, 0, a, 0, perf), ABORT);     // no prototypes
  // A changing pitchbend without duration.
  Vary(perf, IPITCHBEND, 0., 16383., 0, 0);
  EXPECT_EQ(Note(perf, 60, 0, 100), ABORT);
  // An instrument that claims more arguments than a statement could hold.
  (*p_CsInstrument)[0].iargmax = 2000000000;
  EXPECT_EQ(Note(perf, 62, 0, 100), ABORT);
  EXPECT_EQ(Body(CloseAndRead()), "");
}

TEST_F(CsoundScore, TheInstrumentOfANote) {
  // A single instrument is the note's whatever its number.
  (*p_CsInstrumentIndex)[0] = 5;
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(Note(perf, 60, 0, 100, 64, 9, a), OK); }),
            CR({"i5 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4"}));
  // Of two, the one _ins() chooses.
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
  (*p_CsInstrumentIndex)[0] = 5;
  (*p_CsInstrumentIndex)[1] = 7;
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(Note(perf, 60, 0, 100, 64, 7, a), OK); }),
            CR({"i7 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4"}));
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(4), OK);
  (*p_CsInstrumentIndex)[0] = 5;
  (*p_CsInstrumentIndex)[1] = 7;
  (*p_CsInstrumentIndex)[2] = 9;
  (*p_CsInstrumentIndex)[3] = 1;
  (*p_CsInstrument)[2].iargmax = 4;   // pitch only
  (*p_CsInstrument)[3].iargmax = 4;
  MakePrototypes();
  (*p_CsoundAssignedInstr)[b] = 7;
  (*p_CsoundAssignedInstr)[c] = -1;
  WhichCsoundInstrument[3] = 9;
  const std::string s = Statements([&](auto perf) {
    EXPECT_EQ(Note(perf, 60, 0, 100, 64, 9, a), OK);   // chosen by _ins()
    EXPECT_EQ(Note(perf, 60, 0, 100, 64, 0, b), OK);   // assigned to the prototype
    EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 2, 0, c, 0, perf), OK);   // the channel's
    EXPECT_EQ(CscoreWrite(0, kNoteEnd, 1., 100, 0, 60, 0, 2, 0, c, 0, perf), OK);
    EXPECT_EQ(Note(perf, 60, 0, 100, 64, 4, a), OK);   // no instrument 4: number 1, slot 0
    EXPECT_EQ(Note(perf, 60, 0, 100, 64, 1, b), OK);   // instrument 1, chosen over b's own
    WhichCsoundInstrument[1] = 7;
    EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 16, 0, c, 0, perf), OK);   // no channel 17: channel 1's
    EXPECT_EQ(CscoreWrite(0, kNoteEnd, 1., 100, 0, 60, 0, 16, 0, c, 0, perf), OK);
    WhichCsoundInstrument[16] = 9;
    EXPECT_EQ(CscoreWrite(0, kNoteStart, 1., 0, 0, 60, 64, 15, 0, c, 0, perf), OK);   // channel 16's own
    EXPECT_EQ(CscoreWrite(0, kNoteEnd, 1., 100, 0, 60, 0, 15, 0, c, 0, perf), OK);
  });
  EXPECT_EQ(s, CR({"i9 0.000 0.100 8.00 ; C4", "i7 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4",
                   "i9 0.000 0.100 8.00 ; C4", "i1 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4",
                   "i1 0.000 0.100 8.00 ; C4", "i7 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4",
                   "i9 0.000 0.100 8.00 ; C4"}));
}

TEST_F(CsoundScore, TheInstrumentOfAScoreLine) {
  // Instruments 5, 7 and 9 take the pitch alone, in octave point pitch-class, octave
  // point decimal and cycles per second: the line's pitch is read in the format of the
  // instrument chosen, which the prototype forces, else _ins() gives, else the line's own.
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(3), OK);
  const char formats[] = {OPPC, OPD, CPS};
  for (int slot = 0; slot < 3; ++slot) {
    (*p_CsInstrumentIndex)[slot] = 5 + 2 * slot;
    (*p_CsInstrument)[slot].iargmax = 4;
    (*p_CsPitchFormat)[slot] = formats[slot];
  }
  MakePrototypes();
  GiveScore(a, {{0, 400.}});
  CsoundScoreLine& line = (*(*pp_CsoundScore)[a])[0];
  line.instr = 7;
  line.nbparameters = 1;
  const struct {
    int32_t forced;   // the prototype's instrument
    int ins;          // _ins()
    double pitch;
    const char* statement;
  } kCases[] = {
      {5, 9, 8.09, "i5 1.000 0.400 8.09 ; A4"},
      {0, 9, 261.6256, "i9 1.000 0.400 261.63 ; C4"},
      {-1, 9, 8.75, "i7 1.000 0.400 8.75 ; A4"},
      {0, 0, 8.09, "i1 1.000 0.400 8.09 ; A4"},   // none: number 1, the first instrument
      {5, 0, 3.00, "i5 1.000 0.400 3.00 ; C00"},   // the lowest key
      {-1, 9, 8.52, "i7 1.000 0.400 8.52 ; F#4"},   // a key and a fraction of a key
      {0, 9, 12543.854, "i9 1.000 0.400 12543.85 ; G9"},   // the highest key
  };
  for (const auto& k : kCases) {
    (*p_CsoundInstr)[a] = k.forced;
    (*line.h_param)[0] = k.pitch;
    EXPECT_EQ(Statements([&](auto perf) {
                EXPECT_EQ(CscoreWrite(0, kScoreLine, 1., 1000, 0, 0, 0, 0, k.ins, a, 0, perf), OK);
              }),
              CR({k.statement}))
        << k.forced << " " << k.ins;
  }
  // A frequency of 0 is no key: the line is refused.
  (*p_CsoundInstr)[a] = 0;
  (*line.h_param)[0] = 0.;
  EXPECT_EQ(Statements([&](auto perf) { EXPECT_EQ(CscoreWrite(0, kScoreLine, 1., 1000, 0, 0, 0, 0, 9, a, 0, perf), ABORT); }),
            "");
}

TEST_F(CsoundScore, VelocitiesAndDilationRatio) {
  CsoundInstrument& in = (*p_CsInstrument)[0];
  in.iargmax = 12;
  (*p_CsAttackVelocityIndex)[0] = 10;
  (*p_CsReleaseVelocityIndex)[0] = 11;
  (*p_CsDilationRatioIndex)[0] = 12;
  in.pitchbendtable = -1;
  const std::string s = Statements([&](auto perf) {
    EXPECT_EQ(CscoreWrite(0, kNoteStart, 1.5, 0, 0, 60, 100, 0, 0, 16384 + 60, 0, perf), OK);
    EXPECT_EQ(CscoreWrite(0, kNoteEnd, 2., 250, 0, 60, 40, 0, 0, 16384 + 60, 0, perf), OK);
  });
  EXPECT_EQ(s, CR({"i1 0.000 0.250 8.00 90.000 90.000 0.000 0.000 0.000 100.000 40.000 1.500 ; C4"}));
}

TEST_F(CsoundScore, AScoreLineOfAPrototype) {
  // Line p4..p10: pitch 8.09, volume 90 to 45, its own table 3, pitchbend centred. The volume
  // of the performance (100 against the default 90) scales it; the line's transposition moves it.
  MakePrototypes();
  GiveScore(a, {{0, 400.}});
  Hdl<double>& args = (*(*pp_CsoundScore)[a])[0].h_param;
  ASSERT_EQ(MySetHandleSize(&args, 7 * sizeof(double)), OK);
  const double own[7] = {8.09, 90., 45., 3., 8191.5, 8191.5, 0.};
  std::copy(own, own + 7, *args);
  (*(*pp_CsoundScore)[a])[0].nbparameters = 7;
  const auto line = [&](Hdl<Hdl<SequencePerformance>> perf) {
    return CscoreWrite(0, kScoreLine, 1., 1000, 0, 0, 0, 0, 0, a, 0, perf);
  };
  EXPECT_EQ(Statements([&](auto perf) {
              EXPECT_EQ(line(perf), OK);
              Vary(perf, IVOLUME, 100., 100., 0, 2000, nullptr, 1);
              Line(perf, 0).transposition = 200;
              EXPECT_EQ(line(perf), OK);
              (*p_OkTransp)[a] = 0;
              EXPECT_EQ(line(perf), OK);
              // A key expansion around C4 by 2, when the prototype allows it.
              char two[] = "2";
              Line(perf, 0).xpandkey = 60;
              Line(perf, 0).xpandval = static_cast<int16_t>(FixNumberConstant(two));
              (*p_OkMap)[a] = 1;
              EXPECT_EQ(line(perf), OK);
              (*p_OkMap)[a] = 0;
              EXPECT_EQ(line(perf), OK);
              // A volume changing from 100 to 50 over 2 s without a table: read along the
              // straight line (75 to 65 over the line), scaled by the line's 90 to 45; the
              // line's own table stays.
              Vary(perf, IVOLUME, 100., 50., 0, 2000, nullptr, 2);
              EXPECT_EQ(line(perf), OK);
              // With a table of one point: no table can be cut from it, the argument is 0.
              Vary(perf, IVOLUME, 100., 50., 0, 2000, Table({{0, 100.}}), 2);
              EXPECT_EQ(line(perf), OK);
            }),
            CR({"i1 1.000 0.400 8.09 90.000 45.000 3.000 0.000 0.000 0.000 ; A4",
                "i1 1.000 0.400 8.11 100.000 50.000 3.000 0.000 0.000 0.000 ; B4",
                "i1 1.000 0.400 8.09 100.000 50.000 3.000 0.000 0.000 0.000 ; A4",
                "i1 1.000 0.400 9.06 100.000 50.000 3.000 0.000 0.000 0.000 ; F#5",
                "i1 1.000 0.400 8.09 100.000 50.000 3.000 0.000 0.000 0.000 ; A4",
                "i1 1.000 0.400 8.09 75.000 32.500 3.000 0.000 0.000 0.000 ; A4",
                "i1 1.000 0.400 8.09 100.000 50.000 0.000 0.000 0.000 0.000 ; A4"}));
  // A line without its parameters' table is taken as one of no parameters, which has
  // no pitch to write.
  (*(*pp_CsoundScore)[a])[0].nbparameters = 0;
  int none = OK, absent = OK;
  const std::string written = Statements([&](auto perf) { none = line(perf); });
  (*(*pp_CsoundScore)[a])[0].nbparameters = 7;
  MyDisposeHandle(&args);
  EXPECT_EQ(Statements([&](auto perf) { absent = line(perf); }), written);
  EXPECT_EQ(absent, none);
  // A line that the table does not hold.
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  EXPECT_EQ(CscoreWrite(0, kScoreLine, 1., 0, 1, 0, 0, 0, 0, a, 0, perf), ABORT);
}

TEST_F(CsoundScore, AScoreLineCombinesWithAVaryingControl) {
  // The performance's volume falls 90 -> 30 along a table over the line; the line's own 90 -> 45
  // scales each point of the table at its place in the note.
  MakePrototypes();
  GiveScore(a, {{0, 1000.}});
  Hdl<double>& args = (*(*pp_CsoundScore)[a])[0].h_param;
  ASSERT_EQ(MySetHandleSize(&args, 3 * sizeof(double)), OK);
  const double own[3] = {8.00, 90., 45.};
  std::copy(own, own + 3, *args);
  (*(*pp_CsoundScore)[a])[0].nbparameters = 3;
  (*p_CsInstrument)[0].iargmax = 7;
  EXPECT_EQ(Statements([&](auto perf) {
              Vary(perf, IVOLUME, 0., 0., 0, 1000, Table({{0, 90.}, {500, 60.}, {1000, 30.}}));
              EXPECT_EQ(CscoreWrite(0, kScoreLine, 1., 0, 0, 0, 0, 0, 0, a, 0, perf), OK);
            }),
            CR({"f101 0.000 1024 -7 90.000 512 45.000 512 15.000",
                "i1 0.000 1.000 8.00 90.000 15.000 101.000 ; C4"}));
}

TEST_F(CsoundScore, AdditionalParameters) {
  // Two parameters of the instrument, named by string constants 5 and 6 of the line: one
  // that adds with its table, one that multiplies, given by the performance or not.
  CsoundInstrument& in = (*p_CsInstrument)[0];
  in.iargmax = 14;
  in.pitchbendtable = -1;
  in.ipmax = 4;
  in.paramlist = GiveSpaceFor<CsoundParameter>(IPMAX);
  ASSERT_NE(in.paramlist, nullptr);
  (*in.paramlist)[0] = CsoundParameter{nullptr, nullptr, ADD, 10, 11, 12, 7, 5, 0.};
  (*in.paramlist)[1] = CsoundParameter{nullptr, nullptr, MULT, 13, -1, -1, 7, 6, 1.};
  // A parameter named beyond the line's seven: it is not written, its argument stays 0.
  (*in.paramlist)[2] = CsoundParameter{nullptr, nullptr, ADD, 9, -1, -1, 7, 7, 5.};
  // One named by the line's first parameter (the pitch bend, not given): its default.
  (*in.paramlist)[3] = CsoundParameter{nullptr, nullptr, ADD, 14, -1, -1, 7, 0, 3.};
  EXPECT_EQ(Statements(
                [&](auto perf) {
                  Vary(perf, 5, 0., 0., 0, 400, Table({{0, 0.}, {200, 10.}, {400, 0.}}));
                  EXPECT_EQ(Note(perf, 60, 0, 400), OK);
                  Param(perf, 0, 5).active = 0;
                  EXPECT_EQ(Note(perf, 60, 400, 500), OK);
                },
                7),
            CR({"f101 0.000 512 -7 0.000 256 10.000 256 0.000",
                "i1 0.000 0.400 8.00 90.000 90.000 0.000 0.000 0.000 0.000 0.000 101.000 1.000 3.000 ; C4",
                "i1 0.400 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 0.000 0.000 1.000 3.000 ; C4"}));
}

TEST_F(CsoundScore, AFailedMappingStopsTheStatement) {
  // Volume 0/64/127 <-> 0/80/127 is one parabola: its vertex at 189.5 ends its branch.
  Points(0, IVOLUME, {0., 64., 127., 0., 80., 127.});
  ASSERT_EQ(CompileRegressions(), OK);
  EXPECT_EQ(Statements([&](auto perf) {
              responder.ExpectAlert(
                  "Parameter value ‘200.00’ is out of range…\rCheck parameter mappings in Csound instrument -1");
              Vary(perf, IVOLUME, 200., 200., 0, 100, nullptr, 1);
              EXPECT_EQ(Note(perf, 60, 0, 100), ABORT);
            }),
            "");
}

TEST_F(CsoundScore, LineEndsAsTheSettingSays) {
  const struct {
    int format;
    const char* end;
  } kCases[] = {{0, "\r"}, {1, "\r\n"}, {2, "\n"}};
  TEH[wCsoundTables]->SetText("f1 0 4096 10 1\rf2 0 16 -2 0\r");
  for (const auto& k : kCases) {
    CsoundFileFormat = k.format;
    Hdl<Hdl<SequencePerformance>> perf = Performance();
    OpenScore();
    EXPECT_EQ(WriteCsoundTempo(), OK);
    EXPECT_EQ(Note(perf, 60, 0, 500), OK);
    EXPECT_EQ(EndCsoundScoreSection(), OK);
    std::string expected;
    for (const char* l : {"; Csound score", "f1 0 4096 10 1", "f2 0 16 -2 0", "", "t 0.000 60.000",
                          "i1 0.000 0.500 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4", "s", "e", kTrailer})
      expected += std::string(l) + k.end;
    EXPECT_EQ(CloseAndRead(), expected) << k.format;
  }
}

// A locale whose decimal separator is a comma: one installed, or one made in the test's
// folder from the system's locale sources.
bool UseCommaLocale(const std::string& localedef, const std::string& folder,
                    const std::function<int(std::vector<std::string>)>& run) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return true;
  if (localedef.empty()) return false;
  const int status = run({localedef, "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
  if (status != 0 && status != 1) return false;   // 1: made, with warnings
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(CsoundScore, NumbersAreWrittenInTheCLocale) {
  const std::string folder = sandbox + "/tmp";
  const bool comma = UseCommaLocale(ProgramOnPath("localedef"), folder,
                                    [&](std::vector<std::string> argv) { return Run(std::move(argv), nullptr); });
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  if (!comma || std::string(text) != "1,5") {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma can be had here";
  }
  const std::string s = Statements([&](auto perf) {
    EXPECT_EQ(WriteCsoundTempo(), OK);
    EXPECT_EQ(Note(perf, 60, 500, 1250), OK);
  });
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(s, CR({"t 0.000 60.000", "i1 0.500 0.750 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4"}));
}

TEST_F(CsoundScore, TheTraceAndMessageWindowsShowTheStatements) {
  CsoundTrace = 1;
  Statements([&](auto perf) {
    Vary(perf, IVOLUME, 0., 0., 0, 300, Table({{0, 20.}, {100, 127.}, {300, 60.}}));
    EXPECT_EQ(Note(perf, 60, 0, 300), OK);
  });
  EXPECT_EQ(Trace(), "f101 0.000 512 -7 20.000 170 127.000 342 60.000\r"
                     "i1 0.000 0.300 8.00 20.000 60.000 101.000 0.000 0.000 0.000 ; C4\r");
  // Without the trace, the messages show each statement as it is written.
  CsoundTrace = 0;
  ShowMessages = 1;
  TEH[wTrace]->SetText("");
  Statements([&](auto perf) {
    Vary(perf, IVOLUME, 0., 0., 0, 300, Table({{0, 20.}, {100, 127.}, {300, 60.}}));
    EXPECT_EQ(Note(perf, 60, 0, 300), OK);
    EXPECT_EQ(U8(WindowText(wMessage)), "i1 0.000 0.300 8.00 20.000 60.000 101.000 0.000 0.000 0.000 ; C4");
    EXPECT_EQ(Note(perf, 60, 300, 400), OK);
  });
  EXPECT_EQ(Trace(), "");
  // A prototype's MIDI code converted into its Csound score: the statements go to its
  // score page, none to the score file.
  ShowMessages = 0;
  TEH[wPrototypes7]->SetText("");
  EXPECT_EQ(Statements([&](auto perf) {
              ConvertMIDItoCsound = 1;
              Vary(perf, IVOLUME, 0., 0., 0, 300, Table({{0, 20.}, {100, 127.}, {300, 60.}}));
              EXPECT_EQ(Note(perf, 60, 0, 300), OK);
              ConvertMIDItoCsound = 0;
            }),
            "");
  EXPECT_EQ(U8(WindowText(wPrototypes7)), "f101 0.000 512 -7 20.000 170 127.000 342 60.000\r"
                                          "i1 0.000 0.300 8.00 20.000 60.000 101.000 0.000 0.000 0.000 ; C4\r");
}

}  // namespace

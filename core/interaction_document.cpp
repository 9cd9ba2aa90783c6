/*
 * Finds, opens and reads the document that binds keys and controllers to actions. LoadInteraction
 * settles which file to use and hands its open reference to ReadInteraction, which tells the two
 * forms apart by the first line after the header. Numbers go through ReadNumeric straight into the
 * interaction tables; a script goes into the window and is compiled by a hook. A snapshot taken
 * before reading puts the tables back when reading fails. LoadedIn and CompiledIn record how far a
 * document got, and a document that can't be had turns the Interactive switch off.
 */
#include "core/interaction_document.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/interaction_tables.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/value_lines.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kInteractionFileType = 8;
constexpr int kOldTagCount = 8, kOldParameterCount = 16;
constexpr int kMaxParam = kKParameterSlots - 1;   // K1 .. K127

// An old document's metronome line (beats a minute, a decimal or a fraction) as
// Qclock / Pclock.
bool OldMetronome(ValueLines& in, double* q, double* p) {
  std::string s;
  if (!in.Line(&s) || s.size() > 31) return in.Fail("a metronome value does not read");
  uint32_t num = 0, den = 1;
  if (FloatToNiceRatio(s.c_str(), &num, &den) == 0) return in.Fail("a metronome value does not read: " + s);
  // Zero has no beat period, so it is stored as 0 with a denominator of 1 swapped round: Pclock 0,
  // Qclock 1. ReadNumeric tests for this Pclock before it simplifies.
  if (num == 0) {
    *p = 0.;
    *q = 1.;
    return true;
  }
  double qq = 0., pp = 0.;
  // Beats a minute become beats a second: 90 is 90/60, or 3/2. If that ratio is refused, the
  // second try divides by 60 in whole numbers and drops the remainder, so 150 counts as 2 a
  // second.
  if (Simplify(2147483647., num, 60. * den, &qq, &pp) != 1 &&
      Simplify(2147483647., static_cast<double>(num / 60u), den, &qq, &pp) != 1)
    return in.Fail("a metronome value does not read: " + s);
  *q = qq;
  *p = pp;
  return true;
}

// Reads the values in the fixed order of the document, one line each, and stops at the first bad
// one. Each value goes directly into its global, so a failure leaves the tables half filled until
// the caller restores its snapshot.
bool ReadNumeric(ValueLines& in, int version) {
  int32_t ignored = 0;
  if (!in.Key(&DeriveFurtherKey, "DeriveFurtherKey")) return false;
  // The numeric form has no lines for the mute actions, so their channels are unbound here;
  // otherwise those of the previous document would stay.
  MuteOffChan = MuteOnChan = -1;
  struct Field {
    int32_t* v;
    const char* name;
    bool chan;
  };
  // The order of the entries is the order of the lines in the document: moving one shifts the
  // meaning of the values that follow. The list is split in two because SpeedRange, a real number,
  // comes between.
  const Field actions[] = {
      {&DeriveFurtherChan, "DeriveFurtherChan", true}, {&ResetWeightKey, "ResetWeightKey", false},
      {&ResetWeightChan, "ResetWeightChan", true},     {&PlayKey, "PlayKey", false},
      {&PlayChan, "PlayChan", true},                   {&RepeatKey, "RepeatKey", false},
      {&RepeatChan, "RepeatChan", true},               {&EndRepeatKey, "EndRepeatKey", false},
      {&EndRepeatChan, "EndRepeatChan", true},         {&EverKey, "EverKey", false},
      {&EverChan, "EverChan", true},                   {&QuitKey, "QuitKey", false},
      {&QuitChan, "QuitChan", true},                   {&UseEachSubKey, "UseEachSubKey", false},
      {&UseEachSubChan, "UseEachSubChan", true},       {&SynchronizeStartKey, "SynchronizeStartKey", false},
      {&SynchronizeStartChan, "SynchronizeStartChan", true}, {&SpeedCtrl, "SpeedCtrl", false},
      {&SpeedChan, "SpeedChan", true},
  };
  for (const Field& f : actions)
    if (!(f.chan ? in.Chan(f.v, f.name) : in.Key(f.v, f.name))) return false;
  if (!in.Real(&SpeedRange, "SpeedRange")) return false;
  const Field more[] = {
      {&SetTimeKey, "SetTimeKey", false},   {&SetTimeChan, "SetTimeChan", true},
      {&StriatedKey, "StriatedKey", false}, {&StriatedChan, "StriatedChan", true},
      {&NoConstraintKey, "NoConstraintKey", false}, {&NoConstraintChan, "NoConstraintChan", true},
      {&SkipKey, "SkipKey", false},         {&SkipChan, "SkipChan", true},
      {&AgainKey, "AgainKey", false},       {&AgainChan, "AgainChan", true},
  };
  for (const Field& f : more)
    if (!(f.chan ? in.Chan(f.v, f.name) : in.Key(f.v, f.name))) return false;
  int32_t tags = kOldTagCount;
  // Up to version 3 the document holds 8 tags and no count. Later ones give the count, limited to
  // MAXWAIT because the tables have MAXWAIT + 1 slots and tags start at slot 1.
  if (version > 3 && !in.Long(&tags, 0, MAXWAIT, "the number of synchronisation tags")) return false;
  for (int t = 1; t <= tags; ++t) {
    if (version > 3) {
      int32_t type = 0;
      if (!in.Long(&type, -2147483647L, 2147483647L, "a synchronisation tag's type")) return false;
      if (type != 0) {
        char line[kMessageSize];
        std::snprintf(line, sizeof line, "Unknown synchro tag type #%ld in %s", static_cast<long>(type),
                      FileName[wInteraction]);
        return in.Fail(line);
      }
    }
    if (!in.Key(&WaitKey[t], "a synchronisation tag's key") || !in.Chan(&WaitChan[t], "a synchronisation tag's channel"))
      return false;
  }
  // These two lines are read only to move past them, so that the tempo keys are found in their
  // place.
  if (!in.Long(&ignored, -2147483647L, 2147483647L, "a line") || !in.Long(&ignored, -2147483647L, 2147483647L, "a line"))
    return false;
  if (!in.Key(&MinTclockKey, "MinTclockKey") || !in.Key(&MaxTclockKey, "MaxTclockKey")) return false;
  const int32_t lower = MinTclockKey < MaxTclockKey ? MinTclockKey : MaxTclockKey;
  // Two keys of -1 are accepted; any other value shared by both is refused.
  if (MinTclockKey == MaxTclockKey && lower != -1)
    return in.Fail("Lower and higher tempo-adjustment keys should be different");
  if (version > 3) {
    // The clocks are whole numbers here, read in the order both P, then both Q. A P of 0 passes
    // the range test and is then refused with its own message, while a Q of 0 is allowed.
    int32_t v[4] = {};
    const char* const names[] = {"MinPclock", "MaxPclock", "MinQclock", "MaxQclock"};
    for (int i = 0; i < 4; ++i)
      if (!in.Long(&v[i], 0, 2147483647L, names[i])) return false;
    if (v[0] < 1) return in.Fail("Err: MinPclock < 1 in LoadInteraction().  Incorrect ‘-in’ file"_mr);
    if (v[1] < 1) return in.Fail("Err: MaxPclock < 1 in LoadInteraction().  Incorrect ‘-in’ file"_mr);
    MinPclock = v[0];
    MaxPclock = v[1];
    MinQclock = v[2];
    MaxQclock = v[3];
  } else {
    // The older form gives metronome values instead, the maximum before the minimum.
    if (!OldMetronome(in, &MaxQclock, &MaxPclock) || !OldMetronome(in, &MinQclock, &MinPclock)) return false;
    double q = 0., p = 0.;
    // The pair is replaced only when Simplify succeeds; a P of 0, left by a metronome of 0, is
    // skipped.
    if (MaxPclock != 0. && Simplify(2147483647., MaxQclock, MaxPclock, &q, &p) == 1) MaxQclock = q, MaxPclock = p;
    if (MinPclock != 0. && Simplify(2147483647., MinQclock, MinPclock, &q, &p) == 1) MinQclock = q, MinPclock = p;
  }
  if (!in.Chan(&TclockChan, "TclockChan")) return false;
  int32_t m = kOldParameterCount;
  if (version > 3 && !in.Long(&m, 0, kMaxParam, "the number of parameter keys")) return false;
  for (int i = 1; i <= m; ++i)
    if (!in.Key(&ParamControl[i], "a parameter's controller")) return false;
  ParamControlChan = 1;
  if (!in.Chan(&ParamControlChan, "ParamControlChan")) return false;
  // Controllers beyond the last one read are unbound, so none remain from an earlier document.
  // This form has no parameter keys, and its single channel serves all the parameters from 1 up.
  for (int i = m + 1; i <= kMaxParam; ++i) ParamControl[i] = -1;
  for (int i = 0; i <= kMaxParam; ++i) ParamKey[i] = -1;
  for (int i = 1; i <= kMaxParam; ++i) ParamChan[i] = ParamControlChan;
  return true;
}

// The interaction can't be had: the switch goes off so that no performance waits for it.
void TurnInteractionOff() {
  Interactive = 0;
  SetButtons(1);
  UpdateDirty(1, wSettings);
}

// The format must hold exactly one %s, which takes the name; a result longer than the buffer is
// cut.
std::string TextWithName(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  return line;
}

// Only the first character is tested, so "12abc" counts as a number line and an empty line
// doesn't.
bool IsNumberLine(const std::string& s) {
  return !s.empty() && (s[0] == '-' || s[0] == '+' || (s[0] >= '0' && s[0] <= '9'));
}

}  // namespace

ReturnCode ReadInteraction(int16_t refnum) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Loading %s…"_mr, FileName[wInteraction]);
  ShowMessage(1, wMessage, line);
  // LoadOn is lowered again at the end; an early return between the two would leave it raised.
  ++LoadOn;
  const InteractionSnapshot before = SaveInteractionTables();
  ValueLines in{refnum, 0, {}};
  std::string text;
  int version = 0;
  bool ok = true, textForm = false;
  // An HTML head is passed over; then the version and saved-as lines.
  do {
    ok = in.Header(&text);
  } while (ok && !text.empty() && text[0] == '<');
  // A text without a header line is a script as it was typed.
  char versionName[kVersionNameSize] = "";
  // The line must both contain a version name and name a known version to count as a header.
  const bool header = ok && FindVersion(text.c_str(), versionName) == 1 && VersionIndex(versionName) != kUnknownVersion;
  if (ok && header) ok = CheckVersion(&version, text.c_str(), FileName[wInteraction]) == 1;
  if (ok && !header) textForm = true;
  std::string saved;
  if (ok && header) ok = in.Header(&saved);
  if (ok && p_FileInfo != nullptr) {
    const std::size_t date = saved.find("Date:");
    if (date != std::string::npos) MystrcpyStringToHandle(&(*p_FileInfo)[wInteraction], saved.c_str() + date);
  }
  if (ok && header) {
    const int32_t mark = in.pos;
    std::string next;
    // One line is read ahead to choose the form, then the position is put back so that ReadNumeric
    // gets that line as its first value. A header with nothing after it is taken as a script.
    textForm = !in.Line(&next) || !IsNumberLine(next);
    in.pos = mark;
    if (!textForm) ok = ReadNumeric(in, version);
  }
  int result = ok ? 1 : 0;
  if (ok && textForm) {
    // A script: read whole into the window, without its header, and compiled there.
    if (TEH[wInteraction] != nullptr) {
      SetSelect(0, GetTextLength(wInteraction), TEH[wInteraction]);
      TextDelete(wInteraction);
    }
    // The header lines have already been read, so the file is rewound for ReadFile to take the
    // whole text; GetHeader then removes the header from the window.
    plat::SetFPos(refnum, plat::fsFromStart, 0);
    if (ReadFile(wInteraction, refnum) != OK) {
      in.Fail("the text does not read");
      result = 0;
    } else {
      GetHeader(wInteraction);
    }
  }
  CloseMe(&refnum);
  HideMessageWindow();
  if (result == 1 && textForm) {
    // The text counts as loaded while it is being compiled; a failed compilation takes that back.
    LoadedIn = 1;
    CompiledIn = 0;
    if (Hooks.CompileInteraction() != OK) {
      LoadedIn = 0;
      result = 0;
      TellFailure(TextWithName("Can't compile the interaction ‘%s’"_mr, FileName[wInteraction]).c_str());
    }
  } else if (result == 1) {
    // The tables are already filled, so nothing needs compiling; the hook writes the bindings out
    // as text in the window.
    LoadedIn = CompiledIn = 1;
    Hooks.PrintInteraction(wInteraction);
  } else {
    RestoreInteractionTables(before);
    Alert1("Error reading interactive code file…"_mr);
    if (!in.why.empty()) {
      Println(wTrace, in.why.c_str());
      TellFailure((TextWithName("Error reading ‘%s’: "_mr, FileName[wInteraction]) + in.why).c_str());
    }
  }
  if (result == 1) {
    SetName(wInteraction, 1, 0);
    Created[wInteraction] = 1;
  } else {
    Created[wInteraction] = 0;
    // The name is cleared only after the messages above have quoted it. With no name, the next
    // LoadInteraction goes straight to CheckFileName.
    FileName[wInteraction][0] = '\0';
    TurnInteractionOff();
  }
  Dirty[wInteraction] = 0;
  --LoadOn;
  return result;
}

ReturnCode LoadInteraction(int anytype) {
  if (!Interactive) return OK;
  if (!ScriptExecOn) ShowWindowInFront(wInteraction);
  // A document already in the window isn't read again; at most it is recompiled, and the hook's
  // result is passed on.
  if (LoadedIn) return CompiledIn ? OK : Hooks.CompileInteraction();
  if (TEH[wInteraction] != nullptr) {
    SetSelect(0, GetTextLength(wInteraction), TEH[wInteraction]);
    TextDelete(wInteraction);
  }
  plat::FSSpec spec;
  int16_t refnum = -1;
  // The steps depend on each other: a file is opened only if there is a name and a file
  // specification could be made from it.
  bool opened = FileName[wInteraction][0] != '\0' &&
                MakeNamedFileSpec(TheVRefNum[wInteraction], WindowParID[wInteraction], FileName[wInteraction],
                                  &spec) == 0 &&
                MyOpen(&spec, plat::fsRdPerm, &refnum) == 0;
  if (!opened) {
    FileNameBuffer name;
    // CheckFileName works on a copy, so that FileName changes only on success and the failure
    // message can still quote the name first asked for.
    std::snprintf(name, sizeof name, "%s", FileName[wInteraction]);
    opened = CheckFileName(wInteraction, name, &spec, &refnum, anytype ? 0 : kInteractionFileType, 1) == 1;
    if (opened) {
      std::snprintf(FileName[wInteraction], sizeof FileName[wInteraction], "%s", name);
      TheVRefNum[wInteraction] = spec.vRefNum;
      WindowParID[wInteraction] = spec.parID;
    }
  }
  if (!opened) {
    if (FileName[wInteraction][0] != '\0') {
      const std::string line = TextWithName(
          "‘%s’ was not loaded: the interaction document was not found, and the ‘Interactive’ switch was turned off"_mr,
          FileName[wInteraction]);
      Println(wTrace, line.c_str());
      TellFailure(line.c_str());
    } else {
      TellFailure("The ‘Interactive’ switch is on, but no interaction document was given: the switch was turned off"_mr);
    }
    TurnInteractionOff();
    return 0;
  }
  // ReadInteraction takes over the open file and closes it whether or not the reading succeeds.
  return ReadInteraction(refnum);
}

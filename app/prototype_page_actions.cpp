// The clicks on the pages of the prototype editor (windows 26 to 32 and 36): the
// buttons that play, capture, paste, convert and reshape the prototype iProto, and
// the radio groups and check boxes that set its properties in the store at once.
// Every action ends by showing the prototype again, so that all pages agree. A
// click the prototype can't take is refused in words (and fails a batch run).

#include <cmath>
#include <cstdio>
#include <string>

#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/open_file_command.h"
#include "app/prototype_drawing.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/picture_slots.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/metronome_procedures.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/prototype_code_listing.h"
#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_midi_edits.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"
#include "soundobjects/stream_paste.h"
#include "timing/object_sizing.h"
#include "timing/play_commands.h"

namespace {

// Used ahead of the actions' indexing of the store's arrays by iProto. CheckiProto runs first, and
// the terminal test then rejects an index that belongs to no terminal's prototype.
bool Guarded() { return CheckiProto() == OK && IsTerminalPrototype(iProto); }
// Percent limits, pivots and period modes are relative to the object's length, so the actions that
// set them stop here when CheckDuration doesn't accept the prototype.
bool DurationGuarded() { return CheckDuration(iProto) == OK; }
// Takes what is typed on the pages into the store. An action calls it before it plays, converts,
// saves or leaves the prototype, because redisplaying from the store would otherwise overwrite
// unsaved typing.
bool ReadBack() { return GetPrototype(YES) == OK; }

// The end of every action: the prototype shown again on every page.
int Shown() {
  // The test is repeated here because an action can end with iProto on something that is no
  // terminal's prototype; the pages are then left as they are.
  if (IsTerminalPrototype(iProto)) SetPrototype(iProto);
  return DialogCommonEnd(kDialogUsed);
}

// Returns kDialogUsed so that a caller can refuse and end the click in one statement. The pages
// are not shown again on this path.
int Refused(const char* text) {
  RefuseValue(text);
  return kDialogUsed;
}

// A field's number p/q; false (the field shows "[?]" selected, the reason told) when it has none.
bool FieldRatio(int w, int item, long* p, long* q, const char* missing = nullptr) {
  char text[kFieldSize];
  *p = 0;
  *q = 1;
  // The zero denominator is rejected here, which is what lets FieldInteger and FieldValue divide
  // by q without a test of their own. On failure p and q may hold whatever GetField left, so
  // callers must not use them.
  if (GetField(nullptr, /*strict=*/YES, w, item, text, p, q) == 1 && *q != 0) return true;
  if (missing != nullptr) {
    SetField(nullptr, w, item, "[?]");
    SelectField(nullptr, w, item, YES);
    RefuseValue(missing);
  }
  return false;
}
// The fraction is cut towards zero by integer division: 7/2 gives 3 and -7/2 gives -3. On failure
// v keeps the caller's value.
bool FieldInteger(int w, int item, long* v, const char* missing = nullptr) {
  long p = 0, q = 1;
  if (!FieldRatio(w, item, &p, &q, missing)) return false;
  *v = p / q;
  return true;
}
bool FieldValue(int w, int item, double* v, const char* missing = nullptr) {
  long p = 0, q = 1;
  if (!FieldRatio(w, item, &p, &q, missing)) return false;
  *v = static_cast<double>(p) / static_cast<double>(q);
  return true;
}

// Whatever is not 0 counts as set and becomes 0, so the result is strictly 0 or 1.
void Toggle(Hdl<int8_t> flag, int32_t j) { (*flag)[j] = (*flag)[j] ? 0 : 1; }

// A limit typed in ms (-1) or in percent (0, the duration guarded first); false when refused.
bool Limit(int w, int field, bool percent, Hdl<int8_t> mode, Hdl<int32_t> limit) {
  // Mode and limit are written together after the last test, so a refused entry leaves both as
  // they were. The typed value belongs to the prototype current at the click.
  const int32_t j = iProto;
  if (percent && !DurationGuarded()) return false;
  long v = 0;
  if (!FieldInteger(w, field, &v)) return false;
  // The range is tested while the value is still a long; the narrowing to 32 bits below relies on
  // it.
  if (v < static_cast<long>(Veryneg) || v > static_cast<long>(Infpos)) return false;
  (*mode)[j] = percent ? kModePercent : kModeMs;
  (*limit)[j] = static_cast<int32_t>(v);
  return true;
}

// ---------------------------------------------------------------------------
// The front page

enum : int {
  kClose = 1, kMIDIBox = 3, kOtherBox = 4, kCsoundBox = 5, kCompileCsound = 6, kReset = 7, kCopyAll = 8, kPlay = 9,
  kPlayExpression = 10, kExpressionField = 11, kMetronomeField = 13, kStriatedBox = 14, kShowGraphicsBox = 16,
  kIgnoreConstraintsBox = 17, kForceDilationBox = 18, kDilationField = 20, kDrawing = 21, kContinuityPage = 22,
  kDurationPage = 23, kCoverPage = 24, kPrevious = 25, kNext = 26, kGoto = 27, kLoad = 29, kSaveAs = 30,
  kPeriodPage = 33, kCreate = 35, kPaste = 36, kUndoPaste = 37, kCapture = 38, kScorePage = 41, kToCsound = 42,
  kChannelPage = 43, kLoadInstruments = 46, kPlayDisplayOnly = 48,
};
constexpr int kTickBoxOfPage5 = 38;

// What a play from the editor changes, given back when it ends normally.
struct SavedTempo {
  // The members are initialised from the globals at construction, so the object has to be created
  // before TakeMetronome or the striated box changes them.
  double pclock = Pclock, qclock = Qclock;
  int nature = Nature_of_time;
  // SetTempo comes last because it has to see the restored clock values.
  void Restore() const {
    Pclock = pclock;
    Qclock = qclock;
    Nature_of_time = nature;
    SetTempo();
  }
};

// The metronome of field 13; false when it can't be read (told).
bool TakeMetronome() {
  // The field gives beats per minute as p/q, and the clock pair is p/(60q) in reduced form. With
  // 90 in the field, p = 90 and q = 1, so 90/60 becomes Qclock = 3 and Pclock = 2, three beats in
  // two seconds.
  long p = 0, q = 1;
  if (!FieldRatio(wPrototypes, kMetronomeField, &p, &q, "Metronom value is not specified")) return false;
  double qq = 0., pp = 0.;
  if (Simplify(2147483647., static_cast<double>(p), 60. * static_cast<double>(q), &qq, &pp) != OK) {
    // When no reduction within 32 bits is found, only the whole part of p/60 is kept over q: p =
    // 150 and q = 1 give Qclock = 2 and Pclock = 1. Precision is traded for a pair that is still
    // usable.
    qq = std::floor(static_cast<double>(p) / 60.);
    pp = static_cast<double>(q);
  }
  Qclock = qq;
  Pclock = pp;
  SetTempo();
  return true;
}

ReturnCode PlayText(const char* text, int displayonly, int* result) {
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, text) != OK) return ABORT;
  // NoRepeat is raised just around the call and lowered whatever the result, so a play that was
  // stopped doesn't leave it set. The handle is made and disposed of here; the caller keeps its
  // text.
  NoRepeat = 1;
  const int r = PlayHandle(&h, displayonly);
  NoRepeat = 0;
  MyDisposeHandle(&h);
  *result = r;
  return r;
}

// Plays the prototype by handing its name, as a text, to PlayText under temporary settings. The
// refusals come first, while nothing has been changed yet; after the snapshot of the tempo, an
// ordinary exit has to give back what was altered.
int PlayFromEditor(int item) {
  if (!Guarded() || !ReadBack()) return kDialogUsed;
  const int32_t j = iProto;
  if (UsableMIDIsize(j) <= 0) return Refused("This sound-object contains no MIDI message");
  if (!((*p_Type)[j] & kMIDISequenceKind))
    return Refused("Can't play this sound-object unless ‘MIDI sequence’ is checked"_mr);
  // The snapshot must precede TakeMetronome, which overwrites both clock values on success.
  const SavedTempo tempo;
  if (!TakeMetronome()) return kDialogUsed;
  if (GetCtrlValue(wPrototypes, kForceDilationBox)) {
    double ratio = 0.;
    if (!FieldValue(wPrototypes, kDilationField, &ratio, "Dilation ratio is not specified")) {
      // TakeMetronome has already replaced the tempo at this point, so this early exit restores
      // it. The display switches are not touched until later and need nothing.
      tempo.Restore();
      return kDialogUsed;
    }
    // The field is a percentage: 150 becomes a ratio of 1.5. A negative entry is announced and
    // replaced by 1, so the play never starts with a negative ratio.
    ForceRatio = ratio / 100.;
    if (ForceRatio < 0.) {
      Alert1("Incorrect dilation ratio. Will be forced to 100%");
      ForceRatio = 1.;
    }
  } else {
    ForceRatio = 1.;
  }
  // These switches are saved before they are all cleared for the play. Nature_of_time needs no
  // copy here, as the SavedTempo object holds it.
  const int showGraphic = ShowGraphic, showMessages = ShowMessages, displayTimeSet = DisplayTimeSet;
  ShowGraphic = ShowMessages = DisplayTimeSet = 0;
  SetButtons(1);
  Nature_of_time = GetCtrlValue(wPrototypes, kStriatedBox) ? 1 : 0;
  // The flag marks the play as one of a prototype for the duration of the call, and is lowered
  // before the result is examined so that the stopped paths clear it too.
  PlayPrototypeOn = 1;
  int r = OK;
  PlayText(PrototypeName(j), item == kPlayDisplayOnly ? 1 : 0, &r);
  PlayPrototypeOn = 0;
  // QUIT and ABORT go straight to the caller, with the tempo, the switches and ForceRatio still as
  // the play had them.
  if (r == QUIT || r == ABORT) return r;
  ShowMessages = showMessages;
  DisplayTimeSet = displayTimeSet;
  ShowGraphic = showGraphic;
  // Back to a negative value, which the code above never uses for a play: both of its branches end
  // with a ratio of 0 or more.
  ForceRatio = -1.;
  SetButtons(1);
  tempo.Restore();
  return Shown();
}

// Follows the same pattern as PlayFromEditor, but plays the text of the expression field, so the
// prototype needs no MIDI code of its own. The boxes for graphics and constraints apply here,
// while the dilation box is not consulted.
int PlayExpression() {
  if (!Guarded() || !ReadBack()) return kDialogUsed;
  const SavedTempo tempo;
  if (!TakeMetronome()) return kDialogUsed;
  const int showGraphic = ShowGraphic, noConstraint = NoConstraint;
  ShowGraphic = GetCtrlValue(wPrototypes, kShowGraphicsBox) ? 1 : 0;
  NoConstraint = GetCtrlValue(wPrototypes, kIgnoreConstraintsBox) ? 1 : 0;
  Nature_of_time = GetCtrlValue(wPrototypes, kStriatedBox) ? 1 : 0;
  SetButtons(1);
  // The text is copied out of the field before the play, so PlayText works on its own string
  // whatever happens to the window.
  const std::string text = FieldText(nullptr, wPrototypes, kExpressionField);
  int r = OK;
  PlayText(text.c_str(), 0, &r);
  if (r == QUIT || r == ABORT) return r;
  ShowGraphic = showGraphic;
  NoConstraint = noConstraint;
  SetButtons(1);
  tempo.Restore();
  return Shown();
}

// The page in front before a move to another prototype comes back to the front.
int ReactivateFront(int front) {
  // Hpos holds the place of a click in the drawing, as set by the kDrawing case. It is reset here
  // so that the click on the old prototype isn't applied to the next one.
  Hpos = -1;
  // The index test comes first because the front window may be none of the program's, and
  // PrototypeWindow should then not be asked.
  if (IsWindowIndex(front) && PrototypeWindow(front)) QMActivateWindow(-5, front);
  return DialogCommonEnd(kDialogUsed);
}

// Makes another prototype current, or falls back to the old one if it can't be shown. In both
// cases the score page is filled afterwards from iProto, so it matches the prototype actually in
// effect.
int MoveTo(int32_t to, int front) {
  const int32_t old = iProto;
  iProto = to;
  if (SetPrototype(iProto) != OK) {
    iProto = old;
    SetPrototype(iProto);
  }
  SetCsoundScore(iProto);
  return ReactivateFront(front);
}

int FrontWindowIndex() { return WindowIndexOf(plat::FrontWindow()); }

int PreviousOrNext(int item) {
  if (!Guarded() || !ReadBack()) return kDialogUsed;
  // The front window is noted before the compilation and the redisplay, either of which may bring
  // another window forward.
  const int front = FrontWindowIndex();
  // Prototypes start at index 2, so Jvok = 3 means a single one. The step wraps at both ends: with
  // Jvok = 5 the range is 2..4, Next on 4 reaches 5 and becomes 2, and Previous on 2 reaches 1 and
  // becomes 4.
  if (Jvok > 2) {
    if (CompileCsoundObjects() != OK) return kDialogUsed;
    int32_t j = iProto + (item == kPrevious ? -1 : 1);
    if (j < 2) j = Jvok - 1;
    if (j >= Jvok) j = 2;
    return MoveTo(j, front);
  }
  return ReactivateFront(front);
}

// Leaves the current prototype in the same order as PreviousOrNext: fields read back, front window
// noted, scores compiled. A failure in any of these keeps the user where he was.
int Goto() {
  if (!Guarded() || !ReadBack()) return kDialogUsed;
  const int front = FrontWindowIndex();
  if (CompileCsoundObjects() != OK) return kDialogUsed;
  const int32_t old = iProto;
  if (ShowObjects() != OK) return kDialogUsed;
  // ShowObjects delivers the choice in iProto itself. The old index is put back so that MoveTo can
  // record it as the one to return to when the chosen prototype can't be shown.
  const int32_t chosen = iProto;
  iProto = old;
  return MoveTo(chosen, front);
}

int CreateSoundObject() {
  // The present prototype's fields are saved before iProto moves. With no valid prototype there is
  // nothing to read, and creation goes ahead, which allows the first object to be made.
  if (IsTerminalPrototype(iProto) && !ReadBack()) return kDialogUsed;
  char answer[256] = "";
  if (AnswerWith("Name the new sound-object", "", answer) != OK) return kDialogUsed;
  std::string name = answer;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  // Blanks and tabs were trimmed at both ends, so an answer made of them alone counts as empty and
  // ends the click without a message.
  if (name.empty()) return kDialogUsed;
  // The comparison is exact and uses the trimmed name. The loop is bounded by the handle's size as
  // well as by Jvok, and empty slots are skipped.
  for (int32_t k = 0; k < Jvok && p_Vok != nullptr && k < HandleCount(p_Vok); ++k)
    if ((*p_Vok)[k] != nullptr && name == *(*p_Vok)[k])
      return Refused("This name is already assigned to a sound-object. Use the ‘Goto…’ button"_mr);
  if (CheckTerminalSpace() != OK) return ABORT;
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, name.c_str()) != OK) return ABORT;
  // The count before the call tells a new terminal from anything else CreateVok may return. If it
  // was 12 and is now 13, only index 12 is accepted; a lower index is an existing terminal, and
  // one at or above Jvok is no terminal.
  const int32_t before = Jvok;
  const int32_t jj = CreateVok(0, 0, h, 0, 0, 0);
  MyDisposeHandle(&h);
  if (jj < 0) return ABORT;
  if (jj < before || jj >= Jvok) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "‘%s’ can't be the name of a sound-object"_mr, name.c_str());
    return Refused(line);
  }
  iProto = jj;
  // The prototype arrays must be enlarged for the new index before SetCsoundScore and
  // ResetPrototype use it.
  if (ResizeObjectSpace(0, Jvok + Jpatt, 0) != OK) return ABORT;
  SetCsoundScore(iProto);
  const std::string line = "\r" + name;
  // The alphabet window's changed mark is kept aside because printing the name there may set it;
  // the line added by the program then leaves the mark as the user had it.
  const int dirty = Dirty[wAlphabet];
  PrintBehind(wAlphabet, line.c_str());
  Dirty[wAlphabet] = dirty;
  CompiledAl = CompiledGr = 1;
  NeedAlphabet = ObjectTry = ObjectMode = 1;
  // The new slot gets its default properties only now, once the arrays cover it. The pages are
  // filled from it at the end.
  if (ResetPrototype(iProto) != OK) return ABORT;
  SwitchOn(nullptr, wPrototypes5, kTickBoxOfPage5);
  UpdateDirty(1, wPrototypes);
  return Shown();
}

// Converts by playing: with ConvertMIDItoCsound raised, PlayPrototype runs over the MIDI code and
// the score is compiled from the result. The old score has to be emptied first, on the page and in
// the store.
int ToCsound() {
  if (!Guarded() || !ReadBack()) return kDialogUsed;
  const int32_t j = iProto;
  if (UsableMIDIsize(j) <= 0) return Refused("This sound-object contains no MIDI message");
  if (!((*p_Type)[j] & kMIDISequenceKind))
    return Refused("Can't convert this sound-object unless ‘MIDI sequence’ is checked"_mr);
  // The question appears only when the score page holds text, and a batch of refusals above it
  // ensures that nobody is asked to give up a score for an object that can't be converted.
  if (!IsEmpty(wPrototypes7) && Answer("Replace current Csound score for this object", 'N') != YES)
    return kDialogUsed;
  if (ClearWindow(0, wPrototypes7) != OK || GetCsoundScore(j) != OK) return kDialogUsed;
  ConvertMIDItoCsound = 1;
  const int r = PlayPrototype(j);
  UpdateDirty(1, wPrototypes);
  // Lowered before the result is tested, so that a stopped conversion doesn't turn later plays
  // into conversions.
  ConvertMIDItoCsound = 0;
  if (r == QUIT || r == ABORT) return r;
  (*p_CompiledCsoundScore)[j] = 0;
  int lengthening = 0;
  CompileObjectScore(j, &lengthening);
  return Shown();
}

int FrontPage(int item) {
  Nw = wPrototypes;
  // The index is taken without a check, since closing, loading and creating must work with no
  // valid prototype. A case that indexes the store by j has to test it first.
  const int32_t j = iProto;
  switch (item) {
    case kClose: {
      // When the check for unsaved changes doesn't end in OK, the pages stay open. The hiding
      // below starts only after the last fields have been read back.
      if (SaveCheck(wPrototypes) != OK) return Shown();
      if (IsTerminalPrototype(j) && !ReadBack()) return kDialogUsed;
      for (int w : {wPrototypes, wPrototypes2, wPrototypes3, wPrototypes4, wPrototypes5, wPrototypes6, wPrototypes7,
                    wPrototypes8})
        if (Window[w] != nullptr) plat::HideWindow(Window[w]);
      ClearWindow(0, wGraphic);
      if (Window[wGraphic] != nullptr) plat::HideWindow(Window[wGraphic]);
      return DialogCommonEnd(kDialogUsed);
    }
    case kMIDIBox:
      if (!Guarded()) return kDialogUsed;
      // p_Type is a set of bits, so clearing or setting one kind leaves the others alone. Dropping
      // the MIDI kind keeps the code itself and asks first; setting it requires usable code.
      if ((*p_Type)[j] & kMIDISequenceKind) {
        if (Answer("MIDI messages in this sound-object will be ignored. Is it that you want", 'N') == YES)
          (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] & ~kMIDISequenceKind);
      } else if (UsableMIDIsize(j) <= 0) {
        return Refused("This sound-object does not contain MIDI messages");
      } else {
        (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] | kMIDISequenceKind);
      }
      UpdateDirty(1, wPrototypes);
      return Shown();
    case kOtherBox:
      if (!Guarded()) return kDialogUsed;
      // This kind can be removed but not added from the editor.
      if ((*p_Type)[j] & kOtherKind) (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] & ~kOtherKind);
      else return Refused("This type of object is not yet supported…"_mr);
      return Shown();
    case kCsoundBox:
      if (!Guarded()) return kDialogUsed;
      // The Csound kind follows the score: it can't be cleared while a score exists, nor set while
      // there is none.
      if ((*p_Type)[j] & kCsoundScoreKind) {
        if (UsableCsoundSize(j) > 0)
          return Refused("This sound-object contains a Csound score and must remain declared as ‘Csound’"_mr);
        (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] & ~kCsoundScoreKind);
      } else {
        if (UsableCsoundSize(j) <= 0)
          return Refused("This sound-object does not contain a Csound score. Click ‘Csound’ to create it"_mr);
        (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] | kCsoundScoreKind);
      }
      UpdateDirty(1, wPrototypes);
      return Shown();
    case kCompileCsound:
      if (!Guarded() || !ReadBack()) return kDialogUsed;
      if (CompileCsoundObjects() == OK) QMActivateWindow(-5, wPrototypes5);
      return DialogCommonEnd(kDialogUsed);
    case kReset: {
      if (!Guarded()) return kDialogUsed;
      char q[kMessageSize];
      std::snprintf(q, sizeof q, "Reset prototype ‘%s’"_mr, PrototypeName(j));
      // Even a declined reset shows the prototype again, which brings the pages back in line with
      // the store.
      if (Answer(q, 'N') != YES) return Shown();
      if (ResetPrototype(j) != OK) return ABORT;
      Hpos = -1;
      SwitchOn(nullptr, wPrototypes5, kTickBoxOfPage5);
      UpdateDirty(1, wPrototypes);
      return Shown();
    }
    case kCopyAll: {
      if (!Guarded()) return kDialogUsed;
      CopyFrom(wPrototypes);
      UpdateDirty(1, wPrototypes);
      if (!ReadBack()) return kDialogUsed;
      int lengthening = 0;
      if (CompileObjectScore(iProto, &lengthening) != OK) return kDialogUsed;
      StopWait();
      return Shown();
    }
    case kPlay: case kPlayDisplayOnly: return PlayFromEditor(item);
    case kPlayExpression: return PlayExpression();
    // These boxes belong to the editor, not to the prototype. They are merely flipped here, with
    // nothing marked changed, and PlayFromEditor and PlayExpression read them when a play starts.
    case kStriatedBox: case kShowGraphicsBox: case kIgnoreConstraintsBox: case kForceDilationBox:
      if (!Guarded()) return kDialogUsed;
      ToggleButton(wPrototypes, item);
      return kDialogUsed;
    case kDrawing:
      if (!IsTerminalPrototype(j) || !ReadBack()) return kDialogUsed;
      // The marker goes where the user clicked: the drawing dates it from there.
      Hpos = DialogClickWhere.h;
      (*p_Tpict)[j] = Infneg;
      // Infneg stands for a marker not yet placed, so the drawing sets a fresh time from Hpos
      // instead of keeping the earlier one.
      if (app::DrawPrototype(j, wPrototypes, PictFrame) == OK) {
        const int front = FrontWindowIndex();
        if (front != wPrototypes && PrototypeWindow(front)) QMActivateWindow(-5, front);
      }
      return kDialogUsed;
    case kContinuityPage: QMActivateWindow(-10, wPrototypes4); return kDialogUsed;
    case kDurationPage: QMActivateWindow(-10, wPrototypes2); return kDialogUsed;
    case kCoverPage: QMActivateWindow(-10, wPrototypes3); return kDialogUsed;
    case kPeriodPage: QMActivateWindow(-10, wPrototypes6); return kDialogUsed;
    case kChannelPage: QMActivateWindow(-10, wPrototypes8); return kDialogUsed;
    case kPrevious: case kNext: return PreviousOrNext(item);
    case kGoto: return Goto();
    case kLoad: Hpos = -1; return mOpenFile(wPrototypes);
    case kSaveAs: {
      if (!Guarded() || !ReadBack()) return kDialogUsed;
      Created[wPrototypes] = 0;
      const int r = app::mSaveFile(wPrototypes);
      app::DrawPrototype(iProto, wPrototypes, PictFrame);
      return r == OK ? DialogCommonEnd(kDialogUsed) : r;
    }
    case kCreate: return CreateSoundObject();
    case kPaste: {
      if (!Guarded()) return kDialogUsed;
      // A paste that fails returns its own code at once, so the caller can tell it from a click
      // that was merely used up.
      const int r = PasteStreamToPrototype(j);
      if (r != OK) return r;
      return Shown();
    }
    case kUndoPaste:
      if (!Guarded()) return kDialogUsed;
      UndoPasteSelection(j);
      return Shown();
    case kCapture:
      if (!Guarded() || !ReadBack()) return kDialogUsed;
      CaptureCodes(j);
      return Shown();
    case kScorePage:
      if (!Guarded()) return kDialogUsed;
      // The score page is filled before it is activated, so it comes up with this prototype's
      // score.
      SetCsoundScore(j);
      QMActivateWindow(-10, wPrototypes7);
      return kDialogUsed;
    case kToCsound: return ToCsound();
    case kLoadInstruments: {
      if (!Guarded()) return kDialogUsed;
      // The window is emptied and its file name forgotten before another file is opened, so that
      // the new instruments don't mix with the old ones. The scores are compiled again afterwards
      // because they refer to these instruments.
      if (ClearWindow(0, wCsoundInstruments) != OK) return kDialogUsed;
      FileName[wCsoundInstruments][0] = '\0';
      const int r = mOpenFile(wCsoundInstruments);
      if (r != OK) return r;
      CompileCsoundObjects();
      SetPrototypePage1(j);
      UpdateDirty(1, wPrototypes);
      return kDialogUsed;
    }
    default: return Shown();
  }
}

// ---------------------------------------------------------------------------
// Pages 2, 3, 4 and 8

int LeavePage(int page) {
  // If the fields can't be read back the page stays open with them, and nothing typed is lost.
  if (IsTerminalPrototype(iProto) && !ReadBack()) return kDialogUsed;
  if (Window[page] != nullptr) plat::HideWindow(Window[page]);
  QMActivateWindow(-5, wPrototypes);
  return DialogCommonEnd(kDialogUsed);
}

// The start of the pages that set properties: the page read back; for any item but
// its OK the prototype guarded and the page marked changed. false: the click is used up.
bool EnterPage(int page, int item) {
  if (GetDialogValues(page) != OK) return false;
  // OK passes without a valid prototype, so that the page can still be closed when there is none.
  if (item == 1) return true;
  if (!Guarded()) return false;
  UpdateDirty(1, page);
  return true;
}

int Page2(int item) {
  const int32_t j = iProto;
  switch (item) {
    // Items 3, 4 and 5 are one radio group held in three flags, FixScale, OkExpand and OkCompress:
    // 0,1,1 for item 3, 1,0,0 for item 4 and 0,0,0 for item 5, where the two ratio limits apply.
    // They must change together or the group shows a mixed state.
    case 3: (*p_FixScale)[j] = 0; (*p_OkExpand)[j] = (*p_OkCompress)[j] = 1; break;
    case 4: (*p_FixScale)[j] = 1; (*p_OkExpand)[j] = (*p_OkCompress)[j] = 0; break;
    case 5: {
      double lo = 0., hi = 0.;
      // Both ratios are read before either is stored, so a missing maximum doesn't leave a new
      // minimum with the old maximum.
      if (!FieldValue(wPrototypes2, 6, &lo, "Minimum duration ratio is not specified")) return kDialogUsed;
      if (!FieldValue(wPrototypes2, 8, &hi, "Maximum duration ratio is not specified")) return kDialogUsed;
      (*p_AlphaMin)[j] = lo;
      (*p_AlphaMax)[j] = hi;
      (*p_FixScale)[j] = (*p_OkExpand)[j] = (*p_OkCompress)[j] = 0;
      break;
    }
    case 10: Toggle(p_AlphaCtrl, j); break;
    case 15: (*p_PivType)[j] = 1; break;
    case 16: case 17: case 18: case 19: case 20: {
      if (!DurationGuarded()) return kDialogUsed;
      // Translates button order into stored pivot types. Item 18, for example, is entry 2 and
      // stores 3. Types 1 and 7 are set by the cases for item 15 and items 21 and 26.
      static constexpr int8_t kPivots[] = {5, 2, 3, 6, 4};
      (*p_PivType)[j] = kPivots[item - 16];
      break;
    }
    case 21: case 26: {
      if (!DurationGuarded()) return kDialogUsed;
      double pos = 0.;
      // The two items share type 7 and differ in unit: item 21 reads field 22 as ms, item 26 reads
      // field 25 as a percentage. PivMode must be stored with the position, since the number means
      // nothing without it.
      if (!FieldValue(wPrototypes2, item == 21 ? 22 : 25, &pos)) return kDialogUsed;
      (*p_PivPos)[j] = static_cast<float>(pos);
      (*p_PivType)[j] = 7;
      (*p_PivMode)[j] = item == 21 ? kModeMs : kModePercent;
      break;
    }
    case 28:
      (*p_MaxDelay)[j] = (*p_MaxForward)[j] = 0;
      (*p_DelayMode)[j] = (*p_ForwardMode)[j] = 0;
      (*p_OkRelocate)[j] = 0;
      break;
    case 29: case 32:
      (*p_OkRelocate)[j] = 0;
      // Each button's field is the item after it: 29 reads field 30 as ms and 32 reads field 33 as
      // a percentage. The pair below does the same for the forward limit.
      if (!Limit(wPrototypes2, item == 29 ? 30 : 33, item == 32, p_DelayMode, p_MaxDelay)) return kDialogUsed;
      break;
    case 35: case 38:
      (*p_OkRelocate)[j] = 0;
      if (!Limit(wPrototypes2, item == 35 ? 36 : 39, item == 38, p_ForwardMode, p_MaxForward)) return kDialogUsed;
      break;
    case 42: (*p_OkRelocate)[j] = 1; break;
    case 43: case 44: {
      // Allowing expansion or compression ends the fixed scale, since the two contradict each
      // other. Withdrawing the permission doesn't bring the fixed scale back.
      const Hdl<int8_t> flag = item == 43 ? p_OkExpand : p_OkCompress;
      if ((*flag)[j]) {
        (*flag)[j] = 0;
      } else {
        (*flag)[j] = 1;
        (*p_FixScale)[j] = 0;
      }
      break;
    }
    case 45: CopyFrom(wPrototypes2); break;
    default: break;
  }
  return Shown();
}

int Page3(int item) {
  const int32_t j = iProto;
  if (item == 26 || item == 27) {
    (*p_BreakTempo)[j] = item == 27 ? 1 : 0;
    return Shown();
  }
  if (item == 41) {
    CopyFrom(wPrototypes3);
    return Shown();
  }
  struct Group {
    int first;
    Hdl<int8_t> flag;
    Hdl<int32_t> limit;
    Hdl<int8_t> mode;
  };
  const Group groups[] = {{2, p_CoverBeg, p_MaxCoverBeg, p_CoverBegMode},
                          {8, p_CoverEnd, p_MaxCoverEnd, p_CoverEndMode},
                          {14, p_TruncBeg, p_MaxTruncBeg, p_TruncBegMode},
                          {20, p_TruncEnd, p_MaxTruncEnd, p_TruncEndMode}};
  for (const Group& g : groups) {
    // The four groups have the same layout, so the offset k selects the action. Item 16 is k = 2
    // of the group at 14 and reads field 17 in ms; item 12 is k = 4 of the group at 8 and reads
    // field 13 in percent. Offset 3 is a field, not a button. The ranges don't overlap, so at most
    // one group acts.
    const int k = item - g.first;
    if (k < 0 || k > 4 || k == 3) continue;
    if (!DurationGuarded()) return kDialogUsed;
    switch (k) {
      case 0:
        // The fields are zeroed along with the store, so a later reading of the page finds the
        // same limit.
        SetField(nullptr, wPrototypes3, g.first + 3, "0");
        SetField(nullptr, wPrototypes3, g.first + 5, "0");
        (*g.limit)[j] = 0;
        (*g.flag)[j] = 0;
        (*g.mode)[j] = 0;
        break;
      // Full freedom is stored as the flag together with a limit of 100 percent, so the limit
      // agrees with the flag.
      case 1:
        (*g.flag)[j] = 1;
        (*g.mode)[j] = 0;
        (*g.limit)[j] = 100;
        break;
      case 2:
        (*g.flag)[j] = 0;
        if (!Limit(wPrototypes3, g.first + 3, false, g.mode, g.limit)) return kDialogUsed;
        break;
      default:
        (*g.flag)[j] = 0;
        if (!Limit(wPrototypes3, g.first + 5, true, g.mode, g.limit)) return kDialogUsed;
        break;
    }
  }
  return Shown();
}

int Page4(int item) {
  const int32_t j = iProto;
  switch (item) {
    case 2: (*p_ContBeg)[j] = 0; (*p_ContBegMode)[j] = 0; break;
    case 8: (*p_ContEnd)[j] = 0; (*p_ContEndMode)[j] = 0; break;
    case 3: case 9: {
      const int f = item == 3 ? 5 : 11;
      // Continuity without a typed gap means a gap of 0, written to both the ms and the percent
      // field so that the page and the store agree.
      SetField(nullptr, wPrototypes4, f, "0");
      SetField(nullptr, wPrototypes4, f + 2, "0");
      (*(item == 3 ? p_ContBeg : p_ContEnd))[j] = 1;
      (*(item == 3 ? p_MaxBegGap : p_MaxEndGap))[j] = 0;
      (*(item == 3 ? p_ContBegMode : p_ContEndMode))[j] = 0;
      break;
    }
    case 4: case 10: case 6: case 12: {
      const bool beg = item == 4 || item == 6;
      (*(beg ? p_ContBeg : p_ContEnd))[j] = 1;
      // As on page 2, the field follows its button. Items 4 and 6 concern the beginning, 10 and 12
      // the end; 6 and 12 are the percentages, for which Limit also checks the duration.
      const int field = item == 4 ? 5 : item == 10 ? 11 : item == 6 ? 7 : 13;
      if (!Limit(wPrototypes4, field, item == 6 || item == 12, beg ? p_ContBegMode : p_ContEndMode,
                 beg ? p_MaxBegGap : p_MaxEndGap))
        return kDialogUsed;
      break;
    }
    case 20: CopyFrom(wPrototypes4); break;
    // These buttons are handled entirely by PrototypeRollAction, whose result is returned as it
    // is, without the redisplay below.
    case 21: case 23: case 27: case 29: return PrototypeRollAction(item);
    default: break;
  }
  return Shown();
}

int Page8(int item) {
  const int32_t j = iProto;
  switch (item) {
    case 1: {
      if (!ReadBack()) return kDialogUsed;
      // This page's OK compiles the score before leaving, because the instrument choice made here
      // affects it. If the compilation fails, the page stays open.
      int lengthening = 0;
      if (CompileObjectScore(j, &lengthening) != OK) return kDialogUsed;
      StopWait();
      if (Window[wPrototypes8] != nullptr) plat::HideWindow(Window[wPrototypes8]);
      QMActivateWindow(-5, wPrototypes);
      return DialogCommonEnd(kDialogUsed);
    }
    case 2: (*p_DefaultChannel)[j] = -1; break;
    case 3: {
      long p = 0, q = 1;
      char text[kFieldSize];
      // CheckChannelRange receives p and q by address, so the channel is computed from them only
      // after the check.
      if (GetField(nullptr, YES, wPrototypes8, 4, text, &p, &q) != 1 || q == 0 || CheckChannelRange(&p, &q) != OK) {
        SetField(nullptr, wPrototypes8, 4, "[?]");
        SelectField(nullptr, wPrototypes8, 4, YES);
        return 0;
      }
      (*p_DefaultChannel)[j] = static_cast<int8_t>(p / q);
      break;
    }
    case 6: (*p_DefaultChannel)[j] = 0; break;
    case 8: Toggle(p_OkArticul, j); break;
    case 9: Toggle(p_OkTransp, j); break;
    case 10: Toggle(p_OkVolume, j); break;
    case 11: Toggle(p_OkPan, j); break;
    case 22: Toggle(p_OkMap, j); break;
    case 23: Toggle(p_OkVelocity, j); break;
    case 12: CopyFrom(wPrototypes8); break;
    case 13: case 14: case 16: {
      if (UsableCsoundSize(j) <= 0) return Refused("This sound-object does not contain a Csound score");
      if (item == 13) {
        (*p_CsoundInstr)[j] = -1;
      } else if (item == 16) {
        (*p_CsoundInstr)[j] = 0;
      } else {
        long v = 0;
        // A typed instrument must be at least 1, because -1 and 0 are the stored values of the
        // choices made by items 13 and 16.
        if (!FieldInteger(wPrototypes8, 15, &v) || v < 1 || v > static_cast<long>(Infpos)) {
          SetField(nullptr, wPrototypes8, 15, "[?]");
          SelectField(nullptr, wPrototypes8, 15, YES);
          return 0;
        }
        (*p_CsoundInstr)[j] = static_cast<int32_t>(v);
      }
      (*p_CompiledCsoundScore)[j] = 0;
      // A new instrument makes the compiled score out of date, so both the object's own mark and
      // the general one are cleared; the compilation itself waits for a later action.
      CompiledCsObjects = 0;
      break;
    }
    default: break;
  }
  return Shown();
}

// ---------------------------------------------------------------------------
// Page 5: the MIDI code

// An edit's result: the page marked changed when it was done.
int Edited(int r, bool notice) {
  // These two results go up unchanged, without a redisplay, so the caller sees that work was
  // stopped.
  if (r == ABORT || r == QUIT) return r;
  // Other failures still end in a redisplay, but don't count as a change.
  if (r == OK) UpdateDirty(1, wPrototypes5);
  if (notice) ClearWindow(0, wNotice);
  return Shown();
}

// Steps per reference period p/q of a field; false (told) when not above 0.
bool Steps(int field, const char* missing, long* p, long* q) {
  // FieldRatio is called without a text of its own, so the reason is told once, from here. A
  // numerator of at least 1 also allows the callers to divide by p.
  if (!FieldRatio(wPrototypes5, field, p, q) || *p < 1) {
    RefuseValue(missing);
    return false;
  }
  return true;
}

int Page5(int item) {
  // OK, play, the tick box 38 and the code listing leave the MIDI code alone, so they don't mark
  // the page as changed.
  if (item != 1 && item != 2 && item != 38 && item != 45) UpdateDirty(1, wPrototypes5);
  // Only OK goes through without a valid prototype; the cases after it can index the store by j.
  if (item != 1 && !Guarded()) return kDialogUsed;
  const int32_t j = iProto;
  auto read = [] { return GetDialogValues(wPrototypes5) == OK; };
  switch (item) {
    case 1:
      if (!read()) return kDialogUsed;
      return LeavePage(wPrototypes5);
    case 2: {
      if (!read()) return kDialogUsed;
      const int r = PlayPrototype(j);
      if (r == QUIT || r == ABORT) return r;
      return Shown();
    }
    case 3: {
      if (!read()) return kDialogUsed;
      Hpos = -1;
      const int r = RecordPrototype(j);
      // The notice is cleared whatever the recording returned, which is why Edited is told not to
      // do it again.
      ClearWindow(0, wNotice);
      return Edited(r, false);
    }
    case 4: case 43: case 44:
      if (!read()) return kDialogUsed;
      // The three buttons differ only in the code to remove: item 4 passes 160, item 43 passes 208
      // and item 44 passes 224.
      return Edited(SuppressMessages(1, j, item == 4 ? 160 : item == 43 ? 208 : 224), true);
    case 46: {
      if (!read()) return kDialogUsed;
      // The size test protects the access to the first event, which doesn't exist in an empty
      // stream.
      if (UsableMIDIsize(j) > 0) (*(*pp_MIDIcode)[j])[0].time = 0;
      return Edited(SuppressMessages(0, j, 248), true);
    }
    case 5: {
      // The box is flipped first and its new state decides the branch. A refused value or a
      // declined question flips it back, and ReadBack then takes the final state into the store.
      const int on = ToggleButton(wPrototypes5, 5) == OK ? GetCtrlValue(wPrototypes5, 5) : 0;
      if (on) {
        long v = 0;
        if (FieldInteger(wPrototypes5, 6, &v) && v >= 3 && v <= static_cast<long>(Infpos)) {
          (*p_Tref)[j] = static_cast<int32_t>(v);
        } else {
          RefuseValue("Tref should be positive if object is striated");
          SwitchOff(nullptr, wPrototypes5, 5);
        }
      } else if (Answer("Making this object ‘smooth’ will suppress its pivot. Do you want it"_mr, 'Y') != YES) {
        SwitchOn(nullptr, wPrototypes5, 5);
      }
      if (!ReadBack()) return kDialogUsed;
      UpdateDirty(1, wPrototypes5);
      return Shown();
    }
    case 8: {
      long v = 0;
      if (!FieldInteger(wPrototypes5, 9, &v)) return kDialogUsed;
      if (v < 0 || v > static_cast<long>(Infpos)) return Refused("A duration must lie in 0..2147483647 ms");
      return Edited(AdjustDuration(j, static_cast<int32_t>(v)), false);
    }
    case 36: {
      long p = 0, q = 1;
      if (!FieldRatio(wPrototypes5, 10, &p, &q)) return kDialogUsed;
      // The duration is typed in reference periods: with Tref = 1000 ms and 3/2 in the field, the
      // result is 1500 ms. The fraction of a millisecond is dropped.
      const double d = std::trunc(static_cast<double>((*p_Tref)[j]) * static_cast<double>(p) / static_cast<double>(q));
      // Written as a negated range so that a value that is not a number fails too, and tested
      // before the cast to 32 bits.
      if (!(d >= 0. && d <= static_cast<double>(Infpos))) return Refused("A duration must lie in 0..2147483647 ms");
      return Edited(AdjustDuration(j, static_cast<int32_t>(d)), false);
    }
    case 13: {
      long lo = 0, hi = 0;
      if (!FieldInteger(wPrototypes5, 17, &lo) || !FieldInteger(wPrototypes5, 16, &hi)) return kDialogUsed;
      char line[kMessageSize];
      // Both bounds are tested one by one so that the message can quote the offending value. Equal
      // bounds pass the next test and give a single velocity.
      for (long v : {lo, hi}) {
        if (v < 0 || v > 127) {
          std::snprintf(line, sizeof line, "Velocity range is 0..127. Can't accept %ld", v);
          return Refused(line);
        }
      }
      if (hi < lo) {
        std::snprintf(line, sizeof line, "Max velocity should be larger or equal to minimum. Can't accept range %ld..%ld",
                      lo, hi);
        return Refused(line);
      }
      return Edited(AdjustVelocities(j, static_cast<int>(lo), static_cast<int>(hi)), true);
    }
    case 18: {
      long p = 0, q = 1;
      // The field counts steps per reference period, so the step length is Tref * q / p: with Tref
      // = 1000 ms, 4 gives 250 ms. It is stored only after the user agrees.
      if (!Steps(20, "Quantization should first be specified", &p, &q)) return kDialogUsed;
      if (Answer("Quantize NoteOn's", 'N') != YES) return kDialogUsed;
      (*p_Quan)[j] = static_cast<double>((*p_Tref)[j]) * static_cast<double>(q) / static_cast<double>(p);
      return Edited(QuantizeNoteOn(j), false);
    }
    case 22: {
      long p = 0, q = 1;
      if (!Steps(24, "Minimum duration should first be specified", &p, &q)) return kDialogUsed;
      if (Answer("Expand minimum durations", 'N') != YES) return kDialogUsed;
      const double m = static_cast<double>((*p_Tref)[j]) * static_cast<double>(q) / static_cast<double>(p);
      // The length is worked out as in the quantization and capped at Infpos before the cast,
      // which would otherwise overflow for a large Tref and a small fraction.
      return Edited(ExpandDurations(j, static_cast<int32_t>(std::fmin(m, static_cast<double>(Infpos)))), false);
    }
    case 26:
      if (!read()) return kDialogUsed;
      if (Answer("Suppress overlapping notes", 'N') != YES) return kDialogUsed;
      return Edited(MakeMonodic(j), true);
    case 27:
      if (!read()) return kDialogUsed;
      return Edited(AppendAllNotesOff(j), true);
    case 28:
      if (!read()) return kDialogUsed;
      return Edited(SuppressAllNotesOff(1, j), true);
    case 29: case 30: {
      long v = 0;
      if (!FieldInteger(wPrototypes5, item == 29 ? 31 : 32, &v)) return Refused("Duration of silence should be specified");
      // Negative lengths are let through to the edit. The lower bound is -Infpos, so the value can
      // also change sign within 32 bits.
      if (v < -static_cast<long>(Infpos) || v > static_cast<long>(Infpos))
        return Refused("Duration of silence should be specified");
      const int32_t d = static_cast<int32_t>(v);
      return Edited(item == 29 ? InsertSilence(j, d) : AppendSilence(j, d), true);
    }
    case 35:
      CopyFrom(wPrototypes5);
      ClearWindow(0, wNotice);
      return Shown();
    case 38: ToggleButton(wPrototypes5, 38); return kDialogUsed;
    case 45: ShowCodes(j); return kDialogUsed;
    case 51:
      if (Answer("Clear MIDI stream in this sound-object prototype", 'N') != YES) return kDialogUsed;
      // The code is disposed of and its size set to 0 before ChangedProtoType is called, so that
      // what depends on the prototype finds an empty stream and not a size without code.
      MyDisposeHandle(&(*pp_MIDIcode)[j]);
      (*p_MIDIsize)[j] = 0;
      ChangedProtoType(j);
      return Shown();
    default: return Shown();
  }
}

// ---------------------------------------------------------------------------
// Pages 6 and 7

int Page6(int item) {
  if (item == 1) {
    if (GetDialogValues(wPrototypes6) != OK) return kDialogUsed;
    return LeavePage(wPrototypes6);
  }
  // The default strike mode is a general setting, not one of this prototype's, so it is handled
  // before the guard and marks nothing changed.
  if (item == 18) {
    ShowFloatingDialog(FloatingDialog::StrikeMode, true);
    SetDefaultStrikeMode();
    return kDialogUsed;
  }
  if (!Guarded()) return kDialogUsed;
  UpdateDirty(1, wPrototypes6);
  const int32_t j = iProto;
  switch (item) {
    case 3: case 4: case 7:
      if (!DurationGuarded()) return kDialogUsed;
      (*p_PeriodMode)[j] = item == 3 ? kNoPeriod : item == 4 ? kModeMs : kModePercent;
      break;
    case 11:
      if (!DurationGuarded()) return kDialogUsed;
      Toggle(p_ForceIntegerPeriod, j);
      break;
    case 13: (*p_StrikeAgain)[j] = 1; break;
    case 15: (*p_StrikeAgain)[j] = 0; break;
    case 16: (*p_StrikeAgain)[j] = -1; break;
    case 17:
      Toggle(p_DiscardNoteOffs, j);
      // The advice appears only when discarding has just been switched on and the strike mode is
      // other than 0, the value item 15 stores. The mode itself is left to the user.
      if ((*p_DiscardNoteOffs)[j] && (*p_StrikeAgain)[j] != 0)
        Alert1("Since some NoteOn's will be discarded it is recommended to select the ‘Don't strike again NoteOn's’ mode"_mr);
      break;
    default: return Shown();
  }
  if (!ReadBack()) return kDialogUsed;
  return Shown();
}

int Page7(int item) {
  if (item != 1) {
    if (!Guarded()) return kDialogUsed;
    UpdateDirty(1, wPrototypes7);
  }
  const int32_t j = iProto;
  switch (item) {
    case 1: {
      // The text typed on the page goes into the store before it is compiled; a failure in either
      // step keeps the page open for correction.
      if (GetDialogValues(wPrototypes7) != OK || GetCsoundScore(j) != OK) return kDialogUsed;
      int lengthening = 0;
      if (CompileObjectScore(j, &lengthening) != OK) return kDialogUsed;
      StopWait();
      if (lengthening != 0 && UsableMIDIsize(j) > 0) {
        char line[kMessageSize];
        // The sign picks the word and the number is shown without it: -250 reads as 250 ms
        // shorter. An object without MIDI code has nothing to compare with, so it gets no message.
        std::snprintf(line, sizeof line, "The duration of the Csound sequence is %ld ms %s than that of the MIDI stream",
                      static_cast<long>(std::abs(lengthening)), lengthening > 0 ? "longer" : "shorter");
        Alert1(line);
      }
      if (Window[wPrototypes7] != nullptr) plat::HideWindow(Window[wPrototypes7]);
      QMActivateWindow(-5, wPrototypes);
      return DialogCommonEnd(kDialogUsed);
    }
    case 2: return mOpenFile(wPrototypes7);
    case 3: {
      const int r = mSaveAs(wPrototypes7);
      if (r != OK) return r;
      Created[wPrototypes7] = 0;
      return kDialogUsed;
    }
    default: return Shown();
  }
}

}  // namespace

int PrototypePageAction(int w, int item) {
  // These four pages do their own reading and marking, because some of their items must work
  // without a valid prototype or without counting as a change.
  switch (w) {
    case wPrototypes: return FrontPage(item);
    case wPrototypes5: return Page5(item);
    case wPrototypes6: return Page6(item);
    case wPrototypes7: return Page7(item);
    default: break;
  }
  if (w != wPrototypes2 && w != wPrototypes3 && w != wPrototypes4 && w != wPrototypes8) return kDialogNotUsed;
  if (!EnterPage(w, item)) return kDialogUsed;
  // Page 8 is left out because its OK also has to compile the score, which Page8 does before
  // hiding the window.
  if (item == 1 && w != wPrototypes8) return LeavePage(w);
  switch (w) {
    case wPrototypes2: return Page2(item);
    case wPrototypes3: return Page3(item);
    case wPrototypes4: return Page4(item);
    default: return Page8(item);
  }
}

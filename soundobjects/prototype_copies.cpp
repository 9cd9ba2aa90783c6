// Copying the properties of one prototype page by page, and the choice of the
// prototype the editor shows.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/paged_chooser.h"
#include "core/window_table.h"
#include "grammar/terminals.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_paste.h"

namespace {

template <class T>
void Copy(Hdl<T> array, int32_t from, int32_t to) {
  (*array)[to] = (*array)[from];
}

// The widest terminal name, for the chooser's buttons.
int WidestName() {
  // Starts at 1, so the width passed to the chooser is at least 1. The names scanned are those of
  // slots 2 to Jvok - 1, the same range the chooser is given.
  std::size_t width = 1;
  for (int32_t j = 2; j < Jvok; ++j) width = std::max(width, std::strlen(PrototypeName(j)));
  return static_cast<int>(width);
}

// The filter CopyFrom gives the chooser along with the message "This object is empty".
ReturnCode NotEmpty(int position) { return CheckPrototypeSize(position) ? OK : NO; }

// The question of each page, with the source's name.
const char* CopyQuestion(int w) {
  // Each text holds exactly one %s, because CopyFrom uses it as a format with the source's name as
  // the only argument. A window without a question yields nullptr, on which CopyFrom returns
  // without copying.
  switch (w) {
    case wPrototypes: return "Copy all properties, MIDI codes, Csound score from '%s'";
    case wPrototypes2: return "Copy Duration/Pivot/Location properties from '%s'";
    case wPrototypes3: return "Copy Cover/Truncate/Break tempo properties from '%s'";
    case wPrototypes4: return "Copy Continuity/Pre-postroll properties from '%s'";
    case wPrototypes5: return "Copy MIDI codes (sound) from '%s'";
    case wPrototypes6: return "Copy period settings from '%s'";
    case wPrototypes7: return "Copy Csound score from '%s'";
    case wPrototypes8: return "Copy MIDI and Csound properties from '%s'";
    default: return nullptr;
  }
}

}  // namespace

ReturnCode ShowObjects() {
  if (CheckMemory() != 1) return ABORT;
  if (Jvok <= 2) {
    Alert1("No sound-object prototype has been created/loaded");
    return 1;
  }
  const int picked = DoThings(p_Vok, 2, Jvok, nullptr, WidestName(), nullptr, nullptr, kChooserPush);
  // A result outside the terminals' range leaves the current prototype as it was.
  if (picked >= 2 && picked < Jvok) iProto = picked;
  return 1;
}

ReturnCode CopyPage1(int32_t from, int32_t to) {
  Copy(p_Type, from, to);
  return 1;
}

ReturnCode CopyPage2(int32_t from, int32_t to) {
  for (Hdl<int8_t> a : {p_OkExpand, p_OkCompress, p_FixScale, p_PivType, p_PivMode, p_OkRelocate}) Copy(a, from, to);
  Copy(p_MaxDelay, from, to);
  Copy(p_MaxForward, from, to);
  return 1;
}

ReturnCode CopyPage3(int32_t from, int32_t to) {
  for (Hdl<int8_t> a : {p_CoverBeg, p_CoverBegMode, p_CoverEnd, p_CoverEndMode, p_TruncBeg, p_TruncBegMode, p_TruncEnd,
                        p_TruncEndMode, p_BreakTempo})
    Copy(a, from, to);
  // The limits are 32-bit values and the flags and modes 8-bit ones, hence two loops. A limit
  // means nothing without its mode, so both are copied together.
  for (Hdl<int32_t> a : {p_MaxCoverBeg, p_MaxCoverEnd, p_MaxTruncBeg, p_MaxTruncEnd}) Copy(a, from, to);
  return 1;
}

ReturnCode CopyPage4(int32_t from, int32_t to) {
  for (Hdl<int8_t> a : {p_ContBeg, p_ContBegMode, p_ContEnd, p_ContEndMode, p_PreRollMode, p_PostRollMode})
    Copy(a, from, to);
  for (Hdl<int32_t> a : {p_MaxBegGap, p_MaxEndGap, p_PreRoll, p_PostRoll}) Copy(a, from, to);
  return 1;
}

ReturnCode CopyPage5(int32_t from, int32_t to) {
  const int32_t n = UsableMIDIsize(from);
  // A size is recorded but no code can be used. This is refused before the target is touched, and
  // the alert appears only under Beta.
  if ((*p_MIDIsize)[from] > 0 && n == 0) {
    if (Beta) Alert1("Err. CopyPage5(). p_MIDIsize[from] > 0 && pp_MIDIcode[from] == NULL");
    return ABORT;
  }
  Hdl<MIDIcode> code = nullptr;
  // The copy is complete before the target's old code is freed, so a lack of memory leaves the
  // target unchanged. An empty source leaves code null and the size 0.
  if (n > 0) {
    code = GiveSpaceFor<MIDIcode>(n);
    if (code == nullptr) return ABORT;
    std::memcpy(*code, *(*pp_MIDIcode)[from], static_cast<std::size_t>(n) * sizeof(MIDIcode));
  }
  MyDisposeHandle(&(*pp_MIDIcode)[to]);
  (*pp_MIDIcode)[to] = code;
  (*p_MIDIsize)[to] = n;
  // These three values are copied with the code rather than with page 2.
  Copy(p_Tref, from, to);
  Copy(p_Quan, from, to);
  Copy(p_Dur, from, to);
  return 1;
}

ReturnCode CopyPage6(int32_t from, int32_t to) {
  Copy(p_BeforePeriod, from, to);
  for (Hdl<int8_t> a : {p_PeriodMode, p_StrikeAgain, p_DiscardNoteOffs, p_ForceIntegerPeriod}) Copy(a, from, to);
  return 1;
}

ReturnCode CopyPage7(int32_t from, int32_t to) {
  const CStringHandle source = (*pp_CsoundScoreText)[from];
  if (source != nullptr) {
    // The text is duplicated, so each slot owns its own block, and this happens before the old
    // text is disposed of.
    CStringHandle copy = nullptr;
    if (MystrcpyStringToHandle(&copy, *source) != OK) return ABORT;
    MyDisposeHandle(&(*pp_CsoundScoreText)[to]);
    (*pp_CsoundScoreText)[to] = copy;
  } else {
    MyDisposeHandle(&(*pp_CsoundScoreText)[to]);
    // Without a source text the target loses its compiled lines and their delays too. With one,
    // its old lines stay until the next compilation replaces them.
    if (ReleaseCsoundScore(to) != OK) return ABORT;
    MyDisposeHandle(&(*pp_CsoundTime)[to]);
    (*p_CsoundSize)[to] = 0;
  }
  // The text changed: it is compiled again before it is used.
  (*p_CompiledCsoundScore)[to] = 0;
  // CompileCsoundObjects returns at once while this is set, so clearing the slot's own flag would
  // not be enough.
  CompiledCsObjects = 0;
  // Brings the window in line with the slot. GetCsoundScore stores the window's text whenever it
  // differs from the slot's, so an outdated window could overwrite the copy.
  SetCsoundScore(to);
  return 1;
}

ReturnCode CopyPage8(int32_t from, int32_t to) {
  for (Hdl<int8_t> a : {p_DefaultChannel, p_OkTransp, p_OkPan, p_OkMap, p_OkVelocity, p_OkArticul, p_OkVolume})
    Copy(a, from, to);
  Copy(p_CsoundInstr, from, to);
  Copy(p_CsoundAssignedInstr, from, to);
  return 1;
}

ReturnCode CopyFrom(int w) {
  if (Jvok <= 2) {
    Alert1("No sound-object prototype has been created/loaded");
    return 1;
  }
  const char* question = CopyQuestion(w);
  if (question == nullptr || !IsTerminalPrototype(iProto)) return 1;
  if (SaveCheck(w) == ABORT) return 0;
  const int from = DoThings(p_Vok, 2, Jvok, nullptr, WidestName(), NotEmpty, "This object is empty", kChooserPush);
  // No valid pick, or the prototype itself: there is nothing to copy.
  if (from < 2 || from >= Jvok || from == iProto) return 1;
  char text[kMessageSize];
  std::snprintf(text, sizeof text, question, PrototypeName(from));
  // Anything but an explicit yes leaves the target alone.
  if (Answer(text, 'N') != YES) return 1;
  const int32_t to = iProto;
  struct Page {
    int window;
    ReturnCode (*show)(int32_t);
    int (*copy)(int32_t, int32_t);
  };
  // Ties each window to the function that fills its page and the one that copies its fields. The
  // order is also the order of a full copy.
  const Page pages[] = {{wPrototypes, SetPrototypePage1, CopyPage1},   {wPrototypes2, SetPrototypePage2, CopyPage2},
                        {wPrototypes3, SetPrototypePage3, CopyPage3},  {wPrototypes4, SetPrototypePage4, CopyPage4},
                        {wPrototypes5, SetPrototypePage5, CopyPage5},  {wPrototypes6, SetPrototypePage6, CopyPage6},
                        {wPrototypes7, SetPrototypePage7, CopyPage7},  {wPrototypes8, SetPrototypePage8, CopyPage8}};
  for (const Page& page : pages) {
    // From wPrototypes all eight pages are copied; from another window only its own.
    if (w != wPrototypes && page.window != w) continue;
    page.show(from);
    if (page.copy(from, to) == ABORT) return ABORT;
    // Of the pages, only the first and the fifth, which carry the kind flags and the MIDI code,
    // report the target as changed.
    if (page.window == wPrototypes || page.window == wPrototypes5) ChangedProtoType(to);
  }
  UpdateDirty(1, w);
  return GetPrototype(1) == ABORT ? ABORT : 1;
}

// Reading the prototype editor's fields back into the prototype iProto, page by page,
// with the checks and the words of each page. A value refused is told as a refusal
// of what was typed (RefuseValue): an interactive user sees the alert, a front end
// that nobody watches fails the run with it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/strings.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"

namespace {

// What a field held.
enum class Read { Number, Empty, Wrong };

struct Value {
  Read read = Read::Empty;
  long p = 0, q = 1;
  long Integer() const { return q != 0 ? p / q : 0; }
  float Single() const { return q != 0 ? static_cast<float>(p) / static_cast<float>(q) : 0.f; }
  double Double() const { return q != 0 ? static_cast<double>(p) / static_cast<double>(q) : 0.; }
};

// The number in field item of page w. A field that holds something else than a number
// was refused by GetField (it shows "[?]"); an empty one, or one that shows a bracketed
// placeholder, holds nothing.
Value FieldValue(int w, int item) {
  Value v;
  char text[kFieldSize];
  if (GetField(nullptr, /*strict=*/1, w, item, text, &v.p, &v.q) == 1 && v.q != 0) {
    v.read = Read::Number;
    return v;
  }
  v.read = text[0] == '\0' || text[0] == '[' ? Read::Empty : Read::Wrong;
  return v;
}

// A refusal in the words of the page: the field shows "[?]" selected.
void Refuse(int w, int item, const char* text) {
  SetField(nullptr, w, item, "[?]");
  SelectField(nullptr, w, item, 1);
  RefuseValue(text);
}

void RefuseNumber(int w, int item, const char* format, long value) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, format, value);
  Refuse(w, item, text);
}

// An integer array's element from the field: kept when the field holds no number.
template <class T>
void ReadInteger(int w, int item, Hdl<T> array, int32_t j) {
  const Value v = FieldValue(w, item);
  if (v.read == Read::Number)
    (*array)[j] = static_cast<T>(std::clamp<long>(v.Integer(), Veryneg, Infpos));
}

// A limit from the field of its own unit.
void ReadLimit(int w, int msField, int percentField, Hdl<int8_t> mode, Hdl<int32_t> limit, int32_t j) {
  ReadInteger(w, (*mode)[j] == kModeMs ? msField : percentField, limit, j);
}

// The comment of page 1: the field's text, unless it shows no comment.
ReturnCode ReadComment(int32_t j) {
  const std::string text = FieldText(nullptr, wPrototypes, 32);
  CStringHandle& comment = (*pp_Comment)[j];
  if (text.empty() || IsCommentPlaceholder(text.c_str())) {
    MyDisposeHandle(&comment);
    return OK;
  }
  // The new text is made before the old goes: memory short, the comment stays.
  CStringHandle fresh = nullptr;
  if (MystrcpyStringToHandle(&fresh, text.substr(0, kCommentLength).c_str()) != OK) return ABORT;
  MyDisposeHandle(&comment);
  comment = fresh;
  return OK;
}

void ReadPage2(int32_t j) {
  constexpr int w = wPrototypes2;
  for (const auto& [item, array, text] :
       {std::tuple{6, p_AlphaMin, "Minimum ratio can't be negative"}, std::tuple{8, p_AlphaMax, "Maximum ratio can't be negative"}}) {
    const Value v = FieldValue(w, item);
    if (v.read != Read::Number) continue;
    if (v.p < 0) Refuse(w, item, text);
    else (*array)[j] = v.Single();
  }
  const Value nr = FieldValue(w, 11);
  (*p_AlphaCtrlNr)[j] =
      nr.read == Read::Number && nr.Integer() >= 0 && nr.Integer() <= 254 ? static_cast<int16_t>(nr.Integer()) : -1;
  Value chan = FieldValue(w, 13);
  if (chan.read != Read::Number) {
    (*p_AlphaCtrlChan)[j] = -1;
  } else if (CheckChannelRange(&chan.p, &chan.q)) {
    (*p_AlphaCtrlChan)[j] = static_cast<int8_t>(chan.Integer());
  } else {
    (*p_AlphaCtrlChan)[j] = -1;
  }
  if ((*p_PivType)[j] == 7) {
    const Value v = FieldValue(w, (*p_PivMode)[j] == kModeMs ? 22 : 25);
    if (v.read == Read::Number) (*p_PivPos)[j] = v.Single();
  }
  ReadLimit(w, 30, 33, p_DelayMode, p_MaxDelay, j);
  ReadLimit(w, 36, 39, p_ForwardMode, p_MaxForward, j);
}

void ReadPage3(int32_t j) {
  constexpr int w = wPrototypes3;
  ReadLimit(w, 5, 7, p_CoverBegMode, p_MaxCoverBeg, j);
  ReadLimit(w, 11, 13, p_CoverEndMode, p_MaxCoverEnd, j);
  ReadLimit(w, 17, 19, p_TruncBegMode, p_MaxTruncBeg, j);
  ReadLimit(w, 23, 25, p_TruncEndMode, p_MaxTruncEnd, j);
}

void ReadPage4(int32_t j) {
  constexpr int w = wPrototypes4;
  ReadLimit(w, 5, 7, p_ContBegMode, p_MaxBegGap, j);
  ReadLimit(w, 11, 13, p_ContEndMode, p_MaxEndGap, j);
  ReadInteger(w, 22, p_PreRoll, j);
  ReadInteger(w, 28, p_PostRoll, j);
}

void ReadPage5(int32_t j) {
  constexpr int w = wPrototypes5;
  if (GetCtrlValue(w, 5) <= 0) (*p_Tref)[j] = 0;
  else ReadInteger(w, 6, p_Tref, j);
  const Value steps = FieldValue(w, 20);
  if (steps.read == Read::Number && (*p_Quan)[j] > .01 && steps.p > 0)
    (*p_Quan)[j] = static_cast<double>((*p_Tref)[j]) * steps.q / steps.p;
  const Value key = FieldValue(w, 40);
  if (key.read == Read::Number) {
    if (key.Integer() < 0 || key.Integer() > 127)
      RefuseNumber(w, 40, "Tick key should be in range 0..127. Can't accept %ld", key.Integer());
    else PrototypeTickKey = static_cast<int>(key.Integer());
  }
  Value channel = FieldValue(w, 42);
  if (channel.read == Read::Number) {
    if (CheckChannelRange(&channel.p, &channel.q)) PrototypeTickChannel = static_cast<int>(channel.Integer());
    else SetField(nullptr, w, 42, "1");
  }
  const Value velocity = FieldValue(w, 47);
  if (velocity.read == Read::Number) {
    if (velocity.Integer() < 1 || velocity.Integer() > 127)
      RefuseNumber(w, 47, "Tick velocity should be in range 1..127. Can't accept %ld", velocity.Integer());
    else PrototypeTickVelocity = static_cast<int>(velocity.Integer());
  }
}

void ReadPage6(int32_t j) {
  constexpr int w = wPrototypes6;
  const int mode = (*p_PeriodMode)[j];
  if (mode == kNoPeriod) return;
  const bool ms = mode == kModeMs;
  const Value v = FieldValue(w, ms ? 5 : 8);
  if (v.read != Read::Number) return;
  float before = v.Single();
  const int32_t dur = (*p_Dur)[j];
  if (before < 0.f) {
    RefuseValue("Initial part before period can't be negative");
    before = 0.f;
    SetField(nullptr, w, 5, "0");
    SetField(nullptr, w, 8, "0");
  } else if (ms && before > static_cast<float>(dur)) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Initial part before period can't be longer than %ldms", static_cast<long>(dur));
    RefuseValue(text);
    before = static_cast<float>(dur);
    SetField(nullptr, w, 5, std::to_string(dur).c_str());
  } else if (!ms && before > 100.f) {
    RefuseValue("Initial part before period can't be longer than 100% duration");
    before = 100.f;
    SetField(nullptr, w, 8, "100");
  }
  (*p_BeforePeriod)[j] = before;
}

void ReadPage8(int32_t j) {
  constexpr int w = wPrototypes8;
  if ((*p_DefaultChannel)[j] > 0) {
    Value v = FieldValue(w, 4);
    if (v.read == Read::Number && CheckChannelRange(&v.p, &v.q)) {
      (*p_DefaultChannel)[j] = static_cast<int8_t>(v.Integer());
    } else {
      SetField(nullptr, w, 4, "[?]");
      (*p_DefaultChannel)[j] = 0;
    }
  }
  if ((*p_CsoundInstr)[j] > 0) ReadInteger(w, 15, p_CsoundInstr, j);
}

// Field 20 of page 8: the instrument a MIDI-only object is converted to.
void ReadAssignedInstrument(int32_t j) {
  constexpr int w = wPrototypes8;
  const Value v = FieldValue(w, 20);
  if (v.read != Read::Number || v.p < 0) {
    SetField(nullptr, w, 20, "[None]");
    (*p_CsoundAssignedInstr)[j] = -1;
    return;
  }
  if (UsableCsoundSize(j) <= 0) {
    (*p_CsoundAssignedInstr)[j] = static_cast<int32_t>(std::min<long>(v.Integer(), Infpos));
    return;
  }
  QMActivateWindow(-10, wPrototypes8);
  SetField(nullptr, w, 20, "[None]");
  SelectField(nullptr, w, 20, 1);
  RefuseValue("This sound-object prototype contains a Csound score.\rConversion from MIDI will therefore never occur");
  (*p_CsoundAssignedInstr)[j] = -1;
}

}  // namespace

ReturnCode GetPrototype(int force) {
  const int32_t j = iProto;
  if (!IsTerminalPrototype(j)) return OK;
  if (!force && !Dirty[wPrototypes]) return OK;
  if (ReadComment(j) != OK) return ABORT;
  ReadPage2(j);
  ReadPage3(j);
  ReadPage4(j);
  ReadPage5(j);
  ReadPage6(j);
  ReadPage8(j);
  if (GetCsoundScore(j) != OK) return ABORT;
  ReadAssignedInstrument(j);
  return CheckConsistency(j, 1);
}

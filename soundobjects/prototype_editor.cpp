/*
 * Shows a prototype's settings in the windows of the editor's pages. SetPrototype brings the index
 * into range, has the prototype checked, then runs the page functions in order; each tests the
 * index itself, so it can also be called alone, as SetPrototypeDuration does with page 5. The
 * pages read the p_ arrays at j and write dialog items through Field and Radio, with ShowBothUnits
 * giving a value both in ms and as a percentage of p_Dur. The duration must therefore be up to
 * date before a page is shown.
 */
#include "soundobjects/prototype_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/picture_slots.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"

namespace {

std::string Number(long v) {
  // Room for the longest 64-bit value, 20 characters with its sign, and the closing zero.
  char s[24];
  std::snprintf(s, sizeof s, "%ld", v);
  return s;
}

std::string Float(double x) {
  char s[kFloatLineSize];
  WriteFloatToLine(s, x);
  return s;
}

// Text is cut to kFieldSize - 1 characters, which leaves room for the closing zero.
void Field(int w, int item, const std::string& text) {
  SetField(nullptr, w, item, text.substr(0, kFieldSize - 1).c_str());
}

void Radio(int w, int item, bool on) { SwitchOnOff(nullptr, w, item, on ? 1 : 0); }

// A limit in both units: the field of its own mode holds the stored value, the other
// the conversion (percent of the duration, "0" for a duration below 4 ms).
void ShowBothUnits(int w, int msField, int percentField, double value, int mode, int32_t dur) {
  if (mode == kModeMs) {
    Field(w, msField, Float(value));
    // The test also keeps a null duration out of the division. 250 ms of 1000 shows as 25 percent.
    Field(w, percentField, dur < 4 ? "0" : Float(value * 100. / dur));
  } else {
    Field(w, percentField, Float(value));
    // Fractions of a ms are dropped: 15 percent of 250 is 37.5 and shows as 37.
    Field(w, msField, Number(static_cast<long>(std::trunc(value * dur / 100.))));
  }
}

// A limit with its two unit radios.
void ShowLimit(int w, int msRadio, int percentRadio, int msField, int percentField, double value, int mode,
               int32_t dur) {
  // Any mode other than kModeMs counts as percent, here as in ShowBothUnits, so the radios and the
  // fields can't disagree.
  Radio(w, msRadio, mode == kModeMs);
  Radio(w, percentRadio, mode != kModeMs);
  ShowBothUnits(w, msField, percentField, value, mode, dur);
}

// One group of page 3: a covering or truncation limit.
struct LimitGroup {
  int none, unlimited, msRadio, percentRadio, msField, percentField;
  // Pointers to the global handles, not copies of them: the table is built once, and each use must
  // read the handle that is current then.
  Hdl<int8_t>* flag;
  Hdl<int32_t>* limit;
  Hdl<int8_t>* mode;
};

// Values follow the order of the struct, both radios before both fields, although the item numbers
// alternate. Each row's items are those of the row above plus 6.
const LimitGroup kPage3Groups[] = {
    {2, 3, 4, 6, 5, 7, &p_CoverBeg, &p_MaxCoverBeg, &p_CoverBegMode},
    {8, 9, 10, 12, 11, 13, &p_CoverEnd, &p_MaxCoverEnd, &p_CoverEndMode},
    {14, 15, 16, 18, 17, 19, &p_TruncBeg, &p_MaxTruncBeg, &p_TruncBegMode},
    {20, 21, 22, 24, 23, 25, &p_TruncEnd, &p_MaxTruncEnd, &p_TruncEndMode},
};

// Page 2's alert for a dilation controller it can't send to: the field shows "[?]"
// selected, page 2 comes to the front. ABORT.
ReturnCode MissingController(int item, const char* text) {
  Field(wPrototypes2, item, "[?]");
  SelectField(nullptr, wPrototypes2, item, 1);
  Alert1(text);
  QMActivateWindow(-10, wPrototypes2);
  return ABORT;
}

}  // namespace

// The whole text must match. kNoPrototypeComment is in the list because page 1 shows it for a
// prototype without a comment, so text taken from that field can be told from a real comment.
bool IsCommentPlaceholder(const char* text) {
  for (const char* p : {kNoPrototypeComment, kNoFileComment, "[Comments on prototype]", "[Comments on file]",
                        "[no sound-object prototype]"})
    if (std::strcmp(text, p) == 0) return true;
  return false;
}

ReturnCode SetPrototypePage1(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  Field(wPrototypes, 2, "<<" + std::string(PrototypeName(j)) + ">>");
  const CStringHandle comment = (*pp_Comment)[j];
  std::string shown = kNoPrototypeComment;
  if (comment != nullptr) {
    // The length is bounded by the handle's size, so that a text without a closing zero isn't read
    // past its block.
    shown.assign(*comment, strnlen(*comment, static_cast<std::size_t>(MyGetHandleSize(comment))));
    if (shown.size() > static_cast<std::size_t>(kCommentLength)) shown.resize(kCommentLength);
  }
  Field(wPrototypes, 32, shown);
  Field(wPrototypes, 39, Number((*p_Dur)[j]));
  Field(wPrototypes, 44, FileName[wCsoundInstruments][0] ? FileName[wCsoundInstruments] : "[no file]");
  // The kind is a set of bits, so several of the three buttons may be on at once, for instance
  // MIDI and score.
  const int8_t kind = (*p_Type)[j];
  Radio(wPrototypes, 3, (kind & kMIDISequenceKind) != 0);
  Radio(wPrototypes, 4, (kind & kOtherKind) != 0);
  Radio(wPrototypes, 5, (kind & kCsoundScoreKind) != 0);
  const auto panel = [](int item, bool enabled) { enabled ? ShowPannel(wPrototypes, item) : HidePannel(wPrototypes, item); };
  panel(36, Stream.imax > 0 && Stream.code != nullptr);
  panel(37, (*p_PasteDone)[j] != 0);
  panel(38, UsableMIDIsize(j) > 0);
  panel(42, UsableMIDIsize(j) > 0);
  // Only ABORT from the drawing ends the page here; any other result gives way to DoSystem's.
  if (DrawPrototype(j, wPrototypes, &PictFrame) == ABORT) return ABORT;
  return DoSystem();
}

ReturnCode SetPrototypePage2(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes2;
  const int32_t dur = (*p_Dur)[j];
  const bool expand = (*p_OkExpand)[j], compress = (*p_OkCompress)[j], fixed = (*p_FixScale)[j];
  Radio(w, 43, expand);
  Radio(w, 44, compress);
  // Item 3 stands for both permissions together, and items 43 and 44 for each one. Item 5 is on
  // only when neither is given and the scale isn't fixed.
  Radio(w, 3, expand && compress);
  Radio(w, 4, fixed);
  Radio(w, 5, !expand && !compress && !fixed);
  // The ratio fields always hold this prototype's values, so that reading them back
  // never gives it another's.
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", (*p_AlphaMin)[j]);
  Field(w, 6, ratio);
  std::snprintf(ratio, sizeof ratio, "%.2f", (*p_AlphaMax)[j]);
  Field(w, 8, ratio);
  const bool control = (*p_AlphaCtrl)[j] != 0;
  Radio(w, 10, control);
  const int nr = (*p_AlphaCtrlNr)[j], chan = (*p_AlphaCtrlChan)[j];
  // Controller 0 is a valid number, so only a negative one leaves the field blank; channels start
  // at 1.
  Field(w, 11, nr >= 0 ? Number(nr) : "");
  Field(w, 13, chan >= 1 ? Number(chan) : "");
  const int type = (*p_PivType)[j];
  // The items don't follow the order of the types: type 2 lights item 17, type 5 item 16. Type 7,
  // a pivot at a given position, is handled below by its unit.
  const int pivotRadios[] = {15, 17, 18, 20, 16, 19};   // types 1 to 6
  for (int t = 1; t <= 6; ++t) Radio(w, pivotRadios[t - 1], type == t);
  Radio(w, 21, type == 7 && (*p_PivMode)[j] == kModeMs);
  Radio(w, 26, type == 7 && (*p_PivMode)[j] != kModeMs);
  if (type == 7) {
    ShowBothUnits(w, 22, 25, (*p_PivPos)[j], (*p_PivMode)[j], dur);
  } else {
    Field(w, 22, "");
    Field(w, 25, "");
  }
  const bool relocate = (*p_OkRelocate)[j] != 0;
  // Two zero limits without relocation mean a fixed place; there is no separate flag for it.
  const bool fixedPlace = !relocate && (*p_MaxDelay)[j] == 0 && (*p_MaxForward)[j] == 0;
  Radio(w, 42, relocate);
  Radio(w, 28, fixedPlace);
  if (relocate || fixedPlace) {
    // No unit button is lit in these two cases, but the fields still show the stored limits.
    for (int radio : {29, 32, 35, 38}) Radio(w, radio, false);
    ShowBothUnits(w, 30, 33, (*p_MaxDelay)[j], (*p_DelayMode)[j], dur);
    ShowBothUnits(w, 36, 39, (*p_MaxForward)[j], (*p_ForwardMode)[j], dur);
  } else {
    ShowLimit(w, 29, 32, 30, 33, (*p_MaxDelay)[j], (*p_DelayMode)[j], dur);
    ShowLimit(w, 35, 38, 36, 39, (*p_MaxForward)[j], (*p_ForwardMode)[j], dur);
  }
  // Tested last, so that the page is complete before the alert, and the "[?]" isn't overwritten by
  // the fields above. When both numbers are missing, only the controller is asked for.
  if (control && nr < 0) return MissingController(11, "Indicate controller # for sending dilation ratio");
  if (control && (chan < 1 || chan > 16)) return MissingController(13, "Indicate channel # for sending dilation ratio");
  return DoSystem();
}

ReturnCode SetPrototypePage3(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes3;
  const int32_t dur = (*p_Dur)[j];
  for (const LimitGroup& g : kPage3Groups) {
    // Cleared first, because the unlimited and no-limit cases leave the loop early without
    // touching the unit buttons.
    for (int radio : {g.none, g.msRadio, g.percentRadio}) Radio(w, radio, false);
    const bool unlimited = (**g.flag)[j] != 0;
    Radio(w, g.unlimited, unlimited);
    const int32_t limit = (**g.limit)[j];
    // The unlimited flag wins over a stored limit, whose fields are then blank. A limit below 1
    // without the flag means none.
    if (unlimited || limit < 1) {
      if (!unlimited) Radio(w, g.none, true);
      Field(w, g.msField, "");
      Field(w, g.percentField, "");
      continue;
    }
    ShowLimit(w, g.msRadio, g.percentRadio, g.msField, g.percentField, limit, (**g.mode)[j], dur);
  }
  Radio(w, 27, (*p_BreakTempo)[j] != 0);
  Radio(w, 26, (*p_BreakTempo)[j] == 0);
  return DoSystem();
}

ReturnCode SetPrototypePage4(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes4;
  const int32_t dur = (*p_Dur)[j];
  // Handles are copied here, unlike in LimitGroup, because the table is rebuilt at each call.
  struct Group {
    int needed, notNeeded, msRadio, percentRadio, msField, percentField;
    Hdl<int8_t> flag;
    Hdl<int32_t> gap;
    Hdl<int8_t> mode;
  };
  const Group groups[] = {{3, 2, 4, 6, 5, 7, p_ContBeg, p_MaxBegGap, p_ContBegMode},
                          {9, 8, 10, 12, 11, 13, p_ContEnd, p_MaxEndGap, p_ContEndMode}};
  for (const Group& g : groups) {
    const bool needed = (*g.flag)[j] != 0;
    const int32_t gap = (*g.gap)[j];
    Radio(w, g.notNeeded, !needed);
    // The "needed" button is lit only for a gap below 1. With a larger gap the button of its unit
    // stands for it: 50 ms in an object of 200 lights the ms button and shows 50 and 25.
    Radio(w, g.needed, needed && gap < 1);
    if (!needed) {
      Radio(w, g.msRadio, false);
      Radio(w, g.percentRadio, false);
      Field(w, g.msField, "");
      Field(w, g.percentField, "");
    } else if (gap < 1) {
      Radio(w, g.msRadio, false);
      Radio(w, g.percentRadio, false);
      Field(w, g.msField, "0");
      Field(w, g.percentField, "0");
    } else {
      ShowLimit(w, g.msRadio, g.percentRadio, g.msField, g.percentField, gap, (*g.mode)[j], dur);
    }
  }
  // The rolls are kept in ms whatever their radio says.
  Radio(w, 21, (*p_PreRollMode)[j] == kModeMs);
  Radio(w, 23, (*p_PreRollMode)[j] != kModeMs);
  // kModeMs is passed on purpose: with p_PreRollMode a stored 100 ms could be shown as 100 percent
  // of the duration.
  ShowBothUnits(w, 22, 24, (*p_PreRoll)[j], kModeMs, dur);
  Radio(w, 27, (*p_PostRollMode)[j] == kModeMs);
  Radio(w, 29, (*p_PostRollMode)[j] != kModeMs);
  ShowBothUnits(w, 28, 30, (*p_PostRoll)[j], kModeMs, dur);
  return DoSystem();
}

ReturnCode SetPrototypePage5(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes5;
  const int32_t tref = (*p_Tref)[j];
  const int32_t dur = (*p_Dur)[j];
  // A reference period below 4 ms counts as none: its field and the beat counts stay blank.
  const bool striated = tref >= 4;
  Radio(w, 5, striated);
  Field(w, 6, striated ? Number(tref) : "");
  Field(w, 9, Number(dur));
  std::string beats, whole;
  if (striated && dur >= 4) {
    const double x = static_cast<double>(dur) / tref;
    char s[48];
    std::snprintf(s, sizeof s, "%.3f", x);
    beats = s;
    // Rounds to the nearest whole number of beats, halves going down, with 1 as the least. A
    // duration of 1300 on a period of 500 gives 2.600 and 3.0, 1250 gives 2.500 and 2.0, and 100
    // gives 0.200 and 1.0.
    double n = std::floor(x);
    if (x - n > .5) n += 1.;
    std::snprintf(s, sizeof s, "%.1f", std::max(n, 1.));
    whole = s;
  }
  Field(w, 49, beats);
  Field(w, 10, whole);
  const double quan = (*p_Quan)[j];
  // The threshold keeps the division away from zero; the quotient is truncated, so 1000 over 3
  // shows as 333.
  Field(w, 20, quan > .01 ? Number(static_cast<long>(tref / quan)) : "");
  // The tick settings are shared by all prototypes and don't depend on j.
  Field(w, 40, Number(PrototypeTickKey));
  Field(w, 42, Number(PrototypeTickChannel));
  Field(w, 47, Number(PrototypeTickVelocity));
  return DoSystem();
}

ReturnCode SetPrototypePage6(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes6;
  const int mode = (*p_PeriodMode)[j];
  const int32_t dur = (*p_Dur)[j];
  Radio(w, 3, mode == kNoPeriod);
  Radio(w, 4, mode == kModeMs);
  Radio(w, 7, mode == kModePercent);
  const double before = (*p_BeforePeriod)[j];
  if (mode == kNoPeriod) {
    Field(w, 5, "");
    Field(w, 8, "");
  } else if (mode == kModeMs) {
    Field(w, 5, Float(before));
    Field(w, 8, dur < 4 ? "0" : Float(before * 100. / dur));
  } else {
    char ms[32];
    // One decimal is kept here, where ShowBothUnits would truncate: 15 percent of 250 shows as
    // 37.5.
    std::snprintf(ms, sizeof ms, "%.1f", before * dur / 100.);
    Field(w, 5, ms);
    Field(w, 8, Float(before));
  }
  Radio(w, 11, (*p_ForceIntegerPeriod)[j] != 0);
  Radio(w, 17, (*p_DiscardNoteOffs)[j] != 0);
  // Three states, 1, 0 and -1, each with its own button; another value would leave all three off.
  const int strike = (*p_StrikeAgain)[j];
  Radio(w, 13, strike == 1);
  Radio(w, 15, strike == 0);
  Radio(w, 16, strike == -1);
  return DoSystem();
}

// Writes nothing and only tells whether j is a terminal's prototype, so that page 7 has its place
// in SetPrototype's list.
ReturnCode SetPrototypePage7(int32_t j) { return IsTerminalPrototype(j) ? 1 : 0; }

ReturnCode SetPrototypePage8(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  constexpr int w = wPrototypes8;
  // The sign carries the choice: 0, negative and positive each light their own button, and only a
  // positive value is a channel number to show. The instrument below is coded in the same way.
  const int channel = (*p_DefaultChannel)[j];
  Radio(w, 6, channel == 0);
  Radio(w, 2, channel < 0);
  Radio(w, 3, channel > 0);
  Field(w, 4, channel > 0 ? Number(channel) : "");
  const int32_t instrument = (*p_CsoundInstr)[j];
  Radio(w, 16, instrument == 0);
  Radio(w, 13, instrument < 0);
  Radio(w, 14, instrument > 0);
  Field(w, 15, instrument > 0 ? Number(instrument) : "");
  Radio(w, 8, (*p_OkArticul)[j] != 0);
  Radio(w, 9, (*p_OkTransp)[j] != 0);
  Radio(w, 10, (*p_OkVolume)[j] != 0);
  Radio(w, 11, (*p_OkPan)[j] != 0);
  Radio(w, 22, (*p_OkMap)[j] != 0);
  Radio(w, 23, (*p_OkVelocity)[j] != 0);
  const int32_t assigned = (*p_CsoundAssignedInstr)[j];
  Field(w, 20, assigned > 0 ? Number(assigned) : "[None]");
  return DoSystem();
}

ReturnCode SetPrototype(int32_t j) {
  // Indexes 0 and 1 are no terminals' prototypes, so a Jvok of 2 or less means there is nothing to
  // show.
  if (Jvok <= 2) {
    Field(wPrototypes, 44, "[no file]");
    return 0;
  }
  // An index out of range is moved to the nearest prototype, and iProto moves with it: with a Jvok
  // of 10, an index of 12 becomes 9. An index already in range leaves iProto as it is.
  if (j <= 1) iProto = j = 2;
  if (j >= Jvok) iProto = j = Jvok - 1;
  if (!IsTerminalPrototype(j)) return 0;
  // The check comes before any page is filled; a result other than 1 leaves the pages as they
  // were.
  if (CheckConsistency(j, 0) != 1) return 0;
  using Page = ReturnCode (*)(int32_t);
  ReturnCode result = 1;
  for (const Page page : {SetPrototypePage1, SetPrototypePage2, SetPrototypePage3, SetPrototypePage4,
                          SetPrototypePage5, SetPrototypePage6, SetPrototypePage7, SetPrototypePage8}) {
    // A failing page doesn't stop the others, and the first result other than 1 is the one
    // returned. When page 2 lacks a controller, pages 3 to 8 are still filled and the caller gets
    // ABORT.
    const ReturnCode r = page(j);
    if (result == 1) result = r;
  }
  return result;
}

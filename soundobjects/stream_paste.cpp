/*
 * Pasting rebuilds the prototype's whole code: its records are fetched in point form, cut at the
 * place of the paste, joined with the scaled stream and stored in one step, so a cancelled or
 * refused paste leaves them alone. A paste that only adds also leaves its first index, record
 * count and shift in the prototype's fields. The undo works from these and not from Stream, which
 * may hold another capture by then. They fit only the code that paste stored, hence the flag that
 * ChangedProtoType clears.
 */
#include "soundobjects/stream_paste.h"

#include <algorithm>
#include <cmath>

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/resource_alerts.h"
#include "core/window_table.h"
#include "soundobjects/prototype_code.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"

namespace {

constexpr int16_t kPasteAlert = 153;
// The choices of the paste dialog, by the number of their button.
enum Choice : int {
  kCancel = 1, kAtBeginning = 2, kAtEnd = 3, kInsert = 4, kReplacePart = 5, kReplaceAll = 6, kHelp = 7,
  kMerge = 9,
};

// The first record at or after index i, dated date, that is no NoteOff of that date:
// a paste at date goes after the notes that end there.
std::size_t AfterNoteOffsAt(const PointCode& code, std::size_t i, int64_t date) {
  while (i < code.size() && code[i].time == date && IsNoteOffAt(code, i)) i += 3;
  // Steps of three records can run past the end when fewer are left, so the index is bounded by
  // the size.
  return std::min(i, code.size());
}

// The first record dated at or after date, then past the NoteOffs of that very date.
std::size_t PlaceAt(const PointCode& code, int64_t date) {
  // The scan stops at the first record not before date, so it counts on records in order of date.
  // A date beyond the last record gives the size, a valid place to append.
  std::size_t i = 0;
  while (i < code.size() && code[i].time < date) ++i;
  return AfterNoteOffsAt(code, i, date);
}

// The stream's records as they are pasted: scaled by g and moved by offset.
PointCode ScaledStream(int32_t imax, double g, int64_t offset) {
  PointCode s;
  s.reserve(static_cast<std::size_t>(imax));
  for (int32_t i = 0; i < imax; ++i) {
    const MIDIcode& r = (*Stream.code)[i];
    // Scaling comes before the move, so offset stays in the prototype's own time. With g = 2 and
    // offset 400, a record at 750 becomes 375 + 400 = 775.
    s.push_back(CodeRecord{static_cast<int64_t>(std::trunc(r.time / g)) + offset, r.byte, r.sequence});
  }
  return s;
}

// Records a..b of code, delayed by shift.
void Append(PointCode* out, const PointCode& code, std::size_t a, std::size_t b, int64_t shift) {
  for (std::size_t i = a; i < b && i < code.size(); ++i) {
    CodeRecord r = code[i];
    r.time += shift;
    out->push_back(r);
  }
}

// The stream's beat over the prototype's reference period; a prototype without one
// takes the stream's beat.
double Scale(int32_t j) {
  // A stream without a beat is pasted at its own speed.
  if (Stream.pclock <= 0 || Stream.qclock <= 0) return 1.;
  const double beat = static_cast<double>(Stream.pclock) * 1000. / Stream.qclock;
  // A period of 3 ms or less counts as none and is overwritten below, so the caller must save it
  // first. A beat of 1000 ms over a period of 500 gives 2, which halves the stream's dates.
  if ((*p_Tref)[j] > 3) return beat / (*p_Tref)[j];
  (*p_Tref)[j] = static_cast<int32_t>(std::min(std::trunc(beat), 2147483647.));
  return 1.;
}

int Refused(const char* text) {
  Alert1(text);
  return OK;
}

// The question before a paste that can't be undone: true to go on.
bool Confirmed(const char* question) { return Answer(question, 'N') == YES; }

}  // namespace

ReturnCode ChangedProtoType(int32_t j) {
  if (IsPrototypeSlot(j)) (*p_PasteDone)[j] = 0;
  return 1;
}

int32_t FindGoodInsertPoint(int32_t j, int32_t i) {
  if (!IsTerminalPrototype(j)) return i;
  const PointCode code = CodeInPointForm(j);
  if (i < 0 || static_cast<std::size_t>(i) >= code.size()) return i;
  return static_cast<int32_t>(AfterNoteOffsAt(code, static_cast<std::size_t>(i), code[static_cast<std::size_t>(i)].time));
}

ReturnCode PasteStreamToPrototype(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  // The smaller of the two counts keeps every read of the stream inside its block.
  const int32_t imax = Stream.code != nullptr ? std::min(Stream.imax, HandleCount(Stream.code)) : 0;
  if (imax <= 0) return OK;
  const PointCode code = CodeInPointForm(j);
  const std::size_t count = code.size();
  // Infneg marks an insert point that is not set; a negative one is taken as 0.
  const bool hasPoint = (*p_Tpict)[j] != Infneg;
  const int64_t point = hasPoint ? std::max<int64_t>((*p_Tpict)[j], 0) : 0;
  const int64_t streamLast = (*Stream.code)[imax - 1].time;

  // An empty prototype needs neither the dialog nor a confirmation: every paste would come to the
  // same as replacing all.
  int choice = kReplaceAll;
  if (count > 0) {
    choice = AskResourceAlert(kPasteAlert);
    if (choice == 0) choice = kCancel;
  }
  switch (choice) {
    case kCancel:
      return OK;
    case kHelp: {
      char entry[] = "Paste text selection to sound-object prototype";
      DisplayHelp(entry);
      return OK;
    }
    case kInsert:
      if (!hasPoint) return Refused("Can't insert because insert point is not defined or out of range");
      break;
    case kReplacePart:
      if (!hasPoint) return Refused("Can't replace because insert point is not defined or out of range");
      if (!Confirmed("Part of the sound-object prototype will be replaced with the selection. Can't be undone. Proceed"))
        return OK;
      break;
    case kMerge:
      if (!hasPoint) return Refused("Can't merge because insert point is not defined or out of range");
      break;
    case kReplaceAll:
      if (count > 0 &&
          !Confirmed("The sound-object prototype will be replaced with the selection. Can't be undone. Proceed"))
        return OK;
      break;
    case kAtBeginning:
    case kAtEnd:
      break;
    default:
      return OK;
  }

  // Taken before Scale, which may set the period, so that a failed store can put it back.
  const int32_t trefBefore = (*p_Tref)[j];
  const double g = Scale(j);
  // The span ends at the stream's last record; a silence after it is not counted.
  const int64_t span = static_cast<int64_t>(std::trunc(streamLast / g));
  int64_t offset = 0;
  std::size_t ifrom = 0, ito = 0;
  switch (choice) {
    case kAtEnd:
      ifrom = ito = count;
      // The stream's origin falls on the date of the last record. The code can't be empty here,
      // since the dialog is offered only when it holds records.
      offset = LastDate(code);
      break;
    case kInsert:
    case kReplacePart:
    case kMerge:
      offset = point;
      ifrom = PlaceAt(code, offset);
      // The part the pasted stream covers, as it lies once scaled.
      ito = std::max(ifrom, PlaceAt(code, offset + span));
      // An insertion replaces nothing, so the part it covers is empty.
      if (choice == kInsert) ito = ifrom;
      break;
    default:
      break;
  }

  const PointCode stream = ScaledStream(imax, g, offset);
  PointCode pasted;
  pasted.reserve(count + static_cast<std::size_t>(imax));
  int64_t shift = 0;
  switch (choice) {
    case kAtBeginning:
    case kInsert:
      // For a paste at the beginning ifrom is 0 and the first Append copies nothing, so both cases
      // share these steps. Inserting a span of 300 at 400 moves a record from 500 to 800.
      shift = span;
      Append(&pasted, code, 0, ifrom, 0);
      Append(&pasted, stream, 0, stream.size(), 0);
      Append(&pasted, code, ifrom, count, shift);
      break;
    case kAtEnd:
      Append(&pasted, code, 0, count, 0);
      Append(&pasted, stream, 0, stream.size(), 0);
      break;
    case kReplacePart:
      Append(&pasted, code, 0, ifrom, 0);
      Append(&pasted, stream, 0, stream.size(), 0);
      // The records behind the replaced part keep their dates, as the stream fills the time it
      // covers.
      Append(&pasted, code, ito, count, 0);
      break;
    case kMerge: {
      Append(&pasted, code, 0, ifrom, 0);
      // On equal dates the stream's record goes first.
      std::size_t s = 0, c = ifrom;
      // Both runs are in order of date, and taking the earlier head each time keeps the result so.
      // Stream dates 400, 600 and code dates 400, 500 give 400 (stream), 400 (code), 500, 600.
      while (s < stream.size() || c < ito) {
        if (c >= ito || (s < stream.size() && stream[s].time <= code[c].time)) pasted.push_back(stream[s++]);
        else pasted.push_back(code[c++]);
      }
      Append(&pasted, code, ito, count, 0);
      break;
    }
    default:   // replace all
      pasted = stream;
      break;
  }
  if (StoreCode(j, pasted) != OK) {
    (*p_Tref)[j] = trefBefore;
    return ABORT;
  }
  // The other choices drop or interleave records, which one index and one count can't describe.
  const bool undoable = choice == kAtBeginning || choice == kAtEnd || choice == kInsert;
  (*p_Ifrom)[j] = static_cast<int32_t>(ifrom);
  (*p_PasteDone)[j] = undoable ? 1 : 0;
  (*p_PastedRecords)[j] = undoable ? imax : 0;
  (*p_PasteShift)[j] = undoable ? static_cast<int32_t>(shift) : 0;
  (*p_Quan)[j] = 0.;
  SetPrototypeDuration(j, nullptr);
  if (Stream.cyclic && choice == kReplaceAll) {
    // The whole object is its period.
    (*p_PeriodMode)[j] = kModePercent;
    (*p_BeforePeriod)[j] = 0.f;
    SetPrototypePage6(j);
  }
  SetPrototypePage5(j);
  SetPrototype(j);
  UpdateDirty(1, wPrototypes);
  return OK;
}

ReturnCode UndoPasteSelection(int32_t j) {
  if (!IsTerminalPrototype(j) || !(*p_PasteDone)[j]) return OK;
  const PointCode code = CodeInPointForm(j);
  // The stored index and count are bounded by the present code, so the removal can't reach outside
  // it.
  const std::size_t from = static_cast<std::size_t>(std::max((*p_Ifrom)[j], 0));
  if (from > code.size()) return OK;
  const std::size_t added = std::min(static_cast<std::size_t>(std::max((*p_PastedRecords)[j], 0)), code.size() - from);
  PointCode restored;
  restored.reserve(code.size() - added);
  Append(&restored, code, 0, from, 0);
  // Takes back the shift the paste gave: the record moved from 500 to 800 returns to 500. After a
  // paste at the end the shift is 0 and nothing follows.
  Append(&restored, code, from + added, code.size(), -static_cast<int64_t>((*p_PasteShift)[j]));
  if (StoreCode(j, restored) != OK) return ABORT;
  SetPrototypeDuration(j, nullptr);
  SetPrototypePage5(j);
  SetPrototype(j);
  // Clears the flag, so a second undo does nothing.
  ChangedProtoType(j);
  (*p_PastedRecords)[j] = (*p_PasteShift)[j] = 0;
  UpdateDirty(1, wPrototypes);
  return OK;
}

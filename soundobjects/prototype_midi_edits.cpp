/*
 * Rewrites a prototype's MIDI code in memory and puts it back whole. An edit takes the code in
 * point form, one record per byte with an absolute date, changes dates or rebuilds the list, and
 * hands it to Stored, which saves it, may recompute p_Dur and calls ChangedProtoType.
 * AdjustDuration and the two sorts save by themselves, and the Csound score has its own pair,
 * ScoreOf and StoreScore, that turns delays into dates and back. Messages must stay whole and
 * dates in order, so edits that could break the order repair it before storing. Recording instead
 * fills the shared buffer p_Code through the MIDI driver.
 */
#include "soundobjects/prototype_midi_edits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "midi/midi_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/prototype_code.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_paste.h"

namespace {

constexpr int kChannels = 16, kKeys = 128;
constexpr int32_t kRecordingRoom = 10000;   // records a recording starts with

// Shown only when Beta is set, so callers must still return a result of their own after it.
void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

// The question before an edit that can't be undone: true to go on.
bool Confirmed(const char* question) { return Answer(question, 'N') == YES; }

// The low four bits of a status byte give the channel from 0: 0x93 gives 3. The record passed must
// be a status, not a data byte.
int Channel(const CodeRecord& r) { return r.byte & 0x0F; }
// i is the index of the status record; the key is in the record after it, so the message must be
// complete.
int Key(const PointCode& code, std::size_t i) { return code[i + 1].byte & 0x7F; }

// The duration of the code once stored: its last date less the pre-roll, plus the post-roll.
int32_t DurationOf(int32_t j, const PointCode& code) {
  // LastDate is not asked about an empty code; its duration is 0 whatever the pre-roll and
  // post-roll.
  if (code.empty()) return 0;
  double preroll = 0., postroll = 0.;
  GetPrePostRoll(j, &preroll, &postroll);
  const double d = std::trunc(static_cast<double>(LastDate(code)) - preroll + postroll);
  // The sum is held between 0 and the largest 32-bit value before the cast, since a large pre-roll
  // could make it negative and a conversion out of range is undefined.
  return static_cast<int32_t>(std::clamp(d, 0., 2147483647.));
}

// The edited code stored, its duration recomputed, the last paste forgotten. OK or ABORT.
ReturnCode Stored(int32_t j, const PointCode& code, bool recompute) {
  // p_Dur is written only once StoreCode has succeeded, so a failure leaves the old duration.
  // Callers pass recompute as false when they keep the duration or set it themselves afterwards.
  const int32_t duration = DurationOf(j, code);
  if (StoreCode(j, code) != OK) return ABORT;
  if (recompute) (*p_Dur)[j] = duration;
  ChangedProtoType(j);
  return OK;
}

// The three records share one date and have sequence 0, like one message; callers use it for a
// NoteOn of velocity 0, which ends a note, and for AllNotesOff.
void AppendMessage(PointCode* out, int64_t time, int32_t status, int32_t d1, int32_t d2) {
  out->push_back(CodeRecord{time, status, 0});
  out->push_back(CodeRecord{time, d1, 0});
  out->push_back(CodeRecord{time, d2, 0});
}

// Orders the messages that begin at or after record from by date; a message that is
// too late moves later, after the others of its date, and its records take sequence 0.
void SortMessages(PointCode* code, std::size_t from) {
  struct Message {
    std::size_t start, length, rank;
  };
  // Sorting whole messages rather than records keeps each status with its data bytes. The rank is
  // the message's place before the sort.
  std::vector<Message> messages;
  for (std::size_t i = from; i < code->size();) {
    const std::size_t n = MessageLength(*code, i);
    messages.push_back(Message{i, n, messages.size()});
    i += n;
  }
  // The sort must be stable: messages of equal date keep their order, which ExpandDurations relies
  // on to have a NoteOff stay ahead of the NoteOn that follows it at the same date.
  std::stable_sort(messages.begin(), messages.end(),
                   [&](const Message& a, const Message& b) { return (*code)[a.start].time < (*code)[b.start].time; });
  PointCode sorted(code->begin(), code->begin() + static_cast<std::ptrdiff_t>(from));
  for (std::size_t k = 0; k < messages.size(); ++k) {
    // With dates 0, 50, 20 the message at 50 goes from place 1 to place 2 and gets sequence 0,
    // while the one at 20 moves earlier and keeps its own.
    const bool later = k > messages[k].rank;
    for (std::size_t r = 0; r < messages[k].length; ++r) {
      CodeRecord rec = (*code)[messages[k].start + r];
      if (later) rec.sequence = 0;
      sorted.push_back(rec);
    }
  }
  *code = std::move(sorted);
}

// The score lines of j with their start dates from the object's start.
struct ScoreInPointForm {
  // Parallel to lines: index i of both is the same score line, so any reordering must be applied
  // to the two together.
  std::vector<int64_t> dates;
  std::vector<CsoundScoreLine> lines;
};

ScoreInPointForm ScoreOf(int32_t j) {
  ScoreInPointForm s;
  const int32_t n = UsableCsoundSize(j);
  int64_t date = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The stored times are delays from the line before, so a running sum in 64 bits gives the
    // dates: delays 100, 150, 0 become 100, 250, 250.
    date += (*(*pp_CsoundTime)[j])[i];
    s.dates.push_back(date);
    s.lines.push_back((*(*pp_CsoundScore)[j])[i]);
  }
  return s;
}

// The score lines put back in that order, their dates as delays. OK, or ABORT (and
// nothing changed) for a date outside the 32-bit range.
ReturnCode StoreScore(int32_t j, const ScoreInPointForm& s) {
  // All the dates are checked in a first pass before anything is written, which is what makes
  // ABORT leave the score intact. A delay may be negative, for lines out of order, but must fit 32
  // bits. The arrays are written in place and not resized, so s must not have more lines than the
  // score already holds.
  int64_t before = 0;
  for (const int64_t d : s.dates)
    if (d < 0 || d > 2147483647 || d - before > 2147483647 || d - before < -2147483647 - 1LL) return ABORT;
    else before = d;
  before = 0;
  for (std::size_t i = 0; i < s.dates.size(); ++i) {
    (*(*pp_CsoundTime)[j])[i] = static_cast<int32_t>(s.dates[i] - before);
    (*(*pp_CsoundScore)[j])[i] = s.lines[i];
    before = s.dates[i];
  }
  return OK;
}

// Whether the user wants the removal only after the insert point: YES, NO, or ABORT.
int OnlyAfterInsertPoint(int32_t j) {
  // Without an insert point nothing is asked and the answer is NO, meaning the whole code. Callers
  // turn ABORT into a return of 0 before touching the code.
  if ((*p_Tpict)[j] <= 0) return NO;
  return Answer("Suppress messages only after insertion point", 'Y');
}

}  // namespace

ReturnCode CheckNonEmptyMIDI(int32_t j) {
  // The range is tested before IsPrototypeSlot, and a bad j gives no alert to the user, unlike an
  // empty code.
  if (j <= 1 || j >= Jvok || !IsPrototypeSlot(j)) {
    Diagnose("Err. CheckNonEmptyMIDI()");
    return 0;
  }
  if (UsableMIDIsize(j) > 0) return 1;
  Alert1("This sound-object prototype does not contain any MIDI message");
  return 0;
}

ReturnCode AdjustDuration(int32_t j, int32_t newduration) {
  if (j < 0 || j >= Jvok || !IsPrototypeSlot(j)) {
    char text[64];
    std::snprintf(text, sizeof text, "Err. AdjustDuration(). j = %ld", static_cast<long>(j));
    Diagnose(text);
    return 0;
  }
  // A duration of 3 ms or less counts as null here, which also keeps the division by p_Dur below
  // away from zero.
  if ((*p_Dur)[j] <= 3) {
    Alert1("Duration of sound-object prototype is null. Can't be rescaled");
    return 1;
  }
  if (newduration < 1) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "A sound-object can't last %ld ms: its duration must be positive",
                  static_cast<long>(newduration));
    return RefuseValue(text);
  }
  if (!Confirmed("Adjusting duration can't be undone. Proceed anyway")) return 0;
  double preroll = 0., postroll = 0.;
  GetPrePostRoll(j, &preroll, &postroll);
  const double p = preroll;
  // Dates are stretched around the pre-roll, which stays fixed, as do the dates before it. From
  // 1000 to 1500 ms with a pre-roll of 100, f is 1.5 and a record at 500 goes to 100 + 400 * 1.5 =
  // 700, while one at 50 stays.
  const double f = static_cast<double>(newduration) / (*p_Dur)[j];
  PointCode code = CodeInPointForm(j);
  if (ShowMessages && !code.empty()) ShowMessage(1, wMessage, "Adjusting durations of MIDI events…"_mr);
  for (CodeRecord& r : code)
    if (r.time >= p) r.time = static_cast<int64_t>(std::trunc(p + (static_cast<double>(r.time) - p) * f));
  ScoreInPointForm score = ScoreOf(j);
  for (std::size_t i = 0; i < score.dates.size(); ++i) {
    if (score.dates[i] >= p) score.dates[i] = static_cast<int64_t>(std::trunc(p + (score.dates[i] - p) * f));
    // A line's own duration is scaled wherever the line starts, even before the pre-roll, where
    // its date stays.
    score.lines[i].duration *= f;
  }
  if (StoreCode(j, code) != OK) return ABORT;
  (*p_Dur)[j] = newduration;
  if (!score.dates.empty()) {
    if (ShowMessages) ShowMessage(1, wMessage, "Adjusting durations of Csound events…"_mr);
    if (StoreScore(j, score) != OK) return ABORT;
    // The score's text is rebuilt from the arrays just stored, so it must come after StoreScore.
    const int r = DeCompileObjectScore(j);
    if (r != OK) return r;
  }
  ChangedProtoType(j);
  return 1;
}

ReturnCode AdjustVelocities(int32_t j, int vmin, int vmax) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  PointCode code = CodeInPointForm(j);
  // The starting values are the opposite ends of the velocity range, so the first NoteOn found
  // replaces them. If c is still 127 or e still 0 after the scan, there is no NoteOn to measure or
  // every velocity is 127, and there is no range to map.
  int c = 127, e = 0;
  double x = 0.;
  if (vmin != vmax) {
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (!IsNoteOnAt(code, i)) continue;
      c = std::min(c, code[i + 2].byte);
      e = std::max(e, code[i + 2].byte);
      // With the loop's own increment this steps over the three records of the message.
      i += 2;
    }
    if (c == 127 || e == 0) {
      Alert1("Velocity range is not significant in this object");
      return 1;
    }
    // Velocities 40 to 100 mapped onto 20 to 50 give x = 30 / 60 = 0.5, so 80 becomes 40 * 0.5 +
    // 20 = 40. When all velocities are equal x is 0, which avoids a division by zero and sends
    // them all to vmin.
    x = c == e ? 0. : static_cast<double>(vmax - vmin) / (e - c);
  }
  if (!Confirmed("Adjusting velocities can't be undone. Proceed anyway")) return 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (!IsNoteOnAt(code, i)) continue;
    int32_t& g = code[i + 2].byte;
    g = vmin == vmax ? vmin : static_cast<int32_t>(std::trunc((g - c) * x + vmin));
    i += 2;
  }
  return Stored(j, code, false) == OK ? 1 : ABORT;
}

ReturnCode QuantizeNoteOn(int32_t j) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  const double step = (*p_Quan)[j];
  if (step < 3.) {
    Diagnose("Err. QuantizeNoteOn(). p_Quan < 3");
    return 1;
  }
  if (!Confirmed("Quantizing can't be undone. Proceed anyway")) return 0;
  PointCode code = CodeInPointForm(j);
  // The date of the last record handled, below which no later one may fall: when a NoteOn at 125
  // is moved to 150, a record at 130 is lifted to 150 too.
  int64_t a = 0;
  for (std::size_t i = 0; i < code.size();) {
    if (code[i].time < a) code[i].time = a;
    if (code[i].byte >= 0x90 && code[i].byte <= 0x9F && i + 2 < code.size() && code[i + 2].byte != 0) {
      // Adding 0.5 before truncating rounds to the nearest step, halves upward: with a step of 50,
      // 120 gives 100 and 125 gives 150. A NoteOn of velocity 0 is not quantized, since it ends a
      // note.
      const int64_t q =
          static_cast<int64_t>(std::trunc(step * std::trunc(static_cast<double>(code[i].time) / step + 0.5)));
      for (std::size_t k = i; k < i + 3; ++k) code[k].time = q;
      a = q;
      i += 3;
      continue;
    }
    a = code[i].time;
    ++i;
  }
  // A NoteOn moved earlier can land before the records that precede it. Going backward, these are
  // pulled down to its date: a NoteOff at 110 before a NoteOn moved from 120 to 100 ends at 100.
  for (std::size_t i = code.size(); i-- > 1;)
    if (code[i - 1].time > code[i].time) code[i - 1].time = code[i].time;
  return Stored(j, code, true) == OK ? 1 : ABORT;
}

ReturnCode SuppressAllNotesOff(int confirm, int32_t j) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  if (confirm && !Confirmed("Suppress AllNotesOff can't be undone. Proceed anyway")) return 0;
  double preroll = 0., postroll = 0.;
  if (!GetPrePostRoll(j, &preroll, &postroll)) {
    char text[64];
    std::snprintf(text, sizeof text, "Err. SuppressAllNotesOff(). j = %ld", static_cast<long>(j));
    Diagnose(text);
    return 0;
  }
  const int only = OnlyAfterInsertPoint(j);
  if (only == ABORT) return 0;
  // The insert point is counted from the pre-roll, so the pre-roll is added to compare it with the
  // dates of the code. The value matters only when the answer was YES.
  const double limit = (*p_Tpict)[j] + preroll;
  const PointCode code = CodeInPointForm(j);
  PointCode kept;
  for (std::size_t i = 0; i < code.size();) {
    if (IsAllNotesOffAt(code, i) && (only != YES || code[i].time >= limit)) {
      i += 3;
      continue;
    }
    kept.push_back(code[i++]);
  }
  // Equal sizes mean nothing was dropped, so the prototype is neither stored again nor marked as
  // changed.
  if (kept.size() == code.size()) {
    ShowMessage(1, wMessage, "No ‘AllNotesOff’ message was found."_mr);
    return 1;
  }
  if (Stored(j, kept, true) != OK) return ABORT;
  return 1;
}

ReturnCode SuppressMessages(int confirm, int32_t j, int kind) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  // Asked whatever confirm says; here confirm only adds an alert when nothing is found.
  if (!Confirmed("Suppress messages can't be undone. Proceed anyway")) return 0;
  double preroll = 0., postroll = 0.;
  if (!GetPrePostRoll(j, &preroll, &postroll)) {
    char text[64];
    std::snprintf(text, sizeof text, "Err. SuppressMessages(). j = %ld", static_cast<long>(j));
    Diagnose(text);
    return 0;
  }
  // Records per message of the kind, status included, so that the data bytes go with their status.
  std::size_t length = 0;
  switch (kind) {
    case 160: case 224: length = 3; break;
    case 208: length = 2; break;
    case 248: length = 1; break;
    default:
      Diagnose("Err. SuppressMessages(). Case not supported");
      return 0;
  }
  const int only = OnlyAfterInsertPoint(j);
  if (only == ABORT) return 0;
  const double limit = (*p_Tpict)[j] + preroll;
  PointCode code = CodeInPointForm(j);
  bool removed = false;
  // The delay before a code that begins with a clock is that clock's silence: it goes
  // with it. A code that begins with a note keeps its delay.
  if (kind == 248 && !code.empty() && code[0].byte == 0xF8 && code[0].time > 0 &&
      (only != YES || code[0].time >= limit)) {
    // All records move by the same amount, so the spacing is kept: a clock at 500 and a note at
    // 800 become 0 and 300.
    const int64_t delay = code[0].time;
    for (CodeRecord& r : code) r.time -= delay;
    removed = true;
  }
  PointCode kept;
  for (std::size_t i = 0; i < code.size();) {
    const int32_t b = code[i].byte;
    // Channel messages are compared without their channel, so 0xE5 matches 224; system bytes such
    // as 0xF8 are compared whole. Data bytes are below 0x80 and can't match a kind, which allows
    // the scan to go record by record.
    const int32_t kindOf = b >= 0x80 && b <= 0xEF ? (b & 0xF0) : b;
    if (kindOf == kind && (only != YES || code[i].time >= limit)) {
      i += length;
      removed = true;
      continue;
    }
    kept.push_back(code[i++]);
  }
  if (!removed) {
    ShowMessage(1, wMessage, "No event was found. Object is unchanged…"_mr);
    if (confirm == 1) Alert1("No event was found. Object is unchanged…"_mr);
    return 1;
  }
  if (Stored(j, kept, true) != OK) return ABORT;
  if (kept.empty()) (*p_Dur)[j] = 0;
  return 1;
}

ReturnCode ExpandDurations(int32_t j, int32_t minimum) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  if (!Confirmed("Expand durations can't be undone. Proceed anyway")) return 0;
  const PointCode code = CodeInPointForm(j);
  // First pass: a key struck again while it sounds ends the note before; only the
  // NoteOff of the last instance is kept.
  std::vector<std::array<int, kKeys>> sounding(kChannels);
  for (auto& t : sounding) t.fill(0);
  PointCode buffer;
  // Each NoteOn adds at most one message of the same length, so the result can't exceed twice the
  // code.
  buffer.reserve(2 * code.size());
  for (std::size_t i = 0; i < code.size();) {
    if (IsNoteOnAt(code, i)) {
      const int c = Channel(code[i]), k = Key(code, i);
      // The counter holds the NoteOns of this key not yet matched. On, On, Off, Off becomes On,
      // Off, On, Off: the first Off is put in at the date of the second On, the original first Off
      // is dropped at count 2, and the last is kept at count 1. A NoteOff with no note to end, at
      // count 0, is dropped.
      if (++sounding[c][k] > 1) AppendMessage(&buffer, code[i].time, 0x90 + c, k, 0);
      for (std::size_t r = i; r < i + 3; ++r) buffer.push_back(code[r]);
      i += 3;
    } else if (IsNoteOffAt(code, i)) {
      int& n = sounding[Channel(code[i])][Key(code, i)];
      if (n == 1)
        for (std::size_t r = i; r < i + 3; ++r) buffer.push_back(code[r]);
      if (n > 0) --n;
      i += 3;
    } else {
      buffer.push_back(code[i++]);
    }
  }
  // Second pass: each note lasts at least minimum, but never past the next NoteOn of
  // its key on its channel, which it would otherwise end.
  std::vector<std::array<int64_t, kKeys>> onDate(kChannels);
  for (auto& t : onDate) t.fill(-1);
  for (std::size_t i = 0; i < buffer.size();) {
    if (IsNoteOnAt(buffer, i)) {
      onDate[Channel(buffer[i])][Key(buffer, i)] = buffer[i].time;
      i += 3;
      continue;
    }
    if (!IsNoteOffAt(buffer, i)) {
      ++i;
      continue;
    }
    const int c = Channel(buffer[i]), k = Key(buffer, i);
    const int64_t s = onDate[c][k], t = buffer[i].time;
    if (s >= 0 && t - s < minimum) {
      // With minimum 100, a note from 0 to 30 is ended at 100, or at 60 if its key is struck again
      // at 60. The search can stop at the first record dated end or later, as the dates ahead are
      // still in order; the maximum with t makes sure a note is never shortened.
      int64_t end = s + minimum;
      for (std::size_t n = i + 3; n < buffer.size(); ++n) {
        if (buffer[n].time >= end) break;
        if (IsNoteOnAt(buffer, n) && Channel(buffer[n]) == c && Key(buffer, n) == k) {
          end = std::max(t, buffer[n].time);
          break;
        }
      }
      for (std::size_t r = i; r < i + 3; ++r) buffer[r].time = end;
    }
    i += 3;
  }
  // NoteOffs moved later may now be dated after the records that follow them, so the order is
  // restored before storing.
  SortMessages(&buffer, 0);
  return Stored(j, buffer, true) == OK ? 1 : ABORT;
}

ReturnCode SortMIDIdates(int32_t from, int32_t j) {
  // from may equal the size, which sorts nothing. It should be the first record of a message,
  // because the messages are cut from there on.
  if (!IsTerminalPrototype(j) || from < 0 || from > UsableMIDIsize(j)) {
    Diagnose("Err. SortMIDIdates()");
    return 0;
  }
  PointCode code = CodeInPointForm(j);
  SortMessages(&code, static_cast<std::size_t>(from));
  // Stored is bypassed: neither the duration nor the last paste is touched, and a failure to store
  // gives 0 rather than ABORT.
  return StoreCode(j, code) == OK ? 1 : 0;
}

ReturnCode SortCsoundDates(int32_t from, int32_t j) {
  if (!IsTerminalPrototype(j) || from < 0 || from > UsableCsoundSize(j)) {
    Diagnose("Err. SortCsoundDates()");
    return 0;
  }
  ScoreInPointForm s = ScoreOf(j);
  // Indices are sorted instead of lines, so that one order can then be applied to both dates and
  // lines. Those before from keep their places.
  std::vector<std::size_t> order(s.dates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin() + from, order.end(),
                   [&](std::size_t a, std::size_t b) { return s.dates[a] < s.dates[b]; });
  ScoreInPointForm sorted;
  for (const std::size_t k : order) {
    sorted.dates.push_back(s.dates[k]);
    sorted.lines.push_back(s.lines[k]);
  }
  return StoreScore(j, sorted) == OK ? 1 : 0;
}

ReturnCode MakeMonodic(int32_t j) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  if (!Confirmed("Make monodic can't be undone. Proceed anyway")) return 0;
  const PointCode code = CodeInPointForm(j);
  // Per channel the key sounding (-1 none), and per key the NoteOns not yet ended:
  // a NoteOff is kept only when it ends the note that sounds.
  std::array<int, kChannels> key;
  key.fill(-1);
  std::vector<std::array<int, kKeys>> pending(kChannels);
  for (auto& t : pending) t.fill(0);
  PointCode out;
  out.reserve(2 * code.size());
  for (std::size_t i = 0; i < code.size();) {
    if (IsNoteOnAt(code, i)) {
      const int c = Channel(code[i]), k = Key(code, i);
      // The note sounding is ended at the date of the new one, even when it is the same key. C at
      // 0, E at 10, C off at 20, E off at 30 becomes C on, C off at 10, E on, E off at 30; C's own
      // NoteOff is dropped because C no longer sounds.
      if (key[c] >= 0) AppendMessage(&out, code[i].time, 0x90 + c, key[c], 0);
      out.push_back(CodeRecord{code[i].time, code[i].byte, 0});
      out.push_back(code[i + 1]);
      out.push_back(code[i + 2]);
      key[c] = k;
      ++pending[c][k];
      i += 3;
    } else if (IsNoteOffAt(code, i)) {
      const int c = Channel(code[i]), k = Key(code, i);
      if (pending[c][k] > 0) --pending[c][k];
      // A key struck twice has two NoteOffs to come; the first only lowers the count, and the
      // second ends the note. Without the count the first would cut the newer note short.
      if (key[c] == k && pending[c][k] == 0) {
        out.push_back(CodeRecord{code[i].time, code[i].byte, 0});
        out.push_back(code[i + 1]);
        out.push_back(code[i + 2]);
        key[c] = -1;
      }
      i += 3;
    } else {
      out.push_back(CodeRecord{code[i].time, code[i].byte, 0});
      ++i;
    }
  }
  return Stored(j, out, false) == OK ? 1 : ABORT;
}

ReturnCode AppendAllNotesOff(int32_t j) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  PointCode code = CodeInPointForm(j);
  // It takes the date of the last record, so the code gets no longer and the duration need not be
  // recomputed.
  AppendMessage(&code, LastDate(code), 0xB0, 123, 0);
  return Stored(j, code, false) == OK ? 1 : ABORT;
}

ReturnCode InsertSilence(int32_t j, int32_t duration) {
  double preroll = 0., postroll = 0.;
  if (!IsTerminalPrototype(j) || !GetPrePostRoll(j, &preroll, &postroll)) {
    char text[64];
    std::snprintf(text, sizeof text, "Err. InsertSilence(). j = %ld", static_cast<long>(j));
    Diagnose(text);
    return 0;
  }
  if (UsableMIDIsize(j) <= 0) {
    Alert1("Can't do this on an object containing no MIDI code");
    return 0;
  }
  if (duration < 0) {
    Alert1("A silence with negative duration does not make sense.\rYou perhaps want to set the pre-roll");
    return 0;
  }
  bool atPoint = false;
  if ((*p_Tpict)[j] > 0) {
    const int r = Answer("Insert silence at insertion point ('No' will place it at the beginning)", 'Y');
    if (r == ABORT) return 0;
    atPoint = r == YES;
  }
  if (!Confirmed("Insert silence can't be undone. Proceed anyway")) return 0;
  PointCode code = CodeInPointForm(j);
  // Place 0 is the beginning. At an insert point it becomes the first record dated there or later,
  // and the records before it don't move.
  std::size_t place = 0;
  if (atPoint) {
    const double limit = (*p_Tpict)[j] + preroll;
    while (place < code.size() && code[place].time < limit) ++place;
    if (place == code.size()) {
      Alert1("Insertion point is beyond the last event!");
      return 0;
    }
  }
  // Only an explicit No goes on; Yes or a cancel leaves the prototype alone so that the user can
  // set the pre-roll instead. This is also asked when the insert point falls before the first
  // record.
  if (place == 0 && Answer("May be you want to set up a negative pre-roll value", 'Y') != NO) return 0;
  for (std::size_t i = place; i < code.size(); ++i) code[i].time += duration;
  // The sum is made in 64 bits and tested before Stored is called, so an overflow changes nothing.
  // The silence is added to the present duration instead of recomputing it from the last date.
  const int64_t lasting = static_cast<int64_t>((*p_Dur)[j]) + duration;
  if (lasting > 2147483647 || Stored(j, code, false) != OK) return ABORT;
  (*p_Dur)[j] = static_cast<int32_t>(lasting);
  return 1;
}

ReturnCode AppendSilence(int32_t j, int32_t duration) {
  if (!CheckNonEmptyMIDI(j)) return 0;
  if (duration < 0) {
    Alert1("A silence with negative duration does not make sense.\rYou perhaps want to set the post-roll");
    return 0;
  }
  // As in InsertSilence, only No continues with the edit.
  if (Answer("May be you want to set up a positive post-roll value", 'Y') != NO) return 0;
  PointCode code = CodeInPointForm(j);
  // Time exists in the code only as the dates of records, so a silence at the end needs a record
  // to carry it: with the last at 900 and a silence of 200, the clock is dated 1100.
  code.push_back(CodeRecord{LastDate(code) + duration, 0xF8, 0});
  const int64_t lasting = static_cast<int64_t>((*p_Dur)[j]) + duration;
  if (lasting > 2147483647 || Stored(j, code, false) != OK) return ABORT;
  (*p_Dur)[j] = static_cast<int32_t>(lasting);
  return 1;
}

ReturnCode RecordPrototype(int32_t j) {
  if (p_Code != nullptr) {
    Diagnose("MIDI input had not been cleared properly. Will proceed anyway");
    MyDisposeHandle(&p_Code);
  }
  // The buffer is obtained before any switch is changed, so the return on short memory has nothing
  // to restore.
  p_Code = GiveSpaceFor<MIDIcode>(kRecordingRoom);
  if (p_Code == nullptr) return ABORT;
  HideMessageWindow();
  if (ResetControllers) ResetMIDIControllers(1, 1, 0);
  // The user's filter is kept aside while recording runs with all its bits set. SetDriver follows
  // each change of MIDIinputFilter, so keep the two together.
  const MIDIFilterWord filter = MIDIinputFilter;
  MIDIinputFilter = -1;
  SetDriver();
  InputOn = 1;
  const int result = LoadMIDIprototype(j, kRecordingRoom);
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  // Called without its first question, and only when something was recorded, since it would
  // otherwise alert that the object is empty. Its result is ignored: what is returned is the
  // recording's.
  if (UsableMIDIsize(j) > 0) SuppressAllNotesOff(0, j);
  MIDIinputFilter = filter;
  SetDriver();
  InputOn = 0;
  MyDisposeHandle(&p_Code);
  ChangedProtoType(j);
  return result;
}

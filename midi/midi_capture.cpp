/*
 * Captures bytes from MIDI input and turns them into raw data, time patterns in a text window, or
 * the code of a sound-object prototype; it also parses typed numbers and sends them as raw MIDI
 * bytes. The captures clear the pending input, then empty the input queue into p_Code at short
 * intervals until a click. Patterns and prototypes next go through one formatter, which writes out
 * running status and puts the dates in order. p_Code is the one shared buffer: the raw capture
 * leaves it filled for its caller, while the other two dispose of it once their bytes are
 * converted.
 */
#include "midi/midi_capture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/time_patterns.h"
#include "midi/control_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/prototype_code.h"
#include "soundobjects/prototype_durations.h"

// Growing the table may move its records, so the code here goes through the handle for each record
// and keeps no pointer across a call to IncreaseTable.
Hdl<MIDIcode> p_Code;

void InitMidiCaptureGlobals() {
  MyDisposeHandle(&p_Code);
  OldModulation = 0;
}

namespace {

constexpr int32_t kRawDataRoom = 120000;   // the records a dump starts with
constexpr int32_t kPatternRoom = 200;      // the records a time pattern starts with
constexpr int32_t kPollMs = 10;            // between two looks at the input queue

constexpr int kPatternOK = 1, kPatternName = 3, kPatternDuration = 5, kPatternCancel = 7;
constexpr int kMaxPatternName = 31;
constexpr int kPatternsPerLine = 5;

// Every kind of message is accepted while it lives; the filter in force comes back.
class AcceptEverything {
 public:
  // The value -1 sets every bit of the word. GetInputFilterWord follows each change of
  // MIDIinputFilter, here and in the destructor, so the two calls belong together.
  AcceptEverything() : saved_(MIDIinputFilter) {
    MIDIinputFilter = -1;
    GetInputFilterWord();
  }
  ~AcceptEverything() {
    MIDIinputFilter = saved_;
    GetInputFilterWord();
  }
  AcceptEverything(const AcceptEverything&) = delete;
  AcceptEverything& operator=(const AcceptEverything&) = delete;

 private:
  MIDIFilterWord saved_;
};

// LoadTimePattern sets ReadKeyBoardOn while it listens, so this test also refuses a capture
// started during another.
bool Busy() { return TaskIsBusy() || ReadKeyBoardOn || HangOn || ScriptExecOn; }

// The bytes received into p_Code from record *p_n on, each dated (ms) by the driver
// clock when dated is set, until the user clicks; with nobody to click, until the
// input that came is taken. OK, or ABORT when memory fails.
ReturnCode ReceiveUntilClick(const char* waiting, bool dated, int32_t* p_n) {
  // Each turn empties the queue before it looks at the mouse, so bytes that arrived before the
  // click are kept.
  for (;;) {
    MIDIEvent e{};
    while (GetNextMIDIevent(&e, /*wait=*/NO, 0) == OK) {
      // The table is enlarged only when the next record would fall outside it. A failure to grow
      // still returns OK, so that the caller goes on to use the bytes already stored.
      if (*p_n >= HandleCount(p_Code) && IncreaseTable(&p_Code) != OK) {
        // What came so far is the user's playing: the capture ends with it.
        char line[kMessageSize];
        std::snprintf(line, sizeof line, "The MIDI capture buffer is full: the capture stops with the %ld bytes received",
                      static_cast<long>(*p_n));
        Alert1(line);
        TellFailure(line);
        return OK;
      }
      MIDIcode& c = (*p_Code)[*p_n];
      // The date is the driver clock when the byte is taken from the queue, in ms: a clock of 123
      // with a Time_res of 10 gives 1230. Bytes taken in one pass get nearly the same date, which
      // lets the notes of a chord fall together.
      c.time = dated ? static_cast<int32_t>(GetDriverTime()) * Time_res : 0;
      c.byte = e.data2;
      c.sequence = 0;
      ++*p_n;
    }
    if (plat::Button() || plat::NoUserToWaitFor(waiting)) return OK;
    WaitABit(kPollMs);
  }
}

// The capture can't start without a source to receive from: told, and 0.
bool NoSource() {
  // True means that the capture must not start; the callers then return 0 without a message of
  // their own.
  if (CoreMidiInputOn) return false;
  const char* line = "No MIDI input source is connected: there is nothing to receive";
  Alert1(line);
  TellFailure(line);
  return true;
}

// The low four bits hold the channel and are masked off, so 0x93 counts as 0x90. Program change
// (0xC0) and channel pressure (0xD0) are absent because they carry a single data byte.
bool IsThreeByteKind(int status) {
  const int kind = status & 0xF0;
  return kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0;
}

}  // namespace

ReturnCode FormatMIDIstream(const MIDIcode* raw, int32_t count, MIDIcode* out, int relative, int32_t capacity, int32_t* p_n,
                     int expand) {
  if (p_n != nullptr) *p_n = 0;
  if (raw == nullptr || out == nullptr || count <= 0) return 1;
  std::vector<int32_t> times(static_cast<std::size_t>(count));
  // A running maximum keeps the dates from going backwards. Raw dates 100, 90, 130 become 100,
  // 100, 130, and with relative set 0, 0, 30.
  int32_t latest = raw[0].time;
  for (int32_t i = 0; i < count; ++i) {
    if (raw[i].time > latest) latest = raw[i].time;
    times[static_cast<std::size_t>(i)] = latest - (relative ? raw[0].time : 0);
  }
  int32_t n = 0;
  const auto put = [&](int32_t time, int32_t byte, int32_t sequence) {
    // The check comes before the write, so out never receives more than capacity records; the
    // callers turn false into a failure that still reports how many were written.
    if (n >= capacity) return false;
    out[n++] = MIDIcode{time, byte, sequence};
    return true;
  };
  const auto fail = [&]() {
    if (Beta) Alert1("Err. FormatMIDIstream(). ii >= im2");
    if (p_n != nullptr) *p_n = n;
    return 0;
  };
  int status = 0;
  for (int32_t i = 0; i < count;) {
    const int32_t t = times[static_cast<std::size_t>(i)];
    const int32_t b = raw[i].byte & 0xFF;
    // Without expand each byte is copied as it stands. The timing clock 0xF8 is copied in both
    // modes and leaves status alone, since a real-time byte does not end running status.
    if (!expand || b == 0xF8) {
      if (!put(t, b, raw[i].sequence)) return fail();
      ++i;
      continue;
    }
    if (b == 0xF0) {
      int32_t last = t;
      if (!put(t, b, raw[i].sequence)) return fail();
      // Everything up to 0xF7 is copied as the content of the message, so no byte in it is taken
      // for a status.
      for (++i; i < count && (raw[i].byte & 0xFF) != 0xF7; ++i) {
        last = times[static_cast<std::size_t>(i)];
        if (!put(last, raw[i].byte & 0xFF, raw[i].sequence)) return fail();
      }
      // The closing 0xF7 is consumed here and written below. If the input stopped before it, one
      // is written all the same, dated like the last byte copied, so that the output holds a
      // complete message.
      if (i < count) last = times[static_cast<std::size_t>(i++)];
      if (!put(last, 0xF7, 0)) return fail();
      // A system exclusive message cancels running status: data bytes after it are dropped until a
      // new status comes.
      status = 0;
      continue;
    }
    if (b > 0xF0) {
      ++i;   // another system byte
      continue;
    }
    if (b >= 0x80) {
      // The status is only remembered here and written when its data arrives, so a status with no
      // data leaves no trace in the output.
      status = b;
      ++i;
      continue;
    }
    if (status == 0) {
      ++i;   // a data byte without a status
      continue;
    }
    if (IsThreeByteKind(status)) {
      // A message cut before its second data byte is left out whole.
      if (i + 1 >= count || (raw[i + 1].byte & 0xFF) >= 0x80) {
        ++i;
        continue;
      }
      // The status is written again for each message: 144 60 100 62 100 becomes 144 60 100 144 62
      // 100. It takes the date of the first data byte, and sequence 0 because it may not stand in
      // the input at that place.
      if (!put(t, status, 0) || !put(t, b, raw[i].sequence) ||
          !put(times[static_cast<std::size_t>(i + 1)], raw[i + 1].byte & 0xFF, raw[i + 1].sequence))
        return fail();
      i += 2;
      continue;
    }
    // Messages with one data byte: each gives two records, so under running status the output can
    // be twice as long as the input.
    if (!put(t, status, 0) || !put(t, b, raw[i].sequence)) return fail();
    ++i;
  }
  if (p_n != nullptr) *p_n = n;
  return 1;
}

// Leaves the bytes in p_Code for the caller, undated and unformatted. *p_count is zeroed before
// the first test, so a refused capture reports no bytes.
ReturnCode LoadRawData(int32_t* p_count) {
  if (p_count != nullptr) *p_count = 0;
  if (Busy()) return 0;
  if (NoSource()) return 0;
  MyDisposeHandle(&p_Code);
  p_Code = GiveSpaceFor<MIDIcode>(kRawDataRoom);
  if (p_Code == nullptr) return ABORT;
  const char* waiting = "Receiving MIDI data. Click mouse when completed.";
  ShowMessage(YES, wMessage, waiting);
  int32_t n = 0;
  ReturnCode r = OK;
  {
    // The filter is opened before the flush and stays open just for this block; it is restored
    // before the messages below are shown.
    const AcceptEverything all;
    ResetMIDI(NO);
    FlushDriver();
    // Without this wait, the click that chose the command could still be down and would end the
    // capture at its first look.
    plat::WaitMouseUp();
    r = ReceiveUntilClick(waiting, false, &n);
  }
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  plat::SetArrowCursor();
  if (r != OK) return r;
  if (p_count != nullptr) *p_count = n;
  // A single byte is not a usable message, so it is reported as no data.
  if (n < 2) {
    Alert1("No data received…"_mr);
    TellFailure("No data received…"_mr);
    return 0;
  }
  return OK;
}

namespace {

// The onsets of a recording: the dates of its NoteOns of a velocity above 0, each
// later than the one before (the notes of a chord count once).
std::vector<int32_t> Onsets(const MIDIcode* codes, int32_t n) {
  std::vector<int32_t> onsets;
  // Works on formatted code, where a NoteOn is three records in a row: status, key, velocity. The
  // key and velocity are below 0x80 and can't pass for a status, so the scan may step through them
  // one by one after a message it ignores.
  for (int32_t i = 0; i + 2 < n; ++i) {
    if ((codes[i].byte & 0xF0) != 0x90 || codes[i + 2].byte == 0) continue;
    // Onsets must rise strictly: dates 0, 0, 500, 1000 give 0, 500, 1000. LoadTimePattern relies
    // on this for intervals above zero.
    if (onsets.empty() || codes[i].time > onsets.back()) onsets.push_back(codes[i].time);
    i += 2;
  }
  return onsets;
}

// The line of w's text at *p_pos: its start, and *p_pos after its end; false at the end.
bool NextLine(const std::string& text, std::size_t* p_pos, std::string* line, std::size_t* start) {
  // A text that ends with a return yields no empty line after it.
  if (*p_pos >= text.size()) return false;
  *start = *p_pos;
  const std::size_t end = text.find('\r', *p_pos);
  *line = text.substr(*p_pos, end == std::string::npos ? std::string::npos : end - *p_pos);
  *p_pos = end == std::string::npos ? text.size() : end + 1;
  return true;
}

// Strips spaces and tabs only; a line made of nothing else comes back empty.
std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Where the patterns go in w: *p_patterns just after the "TIMEPATTERNS:" line, and
// *p_rule where the line "\rName --> ..." goes, before it. When w has no such line
// among those before "DATA:" or "COMMENT:", a section is made before that line (or
// at the end).
void FindPatternSection(int w, int32_t* p_rule, int32_t* p_patterns) {
  const std::string text = WindowText(w);
  std::size_t pos = 0, start = 0;
  std::string line;
  int32_t at = static_cast<int32_t>(text.size());
  bool beforeLine = false;
  while (NextLine(text, &pos, &line, &start)) {
    const std::string t = Trimmed(line);
    // With "S --> a" on the line before, the section line starts at 8: the rule goes to 7, ahead
    // of the return, and the patterns to 22, just after the section's own return.
    if (t == "TIMEPATTERNS:") {
      // The rule ends the line before the section's, so that it stands on its own.
      *p_rule = start > 0 ? static_cast<int32_t>(start) - 1 : 0;
      *p_patterns = static_cast<int32_t>(pos);
      // When the section opens the text there is no return ahead of it to end the rule, so one is
      // inserted and the patterns' place moves on by 1.
      if (start == 0) {
        SetSelect(0, 0, TEH[w]);
        TextInsert("\r", 1, TEH[w]);
        *p_patterns += 1;
      }
      return;
    }
    // These are prefix tests, so a heading followed by other text on its line also counts. The new
    // section must come before it.
    if (t.rfind("DATA:", 0) == 0 || t.rfind("COMMENT:", 0) == 0) {
      at = static_cast<int32_t>(start);
      beforeLine = true;
      break;
    }
  }
  // Before a line, the section ends with a line end of its own.
  const std::string section = beforeLine ? "\rTIMEPATTERNS:\r------------\r" : "\rTIMEPATTERNS:\r------------";
  // The patterns' place falls between the title and the row of dashes, so patterns inserted later
  // push the dashes down.
  SetSelect(at, at, TEH[w]);
  TextInsert(section.data(), static_cast<int32_t>(section.size()), TEH[w]);
  *p_rule = at;
  *p_patterns = at + static_cast<int32_t>(std::strlen("\rTIMEPATTERNS:\r"));
}

// The pattern dialog until OK (true, with the name and the symbolic duration) or
// Cancel (false). A name must be a variable of letters and digits; the duration a
// positive integer.
bool AskPattern(int intervals, std::string* name, long* duration) {
  plat::DialogPtr d = PatternPtr;
  if (d == nullptr) return false;
  plat::SetDialogItemText(d, kPatternName, "");
  // The default duration is the number of intervals, which makes the average interval equal to 1.
  plat::SetDialogItemText(d, kPatternDuration, std::to_string(intervals));
  plat::ShowWindow(d);
  plat::BringToFront(d);
  SelectField(d, -1, kPatternName, /*all=*/YES);
  bool ok = false;
  for (;;) {
    const int item = plat::ModalDialogItem(d);
    // Both ways of leaving without OK reach the hiding of the dialog below. The results are
    // written only once name and duration have both passed, so a cancel leaves the caller's values
    // alone.
    if (item < 0 || item == kPatternCancel) break;
    if (item != kPatternOK) continue;
    std::string text = plat::GetDialogItemText(d, kPatternName);
    if (text.size() > kMaxPatternName) text.resize(kMaxPatternName);
    // An empty name is accepted; LoadTimePattern then inserts the patterns without a rule.
    if (!text.empty() && !(text[0] >= 'A' && text[0] <= 'Z')) {
      Alert1("Pattern name is a variable and should start with uppercase character");
      continue;
    }
    bool good = true;
    for (const char c : text) {
      // The cast is needed because isalnum is undefined for the negative values that characters
      // above 127 can have.
      if (std::isalnum(static_cast<unsigned char>(c))) continue;
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Space or incorrect character in name.  Can't accept ‘%c’"_mr, c);
      Alert1(line);
      good = false;
      break;
    }
    if (!good) continue;
    const std::string digits = plat::GetDialogItemText(d, kPatternDuration);
    long value = 0;
    for (const char c : digits) {
      if (c >= '0' && c <= '9') {
        // Digits are taken only while the value is below 100000000, so the result never exceeds
        // 999999999 and fits 32 bits.
        if (value < 100000000) value = value * 10 + (c - '0');
        continue;
      }
      char line[kMessageSize];
      std::snprintf(line, sizeof line,
                    "Unexpected character ‘%c’.\rThe symbolic duration must be a positive integer."_mr, c);
      Alert1(line);
      good = false;
      break;
    }
    if (!good) continue;
    // An empty field ends up here too, since no digit leaves the value at 0.
    if (value <= 0) {
      Alert1("The symbolic duration must be a positive integer.");
      continue;
    }
    *name = text;
    *duration = value;
    ok = true;
    break;
  }
  plat::HideWindow(d);
  return ok;
}

}  // namespace

ReturnCode LoadTimePattern(int w) {
  if (!IsMidiDriverOn()) return ABORT;
  if (!OutMIDI) {
    OutMIDI = 1;
    SetButtons(YES);
  }
  if (Busy() || !IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  if (NoSource()) return 0;
  QMActivateWindow(-10, w);
  // The patterns already in the grammar are compiled first, so that Jpatt is up to date when it is
  // read as the base for the new numbers.
  const int compiled = CompilePatterns();
  if (compiled != OK) return compiled;
  const int32_t base = Jpatt;
  int32_t rulePlace = 0, patternsPlace = 0;
  // The two places are character offsets found before the recording. They hold only as long as the
  // text of w does not change before the insertions below.
  FindPatternSection(w, &rulePlace, &patternsPlace);
  ResetMIDI(NO);
  FlushDriver();
  MyDisposeHandle(&p_Code);
  p_Code = GiveSpaceFor<MIDIcode>(kPatternRoom);
  if (p_Code == nullptr) return ABORT;
  Alert1("Click ‘OK’. Then play notes on MIDI keyboard. Click mouse to terminate"_mr);
  // Makes Busy() true while the notes are received, and must be cleared on every way out of the
  // capture.
  ReadKeyBoardOn = 1;
  const char* waiting = "Play notes.  Click mouse to terminate.";
  FlashInfo(waiting);
  int32_t n = 0;
  ReturnCode r = ReceiveUntilClick(waiting, true, &n);
  ReadKeyBoardOn = 0;
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  std::vector<int32_t> onsets;
  if (r == OK && n > 0) {
    // Running status written out, a NoteOn takes three records at most.
    Hdl<MIDIcode> formatted = GiveSpaceFor<MIDIcode>(3 * static_cast<int64_t>(n));
    if (formatted == nullptr) {
      r = ABORT;
    } else {
      int32_t m = 0;
      // With relative set the first byte is dated 0; only the differences between dates count from
      // here on. If the formatting fails, onsets stays empty and the user gets the message about
      // too few notes.
      if (FormatMIDIstream(*p_Code, n, *formatted, YES, 3 * n, &m, YES) == 1) onsets = Onsets(*formatted, m);
      MyDisposeHandle(&formatted);
    }
  }
  MyDisposeHandle(&p_Code);
  if (r != OK) return r;
  // One onset makes no interval, and the span would be zero as a divisor further down.
  if (onsets.size() < 2) {
    const char* line = "No time pattern: play at least two notes, one after the other";
    Alert1(line);
    TellFailure(line);
    return OK;
  }
  const int intervals = static_cast<int>(onsets.size()) - 1;
  std::string name;
  long duration = 0;
  if (!AskPattern(intervals, &name, &duration)) return OK;
  // Each interval as a ratio of the symbolic duration of the whole.
  const double span = static_cast<double>(onsets.back() - onsets.front());
  std::string patterns;
  for (int f = 1; f <= intervals; ++f) {
    const double interval = static_cast<double>(onsets[static_cast<std::size_t>(f)] - onsets[static_cast<std::size_t>(f - 1)]);
    double p = 0., q = 1.;
    // The interval is scaled so that the intervals add up to the chosen duration. Onsets 0, 500,
    // 1000, 2000 with duration 4 give 500 * 4 / 2000 = 1, then 1, then 2.
    Simplify(kRatioBound, interval * static_cast<double>(duration), span, &p, &q);
    char one[64];
    std::snprintf(one, sizeof one, "t%ld = %u/%u  ", static_cast<long>(base + f), static_cast<unsigned>(p),
                  static_cast<unsigned>(q));
    patterns += one;
    // A line ends after five patterns and after the last one, so the text below the insertion
    // starts on a line of its own.
    if (f % kPatternsPerLine == 0 || f == intervals) patterns += '\r';
  }
  // The patterns go in first because their place lies after the rule's: inserting the rule first
  // would shift patternsPlace.
  SetSelect(patternsPlace, patternsPlace, TEH[w]);
  TextInsert(patterns.data(), static_cast<int32_t>(patterns.size()), TEH[w]);
  if (!name.empty()) {
    std::string rule = "\r" + name + " -->";
    // With a base of 4 and three intervals the rule names t5, t6 and t7, the same numbers as the
    // patterns just inserted.
    for (int f = 1; f <= intervals; ++f) rule += " t" + std::to_string(base + f);
    SetSelect(rulePlace, rulePlace, TEH[w]);
    TextInsert(rule.data(), static_cast<int32_t>(rule.size()), TEH[w]);
  }
  UpdateDirty(YES, w);
  ShowSelect(1, w);
  return OK;
}

// Formats the bytes into a separate vector, copies them into the prototype's own records and sets
// its duration. The caller keeps raw and may dispose of it afterwards.
ReturnCode MIDItoPrototype(int relative, int expand, int32_t j, const MIDIcode* raw, int32_t count) {
  if (!IsPrototypeSlot(j)) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "There is no sound-object prototype %ld to receive the MIDI code",
                  static_cast<long>(j));
    Alert1(line);
    TellFailure(line);
    return 0;
  }
  // A negative count, or a count without data, is treated as an empty recording, which stores an
  // empty code.
  if (count < 0 || (count > 0 && raw == nullptr)) count = 0;
  // Twice the count is enough: a data byte adds at most one status to itself, and a lone 0xF0
  // gains only its 0xF7.
  std::vector<MIDIcode> formatted(static_cast<std::size_t>(count > 0 ? 2 * static_cast<int64_t>(count) : 1));
  int32_t n = 0;
  if (count > 0 && FormatMIDIstream(raw, count, formatted.data(), relative, static_cast<int32_t>(formatted.size()), &n,
                                    expand) != OK)
    return 0;
  PointCode code;
  code.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const MIDIcode& r = formatted[static_cast<std::size_t>(i)];
    code.push_back(CodeRecord{r.time, r.byte, r.sequence});
  }
  double preroll = 0., postroll = 0.;
  GetPrePostRoll(j, &preroll, &postroll);
  if (StoreCode(j, code) != OK) return ABORT;
  PointMIDI = 0;
  // An empty code gets duration 0, and the type of the prototype is left as it was.
  if (n == 0) {
    (*p_Dur)[j] = 0;
    return OK;
  }
  (*p_Type)[j] |= kMIDISequenceKind;
  // With a last date of 1000, a preroll of -50 and a postroll of 100 the duration is 1150. A
  // preroll larger than the rest gives a negative value, which the clamp turns into 0.
  const double duration = static_cast<double>(LastDate(code)) - preroll + postroll;
  (*p_Dur)[j] = static_cast<int32_t>(std::clamp(duration, 0., 2147483647.));
  return OK;
}

namespace {

constexpr int kTickBox = 38;        // "Tick while recording" of page 5
constexpr int kTrefField = 6;       // the reference period of page 5
constexpr int32_t kNoTickHalf = 1000;   // driver units between two looks without ticks

// The tick's half period in driver units, 0 for no tick; NO when the user declines.
ReturnCode TickHalfPeriod(int32_t j, int32_t* p_half) {
  *p_half = 0;
  // The zero already stored in *p_half stands for no tick, so an unchecked box lets the recording
  // go on in silence.
  if (GetCtrlValue(wPrototypes5, kTickBox) <= 0) return OK;
  char text[kFieldSize];
  long p = 0, q = 1;
  // Whole ms are enough, so the fraction is divided as integers; a field that can't be read counts
  // as 0.
  const long tref = GetField(nullptr, /*strict=*/NO, wPrototypes5, kTrefField, text, &p, &q) == 1 && q != 0 ? p / q : 0;
  // A period this short can't be halved into a useful tick. The user is told and the recording
  // goes on without ticks, hence OK.
  if (tref <= 2) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "You can't play ticks because Tref is only %ldms", tref);
    Alert1(line);
    return OK;
  }
  if (IsTerminalPrototype(j) && tref != (*p_Tref)[j] &&
      Answer("You want to play ticks although this object is not striated. Proceed anyway?", 'Y') != YES)
    return NO;
  *p_half = static_cast<int32_t>(std::max<long>(tref / std::max<int32_t>(Time_res, 1) / 2, 1));
  // A Tref of 1000 ms with a Time_res of 10 gives 1000 / 10 / 2 = 50 driver units. The minimum of
  // 1 matters because a half of 0 would mean no tick.
  return OK;
}

// The tick at Tcurr, ended half a period later.
void SendTick(int32_t half) {
  // The velocity below is held to at least 1, since a NoteOn of velocity 0 would be a release.
  const int key = std::clamp(PrototypeTickKey, 0, 127);
  const int channel = std::clamp(PrototypeTickChannel, 1, 16) - 1;
  MIDIEvent on{Tcurr, kThreeByteEvent, static_cast<uint8_t>(0x90 + channel), static_cast<uint8_t>(key),
               static_cast<uint8_t>(std::clamp(PrototypeTickVelocity, 1, 127))};
  int status = 0;
  SendToDriver(Tcurr * Time_res, 0, &status, &on);
  // The release is handed over at once with a later date, so the recording loop need not come back
  // for it. Tcurr stays at the middle of the period.
  Tcurr += half;
  MIDIEvent off{Tcurr, kThreeByteEvent, on.status, on.data1, 0};
  SendToDriver(Tcurr * Time_res, 0, &status, &off);
}

}  // namespace

// Plays the ticks and records in the same loop, then passes the bytes to MIDItoPrototype for slot
// j. Nothing in the prototype changes until the recording is over.
ReturnCode LoadMIDIprototype(int32_t j, int32_t capacity) {
  const char* refused = nullptr;
  if (PlaySelectionOn || SoundOn) refused = "A recording can't start while a performance runs";
  else if (!IsMidiDriverOn()) refused = "No MIDI driver is running: nothing can be recorded";
  if (refused != nullptr) {
    Alert1(refused);
    TellFailure(refused);
    return 0;
  }
  if (CheckMemory() != OK) return 0;   // told by the memory layer
  // The ticks are played, and the clock restarted, through the real-time output.
  if (!OutMIDI) {
    OutMIDI = 1;
    SetButtons(YES);
  }
  if (NoSource()) return 0;
  if (capacity < 1) capacity = 1;
  // A buffer left by an earlier capture is reused if it is large enough; its old records are
  // overwritten from the first.
  if (p_Code == nullptr || HandleCount(p_Code) < capacity) {
    MyDisposeHandle(&p_Code);
    p_Code = GiveSpaceFor<MIDIcode>(capacity);
    if (p_Code == nullptr) return ABORT;
  }
  int32_t half = 0;
  // Asked before the input is flushed, so bytes that arrive while the user answers are not part of
  // the recording.
  if (TickHalfPeriod(j, &half) != OK) return 0;
  const char* waiting = "Receiving MIDI data. Click mouse when completed.";
  ShowMessage(YES, wMessage, waiting);
  ResetMIDI(NO);
  FlushDriver();
  int32_t n = 0;
  bool full = false;
  for (;;) {
    if (half > 0) SendTick(half);
    // SendTick has already moved Tcurr half a period on, so a second half completes it: with a
    // half of 50 and a start at 0, the release is at 50 and the next tick at 100.
    const int32_t until = Tcurr + (half > 0 ? half : kNoTickHalf);
    for (;;) {
      MIDIEvent e{};
      // Once the buffer is full nothing more is read, and the same flag ends both loops.
      while (!full && GetNextMIDIevent(&e, /*wait=*/NO, 0) == OK) {
        if (n >= HandleCount(p_Code) && IncreaseTable(&p_Code) != OK) {
          // What came so far is the user's playing: the recording ends with it.
          char line[kMessageSize];
          std::snprintf(line, sizeof line,
                        "The MIDI capture buffer is full: the capture stops with the %ld bytes received",
                        static_cast<long>(n));
          Alert1(line);
          TellFailure(line);
          full = true;
          break;
        }
        (*p_Code)[n++] = MIDIcode{static_cast<int32_t>(GetDriverTime()) * Time_res, e.data2, 0};
      }
      if (full || plat::Button() || plat::NoUserToWaitFor(waiting)) break;
      // Reaching `until` ends only the inner loop, and the outer one goes on to the next tick.
      if (static_cast<int32_t>(GetDriverTime()) >= until) break;
      WaitABit(kPollMs);
    }
    if (full || plat::Button() || plat::NoUserToWaitFor(waiting)) break;
    // Brings Tcurr to `until` in both cases. Without ticks it advances by 1000 units a turn and
    // nothing is sent.
    if (half > 0) Tcurr += half;
    else Tcurr = until;
  }
  plat::WaitMouseUp();
  ResetMIDI(YES);
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  ReturnCode result = 0;
  // A recording needs at least two bytes; with fewer the prototype keeps its code and 0 is
  // returned.
  if (n > 1) {
    result = MIDItoPrototype(/*relative=*/YES, /*expand=*/YES, j, *p_Code, n);
  } else {
    Alert1("No data received…"_mr);
    TellFailure("No data received…"_mr);
  }
  MyDisposeHandle(&p_Code);
  return result;
}

// Has three outcomes: OK with the bytes read; 0 with *p_refused at -1 when there is no text; 0
// with the value that was too large, the bytes before it being kept. "144 60 300 5" leaves 144 and
// 60 and refuses 300.
ReturnCode ReadMIDIstream(const char* text, int hex, std::vector<uint8_t>* bytes, long* p_refused) {
  bytes->clear();
  *p_refused = -1;
  if (text == nullptr) return 0;
  const char* p = text;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto isDigit = [hex](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
  };
  while (blank(*p)) ++p;
  if (*p == '\0') return 0;
  for (;;) {
    while (blank(*p)) ++p;
    // The first character that can't start a number ends the reading without an error, so a text
    // that opens with such a character gives OK and no bytes.
    if (!isDigit(*p)) break;
    long value = 0;
    for (; isDigit(*p); ++p) {
      // Letters count from 10 in hexadecimal mode: "3C" is 3 * 16 + 12 = 60.
      const int d = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0'
                                                               : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
      if (value <= 100000000) value = value * (hex ? 16 : 10) + d;   // capped: any such value is refused below
    }
    if (value > 255) {
      *p_refused = value;
      return 0;
    }
    bytes->push_back(static_cast<uint8_t>(value));
  }
  return OK;
}

void TraceUnsendableMIDIData(long value) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "\rCan't send %ld as MIDI data.\r", value);
  Print(wTrace, line);
}

ReturnCode SendMIDIstream(int /*unused*/, const char* text, int hex) {
  std::vector<uint8_t> bytes;
  long refused = -1;
  const ReturnCode read = ReadMIDIstream(text, hex, &bytes, &refused);
  // Only a missing or blank text stops here; with a refused value the bytes ahead of it are still
  // to be sent.
  if (read != OK && refused < 0) return 0;
  // Each byte goes out as a raw event of its own, without a check that the bytes form whole
  // messages.
  for (const uint8_t b : bytes) {
    MIDIEvent e{};
    e.type = kRawEvent;
    e.data2 = b;
    DriverWrite(0, 0, &e);
  }
  // A refused value gives 0 although the bytes before it have gone out, so a caller that tries
  // again sends them twice.
  if (refused < 0) return OK;
  TraceUnsendableMIDIData(refused);
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Can't send %ld as MIDI data.", refused);
  TellFailure(line);
  return 0;
}

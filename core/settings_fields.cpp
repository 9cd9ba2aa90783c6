/*
 * Carries the settings between the program's globals, a plain SettingsFields record and the lines
 * of a document. Saving runs CollectSettings and then WriteSettingsLines. Loading also starts with
 * CollectSettings, so that what a document lacks can keep its present value; ReadSettingsLines
 * then overwrites the record, and ApplySettings moves it into the globals only after a successful
 * read. The lines carry no field names, so writer and reader must go through the fields in the
 * same order, with the reader branching on the document's version.
 */
#include "core/settings_fields.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/graphic_settings.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/settings_document.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/versions.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

const char kStartStringLine[] = "STARTSTRING:";
constexpr int kTickBox = 5;              // the Time base window's "play ticks" box
// A bit position, not a mask: (word >> 1) & 1 is tested, so a filter word of 2 has the flag and a
// word of 1 does not.
constexpr int kNoteOnBit = 1;            // NoteOn's flag in a filter word
// Both limits follow from two units a symbol and two more: 2 * 2 + 2 = 6 and 2 * 100,000 + 2 =
// 200,002.
constexpr int32_t kMinBufferSize = 6;    // 2 symbols, as the Buffer dialog takes them
constexpr int32_t kMaxBufferSize = 200002;   // 100,000 symbols
constexpr int kMaxFontSize = 127;
// The largest value of a 16-bit component; LineReader's Color casts to that size, and a bigger
// number would lose its upper bits.
constexpr int kMaxColorComponent = 65535;
constexpr int kMaxCoordinate = 32767;
constexpr uint32_t kMaxClockTerm = 2147483647;

// The switches a document has at the place of switch index i of this system: the
// Csound trace box came last, so a document of fewer than 28 switches lacks it.
constexpr int kCsoundTrace = 15, kOutMIDI = 16, kInteractive = 19, kResetWeights = 20, kShowMessages = 25, kOms = 27;

// Keeps the first result other than OK and writes nothing after it, so WriteSettingsLines can run
// through its whole list without a check and ask Result once at the end.
class LineWriter {
 public:
  explicit LineWriter(int16_t refnum) : refnum_(refnum) {}
  void Text(const char* s) {
    if (result_ == OK) result_ = WriteToFile(0, 0, s, refnum_);
  }
  void Number(long v) {
    char s[32];
    std::snprintf(s, sizeof s, "%ld", v);
    Text(s);
  }
  void Fixed(const char* format, double v) {
    char s[64];
    std::snprintf(s, sizeof s, format, v);
    Text(s);
  }
  void Color(const plat::RGBColor& c) {
    Number(c.red);
    Number(c.green);
    Number(c.blue);
  }
  int Result() const { return result_; }

 private:
  int16_t refnum_;
  int result_ = OK;
};

// The numeric readers of the document, each telling whether its line read.
class LineReader {
 public:
  // The position is the caller's own variable: what the readers consume is visible there, and
  // LoadSettings needs the final value to find the start string.
  LineReader(int16_t refnum, int32_t* p_pos) : refnum_(refnum), p_pos_(p_pos) {}
  // ReadInteger: a number must stand on the line.
  bool Integer(int* v) {
    const int r = ReadInteger(refnum_, v, p_pos_);
    return r == 1 || r == STOP;
  }
  // ReadLong: an empty or comment line fails; a line without a number keeps the value.
  bool Long(int32_t* v) { return ReadLong(refnum_, v, p_pos_) == 1; }
  // A term of the metronome: the time base reduces its ratios to terms of at most
  // 2147483647, so a larger one could only be held as something else (as nothing, at
  // worst): it is refused.
  bool ClockTerm(double* v) {
    // The start value is brought into range before the cast, since converting a negative or too
    // large double to an unsigned integer is undefined.
    uint32_t u = static_cast<uint32_t>(*v >= 0. && *v <= kMaxClockTerm ? *v : 0.);
    // The second test is needed because uint32_t reaches further than the limit: 3000000000 would
    // fit but is refused, and *v stays as it was.
    if (ReadUnsignedLong(refnum_, &u, p_pos_) != 1 || u > kMaxClockTerm) return false;
    *v = static_cast<double>(u);
    return true;
  }
  bool Float(double* v) {
    const int r = ReadFloat(refnum_, v, p_pos_);
    return r == 1 || r == STOP;
  }
  // An integer within [lo, hi].
  bool Ranged(int* v, int lo, int hi) {
    // Reads into a copy, so a line that fails or is out of range leaves *v untouched.
    int x = *v;
    if (!Integer(&x) || x < lo || x > hi) return false;
    *v = x;
    return true;
  }
  bool RangedLong(int32_t* v, int32_t lo, int32_t hi) {
    // A line without a number passes with the value *v had, but that value must lie within the
    // limits too.
    int32_t x = *v;
    if (!Long(&x) || x < lo || x > hi) return false;
    *v = x;
    return true;
  }
  bool Color(plat::RGBColor* c) {
    // The present components are the start values, and the colour is assigned only when all three
    // lines have read, so a failure never leaves a mixed colour.
    int32_t rgb[3] = {c->red, c->green, c->blue};
    for (int32_t& x : rgb)
      if (!RangedLong(&x, 0, kMaxColorComponent)) return false;
    *c = plat::RGBColor{static_cast<uint16_t>(rgb[0]), static_cast<uint16_t>(rgb[1]), static_cast<uint16_t>(rgb[2])};
    return true;
  }
  // A text line; *p_ended false when the file ended before it.
  bool Text(std::string* out, bool* p_ended = nullptr) {
    const int32_t before = *p_pos_;
    const int r = ReadLineText(0, 0, refnum_, 0, LineForm::Complete, out, p_pos_);
    // STOP alone does not tell whether a line was there: with the position moved on, a last line
    // was read; with it unchanged, the file had already ended.
    if (p_ended != nullptr) *p_ended = r == STOP && *p_pos_ == before;
    return r == 1 || r == STOP;
  }

 private:
  int16_t refnum_;
  int32_t* p_pos_;
};

// A switch line: 0 or 1 (any other number counts as on).
bool Switch(LineReader& in, int* v, bool required) {
  // With required false, a line that does not read leaves the switch as it was and still gives
  // true.
  int x = *v;
  const bool read = in.Integer(&x);
  if (read) *v = x != 0 ? 1 : 0;
  return read || !required;
}

// The rest of the file after the "STARTSTRING:" line must hold its "</HTML>" when
// it begins with "<HTML>": a document cut inside its start string is incomplete.
bool StartStringWhole(int16_t refnum, int32_t pos) {
  int32_t length = 0;
  if (plat::GetEOF(refnum, &length) != 0 || length < pos) return false;
  std::string rest(static_cast<std::size_t>(length - pos), '\0');
  int32_t count = length - pos;
  if (plat::SetFPos(refnum, plat::fsFromStart, pos) != 0) return count == 0;
  const int err = plat::FSRead(refnum, &count, rest.data());
  // Goes back to pos before the outcome is judged, so the check does not move the file past the
  // start string.
  plat::SetFPos(refnum, plat::fsFromStart, pos);
  // Reaching the end of the file is no failure here; count then tells how much arrived, and rest
  // is cut to that length.
  if (err != 0 && err != plat::eofErr) return false;
  rest.resize(static_cast<std::size_t>(count));
  const std::size_t first = rest.find_first_not_of(" \t\r\n");
  // An empty rest, or one that does not begin with the tag, has no end mark to look for and counts
  // as whole.
  if (first == std::string::npos || rest.compare(first, 6, "<HTML>") != 0) return true;
  return rest.find("</HTML>", first) != std::string::npos;
}

}  // namespace

// Fills the record from the globals, for a save and also as the starting point of a load. A new
// field must be added here too, or a document that lacks it would apply a value nobody collected.
void CollectSettings(SettingsFields* f) {
  f->port = Port;
  f->quantization = Quantization;
  f->timeRes = Time_res;
  f->setUpTime = SetUpTime;
  f->quantizeOK = QuantizeOK;
  f->natureOfTime = Nature_of_time;
  f->pclock = Pclock;
  f->qclock = Qclock;
  f->jmax = NRunSwitches;
  for (int i = 0; i < NRunSwitches; ++i) f->switches[i] = *RunSwitch[i];
  f->splitTimeObjects = SplitTimeObjects;
  f->splitVariables = SplitVariables;
  f->useTextColor = UseTextColor;
  f->deftBufferSize = DeftBufferSize;
  f->useGraphicsColor = UseGraphicsColor;
  f->useBufferLimit = UseBufferLimit;
  f->timeMax = TimeMax;
  f->seed = Seed;
  f->token = Token;
  f->noteConvention = NoteConvention;
  f->startFromOne = StartFromOne;
  f->smartCursor = SmartCursor;
  f->graphicScaleP = GraphicScaleP;
  f->graphicScaleQ = GraphicScaleQ;
  f->useBullet = UseBullet;
  f->playTicks = PlayTicks;
  f->fileSaveMode = FileSaveMode;
  f->fileWriteMode = FileWriteMode;
  f->midiFileType = MIDIfileType;
  f->csoundFileFormat = CsoundFileFormat;
  f->progNrFrom = ProgNrFrom;
  f->midiFadeOut = MIDIfadeOut;
  f->c4key = C4key;
  f->a4freq = A4freq;
  f->strikeAgainDefault = StrikeAgainDefault;
  f->deftVolume = DeftVolume;
  f->volumeController = VolumeController;
  f->deftVelocity = DeftVelocity;
  f->deftPanoramic = DeftPanoramic;
  f->panoramicController = PanoramicController;
  f->samplingRate = SamplingRate;
  f->fontCount = WMAX;
  for (int w = 0; w < WMAX; ++w) f->fontSizes[w] = WindowTextSize[w];
  f->midiOutputFilter = MIDIoutputFilter;
  for (int i = 0; i < kSettingsNameChoices; ++i) f->nameChoice[i] = NameChoice[i];
  f->midiInputFilter = MIDIinputFilter;
  f->showObjectGraph = ShowObjectGraph;
  f->showPianoRoll = ShowPianoRoll;
  f->pianoCount = kPianoColors;
  for (int i = 0; i < kPianoColors; ++i) f->piano[i] = PianoColor[i];
  // With 0 the writer leaves out the whole window block, so frozen windows never get their places
  // into a document.
  f->newEnvironment = NewEnvironment && !FreezeWindows ? 1 : 0;
  f->windowCount = WMAX;
  for (int w = 0; w < WMAX; ++w) {
    // A window that does not exist counts as unchanged, and its rectangle is not filled in; the
    // writer then stores its flag alone.
    f->changed[w] = Window[w] != nullptr ? ChangedCoordinates[w] : 0;
    if (Window[w] == nullptr) continue;
    const plat::Rect& b = Window[w]->bounds;
    f->top[w] = b.top;
    f->left[w] = b.left;
    f->bottom[w] = b.bottom;
    f->right[w] = b.right;
  }
  // The count decides how many colours are written. The array is filled even when the count is 0.
  f->colorCount = NewColors ? kColors : 0;
  for (int i = 0; i < kColors; ++i) f->colors[i] = Color[i];
}

// Begins at the port: the version line and the one after it, which the reader takes first, come
// from WriteHeader, so that call must precede this one.
int WriteSettingsLines(const SettingsFields& f, int16_t refnum) {
  LineWriter out(refnum);
  out.Number(f.port);
  // The reader takes and drops a text line here; without it each later field would be read one
  // line off.
  out.Text(" ");
  out.Number(f.quantization);
  out.Number(f.timeRes);
  out.Number(f.setUpTime);
  out.Number(f.quantizeOK);
  out.Number(f.natureOfTime);
  // Written without decimals, because the reader takes the two clock terms as unsigned integers.
  out.Fixed("%.0f", f.pclock);
  out.Fixed("%.0f", f.qclock);
  // The size of the table is written, not f.jmax, which a read may have set to another document's
  // count. It must agree with the number of lines the loop writes.
  out.Number(NRunSwitches);
  for (int i = 0; i < NRunSwitches; ++i) out.Number(f.switches[i]);
  out.Number(f.splitTimeObjects);
  out.Number(f.splitVariables);
  out.Number(f.useTextColor);
  out.Number(f.deftBufferSize);
  out.Number(f.useGraphicsColor);
  out.Number(f.useBufferLimit);
  out.Number(f.timeMax);
  out.Fixed("%.0f", static_cast<double>(f.seed));
  out.Number(f.token);
  out.Number(f.noteConvention);
  out.Number(f.startFromOne);
  out.Number(f.smartCursor);
  out.Number(f.graphicScaleP);
  out.Number(f.graphicScaleQ);
  // Fixed texts for the two lines the reader skips as device names; a document before version 6
  // has just one of them.
  out.Text("<no input device>");
  out.Text("<no output device>");
  out.Number(f.useBullet);
  out.Number(f.playTicks);
  out.Number(f.fileSaveMode);
  out.Number(f.fileWriteMode);
  out.Number(f.midiFileType);
  out.Number(f.csoundFileFormat);
  out.Number(f.progNrFrom);
  // The format limits what survives a save: two decimals for the fade, four for the frequency
  // below.
  out.Fixed("%.2f", f.midiFadeOut);
  out.Number(f.c4key);
  out.Fixed("%.4f", f.a4freq);
  out.Number(f.strikeAgainDefault);
  out.Number(f.deftVolume);
  out.Number(f.volumeController);
  out.Number(f.deftVelocity);
  out.Number(f.deftPanoramic);
  out.Number(f.panoramicController);
  out.Number(f.samplingRate);
  out.Number(f.fontCount);
  for (int w = 0; w < f.fontCount && w < WMAX; ++w) out.Number(f.fontSizes[w]);
  out.Number(f.midiOutputFilter);
  for (int i = 0; i < kSettingsNameChoices; ++i) out.Number(f.nameChoice[i]);
  out.Number(f.midiInputFilter);
  out.Number(f.showObjectGraph);
  out.Number(f.showPianoRoll);
  out.Number(f.pianoCount);
  for (int i = 0; i < f.pianoCount && i < kPianoColors; ++i) out.Color(f.piano[i]);
  out.Number(f.newEnvironment);
  // The reader makes the same test on the line just written, so the count and the windows may
  // follow only when it is not 0.
  if (f.newEnvironment) {
    out.Number(f.windowCount);
    for (int w = 0; w < f.windowCount && w < WMAX; ++w) {
      out.Number(f.changed[w]);
      // An unchanged window takes one line, a changed one five: the flag, then top, left, bottom
      // and right.
      if (f.changed[w] == 0) continue;
      out.Number(f.top[w]);
      out.Number(f.left[w]);
      out.Number(f.bottom[w]);
      out.Number(f.right[w]);
    }
  }
  out.Number(f.colorCount);
  for (int i = 0; i < f.colorCount && i < kColors; ++i) out.Color(f.colors[i]);
  // Must stay the last line written here, since WriteSettingsDocument appends the text of the
  // start string right after it.
  out.Text(kStartStringLine);
  return out.Result();
}

// Overwrites *f as it goes. After Failed or Refused the record may be half old and half new, so
// the caller must drop it, as LoadSettings does.
SettingsRead ReadSettingsLines(int16_t refnum, int32_t* p_pos, const char* name, SettingsFields* f,
                               SettingsReading* r) {
  LineReader in(refnum, p_pos);
  std::string text;
  bool ended = false;
  if (!in.Text(&text, &ended) || ended) return SettingsRead::Failed;
  // The version tells two outcomes apart: 0 is a failed read, for which LoadSettings shows an
  // alert, while any other version turned down here is Refused and ends the load without one.
  if (!CheckVersion(&r->version, text.c_str(), name)) return r->version == 0 ? SettingsRead::Failed
                                                                              : SettingsRead::Refused;
  const int v = r->version;
  if (!in.Text(&text)) return SettingsRead::Failed;   // saved as: not used
  if (!in.Integer(&f->port) || !in.Text(&text)) return SettingsRead::Failed;
  // A clock unit or a metronome of nothing would divide by zero.
  if (!in.Long(&f->quantization) || !in.RangedLong(&f->timeRes, 1, INT32_MAX) || !in.Integer(&f->setUpTime) ||
      !in.Integer(&f->quantizeOK) || !in.Integer(&f->natureOfTime) || !in.ClockTerm(&f->pclock) ||
      !in.ClockTerm(&f->qclock) || (f->pclock > 0. && f->qclock <= 0.))
    return SettingsRead::Failed;
  // Long and Integer do not look at the sign, so negative values are refused here; 0 is accepted
  // for both.
  if (f->quantization < 0 || f->setUpTime < 0) return SettingsRead::Failed;

  // The switches: a document of a later system with more of them is read up to here.
  int jmax = 0;
  // At least 19 are needed: the 15 switches before the Csound trace and the 4 from OutMIDI to
  // Interactive are required below, and 15 + 4 = 19.
  if (!in.Integer(&jmax) || jmax < kInteractive) return SettingsRead::Failed;
  f->jmax = jmax;
  // Counts as read although switchesRead is not set, and ApplySettings then takes the time
  // settings alone.
  if (jmax > NRunSwitches) return SettingsRead::Read;
  r->switchesRead = true;
  int* s = f->switches;
  for (int i = 0; i < kCsoundTrace; ++i)
    if (!Switch(in, &s[i], true)) return SettingsRead::Failed;
  // Up to version 14 the line is still consumed, but its value is replaced by 1.
  if (v <= 14) s[11] = 1;   // AllowRandomize
  // Only a count of 28 or more has a line for the trace at this place. In a shorter document the
  // next line already belongs to OutMIDI, so reading one here would shift the rest.
  if (jmax >= NRunSwitches) Switch(in, &s[kCsoundTrace], false);
  else s[kCsoundTrace] = 0;
  for (int i = kOutMIDI; i <= kInteractive; ++i)
    if (!Switch(in, &s[i], true)) return SettingsRead::Failed;
  // The later switches came one by one: a document has those of its count.
  for (int i = kResetWeights; i <= kOms; ++i) {
    // Without the trace line, switch i is present when the count is at least i: a count of 21
    // covers the 19 lines above and then switches 20 and 21. A missing ShowMessages keeps its
    // present value, while the other missing ones go off.
    if (jmax >= i) Switch(in, &s[i], false);
    else if (i != kShowMessages) s[i] = 0;
  }
  s[kOms] = 0;   // the external driver is never restored

  if (!in.Integer(&f->splitTimeObjects) || !in.Integer(&f->splitVariables) || !in.Integer(&f->useTextColor) ||
      !in.RangedLong(&f->deftBufferSize, kMinBufferSize, kMaxBufferSize) || !in.Integer(&f->useGraphicsColor) ||
      !in.Integer(&f->useBufferLimit) || !in.Long(&f->timeMax) || !in.Long(&f->seed))
    return SettingsRead::Failed;
  // A negative number means off here, unlike in Switch, where any number but 0 is on.
  f->useTextColor = f->useTextColor > 0 ? 1 : 0;
  f->useGraphicsColor = f->useGraphicsColor > 0 ? 1 : 0;
  // The seed dialog takes 0..32767: a seed outside is brought into it, or the next
  // save would refuse it.
  r->storedSeed = f->seed;
  // Must be judged before the seed is reduced; LoadSettings uses the flag to tell the user the
  // stored seed and the one in force.
  r->seedClamped = f->seed < 0 || f->seed > kMaxSeed;
  // The remainder keeps the sign of the seed: 40000 becomes 40000 - 32768 = 7232, while -5 stays
  // -5 and is set to 0 by the next line.
  f->seed %= kMaxSeed + 1;
  if (f->seed < 0) f->seed = 0;
  if (!in.Integer(&f->token) || !in.Ranged(&f->noteConvention, 0, kConventions - 1) ||
      !in.Integer(&f->startFromOne) || !in.Integer(&f->smartCursor) ||
      !in.Ranged(&f->graphicScaleP, 1, INT32_MAX) || !in.Ranged(&f->graphicScaleQ, 1, INT32_MAX))
    return SettingsRead::Failed;
  f->token = f->token > 0 ? 1 : 0;
  // Only exactly 1 turns this on, so 2 gives 0, whereas token above takes any positive number as
  // on.
  f->smartCursor = f->smartCursor == 1 ? 1 : 0;
  if (!in.Text(&text) || (v >= 6 && !in.Text(&text))) return SettingsRead::Failed;   // device names: not used
  int bullet = 1;
  if (v >= 12 && !in.Integer(&bullet)) return SettingsRead::Failed;
  // The line exists from version 12, but its value counts only from version 16; before that the
  // result is 1 whatever was stored.
  f->useBullet = v >= 16 ? (bullet != 0 ? 1 : 0) : 1;
  // Cleared before the version test, so a document older than version 8 gives 0 instead of keeping
  // the present setting.
  f->playTicks = 0;
  if (v >= 8 && !in.Integer(&f->playTicks)) return SettingsRead::Failed;
  if (v >= 11) {
    if (!in.Ranged(&f->fileSaveMode, 0, 2) || !in.Ranged(&f->fileWriteMode, 0, 1)) return SettingsRead::Failed;
  } else {
    f->fileSaveMode = f->fileWriteMode = 1;
  }
  if (v >= 12) {
    double fade = f->midiFadeOut;
    if (!in.Ranged(&f->midiFileType, 0, 2) || !in.Ranged(&f->csoundFileFormat, 0, 2) ||
        !in.Ranged(&f->progNrFrom, 0, 1) || !in.Float(&fade) || !in.Integer(&f->c4key))
      return SettingsRead::Failed;
    // A stored 0 passes the range check but is raised to 1, so no load brings 0 back.
    if (f->progNrFrom == 0) f->progNrFrom = 1;
    if (v >= 20 && (fade < 0. || fade > 100.)) return SettingsRead::Failed;
    // In versions 12 to 19 the line must still read, yet its value is dropped for 2.0; the range
    // check above therefore starts at version 20.
    f->midiFadeOut = v >= 20 ? fade : 2.0;
    // A key outside 2..127 is replaced rather than failing the document, unlike the ranged fields
    // around it.
    if (f->c4key < 2 || f->c4key > 127) f->c4key = 60;
    double a4 = 0.;
    in.Float(&a4);   // a frequency that does not read gives the standard pitch
    f->a4freq = a4 > 1.0 ? a4 : 440.0;
    if (!in.Ranged(&f->strikeAgainDefault, 0, 1)) return SettingsRead::Failed;
  } else {
    f->midiFileType = f->csoundFileFormat = 0;
    // Key 48 and 220.0 lie one octave below the 60 and 440.0 used above, 12 keys down and half the
    // frequency, so neither should be changed alone.
    f->c4key = 48;
    f->a4freq = 220.0;
    f->strikeAgainDefault = 1;
  }
  if (v >= 16) {
    // Velocity starts at 1 because in MIDI a NoteOn with velocity 0 ends a note.
    if (!in.Ranged(&f->deftVolume, 1, 127) || !in.Ranged(&f->volumeController, 0, 127) ||
        !in.Ranged(&f->deftVelocity, 1, 127) || !in.Ranged(&f->deftPanoramic, 0, 127) ||
        !in.Ranged(&f->panoramicController, 0, 127) || !in.Ranged(&f->samplingRate, 1, 500))
      return SettingsRead::Failed;
  } else {
    f->deftVolume = 90;
    f->volumeController = 7;
    f->deftVelocity = 64;
    f->deftPanoramic = 64;
    f->panoramicController = 10;
    f->samplingRate = 50;
  }

  // The upper bound protects the array, as the loop below runs to this count. With fewer windows
  // the remaining sizes keep what CollectSettings put there.
  if (!in.Ranged(&f->fontCount, 0, WMAX)) return SettingsRead::Failed;
  for (int w = 0; w < f->fontCount; ++w)
    if (!in.Ranged(&f->fontSizes[w], 1, kMaxFontSize)) return SettingsRead::Failed;
  if (v >= 5) {
    if (!in.Long(&f->midiOutputFilter)) return SettingsRead::Failed;
    for (int& c : f->nameChoice)
      if (!in.Ranged(&c, 0, 1)) return SettingsRead::Failed;
  }
  if (!in.Long(&f->midiInputFilter)) return SettingsRead::Failed;
  if (v >= 20) {
    if (!in.Integer(&f->showObjectGraph) || !in.Integer(&f->showPianoRoll) ||
        !in.Ranged(&f->pianoCount, 0, kPianoColors))
      return SettingsRead::Failed;
    // The colours must be read to reach the lines behind them, although ApplySettings does not use
    // them.
    for (int i = 0; i < f->pianoCount; ++i)
      if (!in.Color(&f->piano[i])) return SettingsRead::Failed;
  } else {
    f->showObjectGraph = 1;
    f->showPianoRoll = 0;
    f->pianoCount = 0;
  }
  if (!in.Integer(&f->newEnvironment)) return SettingsRead::Failed;
  f->newEnvironment = f->newEnvironment != 0 ? 1 : 0;
  if (f->newEnvironment) {
    if (!in.Ranged(&f->windowCount, 0, WMAX)) return SettingsRead::Failed;
    for (int w = 0; w < f->windowCount; ++w) {
      if (!in.Integer(&f->changed[w])) return SettingsRead::Failed;
      if (f->changed[w] == 0) continue;
      // A rectangle also needs some height and width: a bottom equal to the top, or a right equal
      // to the left, fails the whole document.
      if (!in.Ranged(&f->top[w], -kMaxCoordinate, kMaxCoordinate) ||
          !in.Ranged(&f->left[w], -kMaxCoordinate, kMaxCoordinate) ||
          !in.Ranged(&f->bottom[w], -kMaxCoordinate, kMaxCoordinate) ||
          !in.Ranged(&f->right[w], -kMaxCoordinate, kMaxCoordinate) || f->bottom[w] <= f->top[w] ||
          f->right[w] <= f->left[w])
        return SettingsRead::Failed;
    }
  }
  if (v >= 5) {
    if (!in.Ranged(&f->colorCount, 0, kColors)) return SettingsRead::Failed;
    for (int i = 0; i < f->colorCount; ++i)
      if (!in.Color(&f->colors[i])) return SettingsRead::Failed;
  } else {
    f->colorCount = 0;
  }
  // The line before the start string: a document that ends here was cut; one with
  // another line has no start string.
  if (!in.Text(&text, &ended) || ended) return SettingsRead::Failed;
  // The whole line must match. *p_pos now stands behind it, where TakeSettings later begins
  // reading the start string.
  r->startString = text == kStartStringLine;
  if (r->startString && !StartStringWhole(refnum, *p_pos)) return SettingsRead::Failed;
  // A wrong last line is no failure: the settings are still taken without a start string, and the
  // alert appears only with Beta set.
  if (!r->startString && Beta) {
    char note[kMessageSize];
    std::snprintf(note, sizeof note, "Incorrect end in ‘%s’ settings file. May be bad version?"_mr, name);
    Alert1(note);
  }
  return SettingsRead::Read;
}

namespace {

void ApplyTimeSettings(const SettingsFields& f, int startup) {
  // The port is taken at start-up only, and a port other than 1 or 2 leaves Portbit as it is.
  if (startup) {
    Port = f.port;
    if (Port == 1) Portbit = 0;
    else if (Port == 2) Portbit = 32;
  }
  Quantization = f.quantization;
  Time_res = f.timeRes;
  SetUpTime = f.setUpTime;
  QuantizeOK = f.quantizeOK;
  Hooks.SetTimeAccuracy();
  Dirty[wTimeAccuracy] = 0;
  NotSaidKpress = 1;
  Nature_of_time = f.natureOfTime;
  Pclock = f.pclock;
  Qclock = f.qclock;
  // The hooks get no arguments, so Pclock and Qclock must be assigned before them. The changed
  // marks are cleared last, so that one set during these calls does not stay.
  Hooks.SetTempo();
  Hooks.SetTimeBase();
  Dirty[wTimeBase] = Dirty[wMetronom] = 0;
}

// The switches, and what switching an output off or on does outside start-up.
void ApplySwitches(const SettingsFields& f, int startup, int outMIDIbefore) {
  // Read before the loop overwrites them, since a file is closed only when its switch goes from on
  // to off. The old OutMIDI comes from the caller, taken before the time hooks ran.
  const int csoundBefore = OutCsound, midiFileBefore = WriteMIDIfile;
  for (int i = 0; i < NRunSwitches; ++i) *RunSwitch[i] = f.switches[i];
  NeverResetWeights = 0;
  // Comes before the comparisons because its rules can still change a switch: outside start-up,
  // OutMIDI read as 1 falls back to 0 when no driver runs, and ResetMIDI is then not called.
  SetButtons(1);
  if (startup) return;
  if (csoundBefore && !OutCsound) Hooks.CloseCsScore();
  if (midiFileBefore && !WriteMIDIfile) Hooks.CloseMIDIFile();
  if (!outMIDIbefore && OutMIDI && !InitOn) Hooks.ResetMIDI(0);
}

void ApplyWindows(const SettingsFields& f, int applysizes) {
  const bool place = applysizes && !FreezeWindows;
  for (int w = 0; w < f.fontCount && w < WMAX; ++w)
    if (place && f.fontSizes[w] != WindowTextSize[w]) SetFontSize(w, f.fontSizes[w]);
  MaintainMenus();
  NewEnvironment = FreezeWindows ? 0 : f.newEnvironment;
  // Without the document's flag no window lines were read, so f would hold only the present
  // places.
  if (!f.newEnvironment || !place) return;
  for (int w = 0; w < f.windowCount && w < WMAX; ++w) {
    if (Window[w] == nullptr) continue;
    // A null pointer stands in for a window the document marks as unchanged; the rectangle passed
    // with it is the collected one, not one from the document.
    AdjustWindow(f.changed[w] ? Window[w] : nullptr, w, f.top[w], f.left[w], f.bottom[w], f.right[w]);
  }
}

void ApplyFilters(const SettingsFields& f, int startup, int version) {
  // Runs before the assignments, so it can't undo the words taken from the document.
  Hooks.ResetMIDIFilter();
  if (version >= 5) {
    MIDIoutputFilter = f.midiOutputFilter;
    if (startup) MIDIoutputFilterstartup = MIDIoutputFilter;
    Hooks.GetOutputFilterWord();
    for (int i = 0; i < kSettingsNameChoices; ++i) NameChoice[i] = static_cast<int16_t>(f.nameChoice[i]);
  }
  // A stored word of 0 is not taken: the input filter then stays as ResetMIDIFilter left it.
  if (f.midiInputFilter != 0) {
    MIDIinputFilter = f.midiInputFilter;
    if (startup) MIDIinputFilterstartup = MIDIinputFilter;
    Hooks.GetInputFilterWord();
    if (!ScriptExecOn && ((MIDIinputFilter >> kNoteOnBit) & 1) == 0)
      Alert1("Reception of NoteOn's is disabled. Most MIDI data received by QM2 will be meaningless");
  }
  Hooks.SetFilterDialog();
}

}  // namespace

void ApplySettings(const SettingsFields& f, const SettingsReading& r, int startup, int applysizes) {
  const int outMIDIbefore = OutMIDI;
  ApplyTimeSettings(f, startup);
  // The reader stopped at the switch count in this case, so the later fields still hold the
  // collected values and there is nothing to apply.
  if (!r.switchesRead) return;
  ApplySwitches(f, startup, outMIDIbefore);
  SplitTimeObjects = f.splitTimeObjects;
  SplitVariables = f.splitVariables;
  UseTextColor = f.useTextColor;
  BufferSize = DeftBufferSize = f.deftBufferSize;
  UseGraphicsColor = f.useGraphicsColor;
  // A force value of 1 or -1 overrules the document, 1 for on and -1 for off; with any other value
  // the setting just read stands.
  if (ForceTextColor == 1 || ForceTextColor == -1) UseTextColor = ForceTextColor == 1 ? 1 : 0;
  if (ForceGraphicColor == 1 || ForceGraphicColor == -1) UseGraphicsColor = ForceGraphicColor == 1 ? 1 : 0;
  UseBufferLimit = f.useBufferLimit;
  Hooks.SetBufferSize();
  TimeMax = f.timeMax;
  Seed = f.seed;
  // Puts the new seed into the dialog field. WriteSettingsDocument reads that field back through
  // GetSeed, so without this call the next save would bring the former seed into force again.
  SetSeed();
  ResetRandom();
  Token = f.token;
  NoteConvention = f.noteConvention;
  StartFromOne = f.startFromOne;
  SmartCursor = f.smartCursor;
  GraphicScaleP = f.graphicScaleP;
  GraphicScaleQ = f.graphicScaleQ;
  SetGraphicSettings();
  UseBullet = f.useBullet;
  // Goes off together with its box before the document's value is taken, so a tick left by the
  // earlier settings does not remain when playTicks is 0.
  PlayTicks = 0;
  SwitchOff(nullptr, wTimeBase, kTickBox);
  ResetTickFlag = 1;
  PlayTicks = f.playTicks;
  if (PlayTicks && !startup) {
    SwitchOn(nullptr, wTimeBase, kTickBox);
    Hooks.ResetMIDI(0);
  }
  FileSaveMode = f.fileSaveMode;
  FileWriteMode = f.fileWriteMode;
  MIDIfileType = f.midiFileType;
  CsoundFileFormat = f.csoundFileFormat;
  ProgNrFrom = f.progNrFrom;
  MIDIfadeOut = static_cast<float>(f.midiFadeOut);
  C4key = f.c4key;
  A4freq = f.a4freq;
  StrikeAgainDefault = f.strikeAgainDefault;
  DeftVolume = f.deftVolume;
  VolumeController = f.volumeController;
  DeftVelocity = f.deftVelocity;
  DeftPanoramic = f.deftPanoramic;
  PanoramicController = f.panoramicController;
  SamplingRate = f.samplingRate;
  Hooks.SetFileSavePreferences();
  // This call and the two after it take no arguments, so they have to follow the assignments
  // above.
  SetDefaultPerformanceValues();
  SetTuning();
  SetDefaultStrikeMode();
  ApplyWindows(f, applysizes);
  ApplyFilters(f, startup, r.version);
  ShowObjectGraph = f.showObjectGraph;
  ShowPianoRoll = f.showPianoRoll;
  // The piano-roll colours of a document are not taken; an older one has none.
  if (r.version < 20) ResetPianoRollColors();
  // With a count of 0 neither NewColors nor the colours in force are touched; a document without
  // colours does not bring back the defaults.
  if (f.colorCount > 0) {
    NewColors = 1;
    for (int i = 0; i < f.colorCount && i < kColors; ++i) Color[i] = f.colors[i];
  }
}

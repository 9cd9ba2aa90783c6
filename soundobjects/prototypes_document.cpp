/*
 * Saves the terminals' prototypes as a text document of one value per line, and loads such a
 * document back into the store. WriteBlock fixes the order of the lines, and ReadProperties,
 * ReadScore and ReadCode take them in that order, the version deciding which lines are present and
 * which defaults replace the others. A load first reads the whole document into Lines, then
 * ReadDocumentLines walks it with one cursor shared by the direct reads and by BlockReader. The
 * Outcome it returns tells LoadObjectPrototypes whether to keep the result, reset the slot being
 * read or report a failure. A line added to the writer needs its counterpart at the same place in
 * the reader, under a version test, or the lines after it are misread.
 */
#include "soundobjects/prototypes_document.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dialog_items.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/own_document_saves.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/midi_capture.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int kFileCommentField = 31;   // of the front page: the comment on the document
// Places 0 to 5 and 18 give the pivot and the others a yes/no property. Place 6 only repeats what
// 8 and 9 say together, and the reader ignores it.
constexpr int kFlagsLength = 20;
// The number of score lines is not stored, so the end marker alone stops ReadScore. Both markers
// are present even around an empty score.
const char kBeginScore[] = "_beginCsoundScore_";
const char kEndScore[] = "_endCsoundScore_";
const char kEndFile[] = "_endSoundObjectFile_";

// The versions that brought the lines the reader takes.
enum : int {
  // The values grow with the age of the format, so a test such as version >= kV25 means that the
  // line is present from there on.
  kV22 = 2, kV24 = 4, kV25 = 5, kV262 = 10, kV263 = 11, kV27 = 12, kV281 = 18, kV293 = 22,
};

void HideMessages() {
  ClearMessage();
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
}

// ---------------------------------------------------------------------------
// Writing

class Writer {
 public:
  // The first failed write turns r_ into ABORT and the later calls then do nothing, so a whole
  // block can be written without a test after each line; result() is asked at the end.
  explicit Writer(int16_t refnum) : refnum_(refnum) {}
  void Text(const char* s) {
    if (r_ == OK) r_ = WriteToFile(1, 0, s, refnum_) == OK ? OK : ABORT;
  }
  void Plain(const char* s) {
    if (r_ == OK) r_ = WriteToFile(0, 0, s, refnum_) == OK ? OK : ABORT;
  }
  void Integer(long long v) {
    char s[32];
    std::snprintf(s, sizeof s, "%lld", v);
    Plain(s);
  }
  // Four decimals are kept: 0.33333 is written 0.3333, and a value nearer to zero than 0.00005
  // comes back as 0.
  void Real(double v) {
    char s[64];
    std::snprintf(s, sizeof s, "%.4f", v);
    Plain(s);
  }
  int result() const { return r_; }

 private:
  int16_t refnum_;
  int r_ = OK;
};

// Packs the pivot and the yes/no properties into 20 characters. Pivot 3 with expansion and
// compression both allowed, and nothing else set, gives 00100010110000000000.
std::string FlagsLine(int32_t j) {
  std::string f(kFlagsLength, '0');
  const int piv = (*p_PivType)[j];
  // Pivots 1 to 6 each have their own place and 7 uses place 18. Any other value sets none of them
  // and is read back as 0.
  if (piv >= 1 && piv <= 6) f[static_cast<std::size_t>(piv - 1)] = '1';
  auto set = [&f](int pos, int v) { f[static_cast<std::size_t>(pos)] = v != 0 ? '1' : '0'; };
  set(6, (*p_OkExpand)[j] && (*p_OkCompress)[j]);
  set(7, (*p_FixScale)[j]);
  set(8, (*p_OkExpand)[j]);
  set(9, (*p_OkCompress)[j]);
  set(10, (*p_OkRelocate)[j]);
  set(11, (*p_BreakTempo)[j]);
  set(12, (*p_ContBeg)[j]);
  set(13, (*p_ContEnd)[j]);
  set(14, (*p_CoverBeg)[j]);
  set(15, (*p_CoverEnd)[j]);
  set(16, (*p_TruncBeg)[j]);
  set(17, (*p_TruncEnd)[j]);
  set(18, piv == 7);
  set(19, (*p_AlphaCtrl)[j]);
  return f;
}

// Writes one prototype in the order that ReadProperties, ReadScore and ReadCode expect. It also
// changes the slot: its resolution becomes 1, to agree with the resolution line written below.
void WriteBlock(Writer& out, int32_t j) {
  (*p_Resolution)[j] = 1;
  out.Text(PrototypeName(j));
  out.Integer((*p_Type)[j]);
  // The reader multiplies the reference period by this line and stores the product in p_Tref. A
  // document with 10 here and 20 below gives 200, which is then saved as 1 and 200; writing 10
  // again would make it 2000 at the next load.
  out.Integer(1);
  out.Integer((*p_DefaultChannel)[j]);
  out.Integer((*p_Tref)[j]);
  out.Real((*p_Quan)[j]);
  out.Plain(FlagsLine(j).c_str());
  out.Integer((*p_RescaleMode)[j]);
  out.Real((*p_AlphaMin)[j]);
  out.Real((*p_AlphaMax)[j]);
  out.Integer((*p_DelayMode)[j]);
  out.Integer((*p_MaxDelay)[j]);
  out.Integer((*p_ForwardMode)[j]);
  out.Integer((*p_MaxForward)[j]);
  // Two constant lines that hold their places in the format: the reader stores the first in
  // p_BreakTempoMode and drops the second. The slot's own p_BreakTempoMode is not written.
  out.Integer(1);
  out.Integer(1);
  out.Integer((*p_ContBegMode)[j]);
  out.Integer((*p_MaxBegGap)[j]);
  out.Integer((*p_ContEndMode)[j]);
  out.Integer((*p_MaxEndGap)[j]);
  out.Integer((*p_CoverBegMode)[j]);
  out.Integer((*p_MaxCoverBeg)[j]);
  out.Integer((*p_CoverEndMode)[j]);
  out.Integer((*p_MaxCoverEnd)[j]);
  out.Integer((*p_TruncBegMode)[j]);
  out.Integer((*p_MaxTruncBeg)[j]);
  out.Integer((*p_TruncEndMode)[j]);
  out.Integer((*p_MaxTruncEnd)[j]);
  out.Integer((*p_PivMode)[j]);
  out.Real((*p_PivPos)[j]);
  out.Integer(StoredAlphaCtrlNr((*p_AlphaCtrlNr)[j]));
  out.Integer((*p_AlphaCtrlChan)[j]);
  // Velocity stays last because its line came later than the other five, and the reader takes it
  // only from kV281 on.
  for (const Hdl<int8_t>& flag : {p_OkTransp, p_OkArticul, p_OkVolume, p_OkPan, p_OkMap, p_OkVelocity})
    out.Integer((*flag)[j]);
  out.Integer((*p_PreRoll)[j]);
  out.Integer((*p_PostRoll)[j]);
  out.Integer((*p_PreRollMode)[j]);
  out.Integer((*p_PostRollMode)[j]);
  out.Integer((*p_PeriodMode)[j]);
  out.Real((*p_BeforePeriod)[j]);
  out.Integer((*p_ForceIntegerPeriod)[j]);
  out.Integer((*p_DiscardNoteOffs)[j]);
  out.Integer((*p_StrikeAgain)[j]);
  out.Integer((*p_CsoundAssignedInstr)[j]);
  out.Integer((*p_CsoundInstr)[j]);
  out.Integer((*p_Tpict)[j]);
  const plat::RGBColor color = (*p_ObjectColor)[j];
  out.Integer(color.red);
  out.Integer(color.green);
  out.Integer(color.blue);
  out.Plain(kBeginScore);
  const CStringHandle score = (*pp_CsoundScoreText)[j];
  if (score != nullptr && *score != nullptr) out.Text(*score);
  out.Plain(kEndScore);
  const int32_t n = UsableMIDIsize(j);
  // This count announces n lines of dated bytes followed by n lines of sequence numbers. The
  // reader refuses the document when fewer lines than that remain.
  out.Integer(n);
  const Hdl<MIDIcode> code = (*pp_MIDIcode)[j];
  // Dates from the start in 64 bits: a long code's date times 256 leaves 32 bits.
  int64_t date = 0;
  for (int32_t k = 0; k < n; ++k) {
    // The store keeps delays and the document keeps dates from the start: delays 0, 500 and 250
    // are written as dates 0, 500 and 750.
    date += (*code)[k].time;
    // Date and byte share one number: byte 144 at 500 ms gives 500 * 256 + 144 = 128144. The mask
    // keeps the byte within its 256 values so that it cannot alter the date.
    out.Integer(date * 256 + ((*code)[k].byte & 0xFF));
  }
  for (int32_t k = 0; k < n; ++k) out.Integer((*code)[k].sequence);
  const CStringHandle comment = (*pp_Comment)[j];
  // A slot without a comment still gets a line here, because the reader takes one in each block.
  // Without it the name of the next prototype would be read as this one's comment.
  if (comment != nullptr && *comment != nullptr && (*comment)[0] != '\0' && !IsCommentPlaceholder(*comment)) {
    out.Text(std::string(*comment).substr(0, kCommentLength).c_str());
  } else {
    out.Plain(kNoPrototypeComment);
  }
}

ReturnCode WriteDocument(int16_t refnum, const plat::FSSpec& spec) {
  if (WriteHeader(wPrototypes, refnum, spec) != OK) return ABORT;
  Writer out(refnum);
  out.Integer(PrototypeTickKey);
  out.Integer(PrototypeTickChannel);
  out.Integer(PrototypeTickVelocity);
  out.Plain(FileName[wCsoundInstruments]);
  // Jvok counts the two built-in slots and also the terminals skipped below, so it is not the
  // number of blocks that follow. The reader checks its range and makes no other use of it.
  out.Integer(Jvok);
  for (int32_t j = kBuiltInSlots; j < Jvok && out.result() == OK; ++j) {
    // The store can hold fewer slots than Jvok, and once one j lies beyond it the following ones
    // do too.
    if (!IsTerminalPrototype(j)) break;
    const bool hasScore = (*pp_CsoundScoreText)[j] != nullptr;
    // A terminal with neither MIDI code nor score text is left out with its properties and
    // comment. If the alphabet has it at the next load, its slot keeps the reset values.
    if ((*p_MIDIsize)[j] == 0 && !hasScore) continue;
    CheckConsistency(j, 1);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "%s", PrototypeName(j));
    ShowMessage(0, wMessage, line);
    WriteBlock(out, j);
  }
  out.Plain("DATA:");
  std::string comment = FieldText(nullptr, wPrototypes, kFileCommentField);
  if (comment.size() > static_cast<std::size_t>(kCommentLength)) comment.resize(kCommentLength);
  // A placeholder is written as an empty line, which the reader turns back into kNoFileComment.
  out.Text(IsCommentPlaceholder(comment.c_str()) ? "" : comment.c_str());
  out.Plain(kEndFile);
  // Tested before WriteEnd, so that nothing more is added to the document after a failed write.
  if (out.result() != OK) return ABORT;
  return WriteEnd(wPrototypes, refnum) == 1 ? OK : ABORT;
}

// ---------------------------------------------------------------------------
// Reading

// The document's lines, read whole before anything is made from them, so that no
// count it gives can reach past what it holds.
class Lines {
 public:
  std::vector<std::string> v;
  // Index of the next line to hand out. Reads through BlockReader and direct calls of Next both
  // advance it, so they can be mixed freely.
  std::size_t at = 0;
  bool Next(std::string* s) {
    if (at >= v.size()) return false;
    *s = v[at++];
    return true;
  }
  // ReadCode compares the announced number of records with this before reserving memory.
  std::size_t left() const { return at < v.size() ? v.size() - at : 0; }
};

// NO after a read error; OK with every line.
ReturnCode ReadLines(int16_t refnum, Lines* lines) {
  int32_t pos = 0;
  return ReadLinesToEnd(/*html=*/1, /*comments=*/0, refnum, /*skipspaces=*/0, LineForm::Complete, &lines->v, &pos) == OK
             ? OK
             : NO;
}

// Only spaces and tabs are removed. A return stays, which is why ReadScore looks for returns
// separately when it tests for an empty score.
std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The whole line must be one number: "12 ms", an empty line or a value too large for 64 bits is
// refused. The plus sign is skipped by hand because from_chars does not accept it.
bool ParseInteger(const std::string& line, long long* v) {
  const std::string s = Trimmed(line);
  const char* b = s.c_str();
  if (*b == '+') ++b;
  const char* e = s.c_str() + s.size();
  const auto [p, ec] = std::from_chars(b, e, *v);
  return ec == std::errc() && p == e && p != b;
}

// Takes a decimal comma as well as a point, so "0,5" reads as 0.5. The fixed format refuses
// exponents such as "1e3", and the last test refuses the infinities and NaN that from_chars would
// accept.
bool ParseReal(const std::string& line, double* v) {
  std::string s = Trimmed(line);
  for (char& c : s)
    if (c == ',') c = '.';
  const char* b = s.c_str();
  if (*b == '+') ++b;
  const char* e = s.c_str() + s.size();
  const auto [p, ec] = std::from_chars(b, e, *v, std::chars_format::fixed);
  return ec == std::errc() && p == e && p != b && std::isfinite(*v);
}

// Once a line is missing, unreadable or out of range, ok stays false and later reads return a
// default without moving the cursor. A caller can therefore read a group of lines and test ok
// once, but must do so before relying on the values.
class BlockReader {
 public:
  BlockReader(Lines& lines) : lines_(lines) {}
  bool ok = true;
  // A value outside lo..hi is a failure and is not clamped. The value returned then is 0 when the
  // range has numbers on both sides of it, else lo: a bad channel in 1..16 gives 1.
  long long Integer(long long lo, long long hi) {
    std::string s;
    long long v = 0;
    if (!ok || !lines_.Next(&s) || !ParseInteger(s, &v) || v < lo || v > hi) {
      ok = false;
      return lo < 0 && hi > 0 ? 0 : lo;
    }
    return v;
  }
  double Real() {
    std::string s;
    double v = 0.;
    if (!ok || !lines_.Next(&s) || !ParseReal(s, &v)) {
      ok = false;
      return 0.;
    }
    return v;
  }
  // The line comes back untrimmed. An empty string can be a real empty line or a failure, and only
  // ok tells them apart.
  std::string Line() {
    std::string s;
    if (!ok || !lines_.Next(&s)) ok = false;
    return s;
  }

 private:
  Lines& lines_;
};

constexpr long long kInt32Max = 2147483647LL, kInt32Min = -2147483648LL;

// Accepts a byte written signed or unsigned: 255 and -1 are stored as the same value.
int8_t Byte(BlockReader& in) { return static_cast<int8_t>(in.Integer(-128, 255)); }
int32_t Long(BlockReader& in) { return static_cast<int32_t>(in.Integer(kInt32Min, kInt32Max)); }
int8_t Mode(BlockReader& in) { return static_cast<int8_t>(in.Integer(-2, 0)); }

// The lines of one prototype's properties into slot j (store false: read and dropped).
void ReadProperties(BlockReader& in, int version, int32_t j, bool store) {
  // Into a scratch slot when dropped: the same reading, nothing kept.
  auto put = [store](auto& array, int32_t slot, auto value) {
    // The value is an argument, so its line has already been read when store is tested. This keeps
    // the cursor in step for a dropped prototype, while the array is left untouched.
    if (store) (*array)[slot] = static_cast<std::remove_reference_t<decltype((*array)[slot])>>(value);
  };
  int8_t type = 1;
  int32_t resolution = 1;
  // Older documents have neither of these lines; the defaults above make the object a MIDI
  // sequence and leave its reference period unscaled.
  if (version >= kV24) {
    type = Byte(in);
    resolution = static_cast<int32_t>(in.Integer(1, kInt32Max));
  }
  put(p_Type, j, type);
  put(p_Resolution, j, resolution);
  put(p_DefaultChannel, j, in.Integer(-1, 16));
  const long long tref = in.Integer(0, kInt32Max);
  // The product is formed in 64 bits, where two 32-bit values cannot overflow, and is capped at
  // the largest 32-bit value before it is stored.
  put(p_Tref, j, tref * resolution > kInt32Max ? kInt32Max : tref * resolution);
  const double quan = in.Real();
  put(p_Quan, j, quan < 0. ? 0. : quan);
  std::string flags = in.Line();
  // A shorter line is filled up with zeros, so the flags it lacks read as off and place 19 can be
  // indexed.
  flags.resize(kFlagsLength, '0');
  auto flag = [&flags](int k) { return flags[static_cast<std::size_t>(k)] == '1' ? 1 : 0; };
  // Adds up the pivot numbers of the places that are set, which gives the pivot as long as only
  // one is set, as FlagsLine writes it: place 2 alone gives 3, place 18 alone gives 7.
  int piv = 7 * flag(18);
  for (int k = 0; k < 6; ++k) piv += (k + 1) * flag(k);
  put(p_PivType, j, piv);
  put(p_FixScale, j, flag(7));
  put(p_OkExpand, j, flag(8));
  put(p_OkCompress, j, flag(9));
  put(p_OkRelocate, j, flag(10));
  put(p_BreakTempo, j, flag(11));
  put(p_ContBeg, j, flag(12));
  put(p_ContEnd, j, flag(13));
  put(p_CoverBeg, j, flag(14));
  put(p_CoverEnd, j, flag(15));
  put(p_TruncBeg, j, flag(16));
  put(p_TruncEnd, j, flag(17));
  put(p_AlphaCtrl, j, flag(19));
  if (version >= kV24) {
    put(p_RescaleMode, j, Byte(in));
    put(p_AlphaMin, j, in.Real());
    put(p_AlphaMax, j, in.Real());
    put(p_DelayMode, j, Mode(in));
    put(p_MaxDelay, j, Long(in));
    // Documents of exactly kV24 have no line for this mode, so reading one would shift all that
    // follows.
    if (version > kV24) put(p_ForwardMode, j, Mode(in));
    else put(p_ForwardMode, j, kModeMs);
    put(p_MaxForward, j, Long(in));
    put(p_BreakTempoMode, j, Byte(in));
    // The second of the two constant lines, read only to move past it.
    in.Integer(kInt32Min, kInt32Max);
    put(p_ContBegMode, j, Mode(in));
    put(p_MaxBegGap, j, Long(in));
    put(p_ContEndMode, j, Mode(in));
    put(p_MaxEndGap, j, Long(in));
    put(p_CoverBegMode, j, Mode(in));
    put(p_MaxCoverBeg, j, Long(in));
    put(p_CoverEndMode, j, Mode(in));
    put(p_MaxCoverEnd, j, Long(in));
    put(p_TruncBegMode, j, Mode(in));
    put(p_MaxTruncBeg, j, Long(in));
    put(p_TruncEndMode, j, Mode(in));
    put(p_MaxTruncEnd, j, Long(in));
    put(p_PivMode, j, Mode(in));
  } else {
    put(p_RescaleMode, j, 0);
    put(p_AlphaMin, j, 0.);
    put(p_AlphaMax, j, 100.);
    for (const Hdl<int8_t>& m : {p_DelayMode, p_ForwardMode, p_BreakTempoMode, p_ContBegMode, p_ContEndMode, p_PivMode})
      put(m, j, kModeMs);
    for (const Hdl<int8_t>& m : {p_CoverBegMode, p_CoverEndMode, p_TruncBegMode, p_TruncEndMode}) put(m, j, kModePercent);
    for (const Hdl<int32_t>& m : {p_MaxDelay, p_MaxForward, p_MaxBegGap, p_MaxEndGap}) put(m, j, Infpos);
    // With the percent modes set above, 100 lets the covering reach the object's whole duration,
    // and the zeros below allow no truncation.
    put(p_MaxCoverBeg, j, 100);
    put(p_MaxCoverEnd, j, 100);
    put(p_MaxTruncBeg, j, 0);
    put(p_MaxTruncEnd, j, 0);
  }
  put(p_PivPos, j, in.Real());
  // Only the chosen branch is evaluated, so no line is taken from a document older than kV22.
  put(p_AlphaCtrlNr, j, version >= kV22 ? AlphaCtrlNrFromStored(in.Integer(-1, 255)) : -1);
  if (version >= kV25) {
    put(p_AlphaCtrlChan, j, in.Integer(-1, 16));
    for (const Hdl<int8_t>& f : {p_OkTransp, p_OkArticul, p_OkVolume, p_OkPan, p_OkMap}) put(f, j, in.Integer(0, 1));
    if (version >= kV281) {
      put(p_OkVelocity, j, in.Integer(0, 1));
    } else {
      put(p_OkVelocity, j, 1);
      // The mapping line was consumed by the loop above, but for these versions its value is
      // replaced by 1.
      put(p_OkMap, j, 1);
    }
  } else {
    put(p_AlphaCtrlChan, j, -1);
    for (const Hdl<int8_t>& f : {p_OkTransp, p_OkArticul, p_OkVolume, p_OkPan, p_OkMap, p_OkVelocity}) put(f, j, 1);
  }
  if (version >= kV262) {
    // Read as a real and brought within the 32-bit range before the conversion, which would be
    // undefined for a larger value. The fraction is cut towards zero: 12.7 gives 12 and -12.7
    // gives -12.
    put(p_PreRoll, j, std::trunc(std::fmax(std::fmin(in.Real(), kInt32Max), kInt32Min)));
    put(p_PostRoll, j, std::trunc(std::fmax(std::fmin(in.Real(), kInt32Max), kInt32Min)));
    put(p_PreRollMode, j, Mode(in));
    put(p_PostRollMode, j, Mode(in));
    put(p_PeriodMode, j, Mode(in));
    put(p_BeforePeriod, j, in.Real());
    put(p_ForceIntegerPeriod, j, in.Integer(0, 1));
    put(p_DiscardNoteOffs, j, in.Integer(0, 1));
    put(p_StrikeAgain, j, in.Integer(-1, 1));
    put(p_CsoundAssignedInstr, j, Long(in));
    put(p_CsoundInstr, j, version >= kV263 ? Long(in) : 0);
    put(p_Tpict, j, Long(in));
  } else {
    for (const Hdl<int32_t>& m : {p_PreRoll, p_PostRoll, p_Tpict, p_CsoundInstr}) put(m, j, 0);
    put(p_PreRollMode, j, 0);
    put(p_PostRollMode, j, 0);
    put(p_PeriodMode, j, kNoPeriod);
    put(p_BeforePeriod, j, 0.f);
    put(p_ForceIntegerPeriod, j, 0);
    put(p_DiscardNoteOffs, j, 0);
    put(p_CsoundAssignedInstr, j, -1);
    put(p_StrikeAgain, j, -1);
  }
  plat::RGBColor color{65535, 65535, 65535};
  if (version >= kV293) {
    color.red = static_cast<uint16_t>(in.Integer(0, 65535));
    color.green = static_cast<uint16_t>(in.Integer(0, 65535));
    color.blue = static_cast<uint16_t>(in.Integer(0, 65535));
  }
  if (store) (*p_ObjectColor)[j] = color;
  // For this version the lines were read only to keep the cursor in step; these five limits are
  // replaced by fixed values.
  if (version == kV24 && store) {
    (*p_AlphaMax)[j] = 10.;
    for (const Hdl<int32_t>& m : {p_MaxDelay, p_MaxForward, p_MaxBegGap, p_MaxEndGap}) (*m)[j] = 0;
  }
}

// Read means go on with the next part and Ended is the normal end of the document. Failed is a
// malformed document and Memory a shortage; ScoreFailed leaves its code in LoadState, and Refused
// means that an old document found no alphabet to match.
enum class Outcome { Read, Ended, Failed, Memory, ScoreFailed, Refused };

// What LoadObjectPrototypes needs to know after the reading stops, however it stops. newTerminals
// makes the message about new symbols appear once per load.
struct LoadState {
  int version = 0;
  int32_t j = -1;          // the prototype being read, when it is stored
  bool newTerminals = false;
  int scoreResult = OK;
};

// The score lines of a block: stored as j's text and compiled.
Outcome ReadScore(Lines& lines, BlockReader& in, int32_t j, bool store, LoadState* st) {
  if (Trimmed(in.Line()) != kBeginScore || !in.ok) return Outcome::Failed;
  std::string text;
  for (;;) {
    std::string s;
    // Running out of lines before the end marker is a failure, since the rest of the document
    // would have been taken as score text.
    if (!lines.Next(&s)) return Outcome::Failed;
    if (Trimmed(s) == kEndScore) break;
    // A score written as one line of HTML comes back with its own returns.
    text += s;
    if (s.empty() || s.back() != '\r') text += '\r';
  }
  // Dropped only here, after the end marker, so that the cursor stands on the MIDI record count in
  // either case.
  if (!store) return Outcome::Read;
  CStringHandle& h = (*pp_CsoundScoreText)[j];
  // A score made of nothing but returns counts as none. The handle must become null because
  // WriteDocument tests it to decide whether a terminal without MIDI code is worth a block.
  if (Trimmed(text).find_first_not_of("\r") == std::string::npos) {
    MyDisposeHandle(&h);
    return Outcome::Read;
  }
  if (MystrcpyStringToHandle(&h, text.c_str()) != OK) return Outcome::Memory;
  (*p_CompiledCsoundScore)[j] = 0;
  // The text has just changed, so the slot and the store as a whole are marked uncompiled before
  // the compilation is tried.
  CompiledCsObjects = 0;
  int lengthening = 0;
  const int r = CompileObjectScore(j, &lengthening);
  if (r != OK) {
    // Kept because LoadObjectPrototypes returns this very code to its caller.
    st->scoreResult = r;
    return Outcome::ScoreFailed;
  }
  return Outcome::Read;
}

Outcome ReadCode(Lines& lines, BlockReader& in, int32_t j, bool store, int version) {
  const long long n = in.Integer(0, kInt32Max);
  if (!in.ok) return Outcome::Failed;
  // From kV27 on a record takes a line for its dated byte and another for its sequence number, so
  // 3 records need 6 lines.
  const std::size_t per = version >= kV27 ? 2 : 1;
  // Bounded by the lines the document holds, before anything is made for them.
  if (static_cast<unsigned long long>(n) * per > lines.left()) return Outcome::Failed;
  std::vector<MIDIcode> records;
  records.reserve(static_cast<std::size_t>(n));
  for (long long k = 0; k < n; ++k) {
    // The upper bound is the largest 32-bit date packed with byte 255, so the quotient below
    // always fits its field. 128144 splits into date 500 and byte 144.
    const long long v = in.Integer(0, kInt32Max * 256LL + 255);
    if (!in.ok) return Outcome::Failed;
    records.push_back(MIDIcode{static_cast<int32_t>(v / 256), static_cast<int32_t>(v % 256), 0});
  }
  if (version >= kV27)
    for (long long k = 0; k < n; ++k) records[static_cast<std::size_t>(k)].sequence = Long(in);
  if (!in.ok) return Outcome::Failed;
  // Dates from the start never go back.
  for (std::size_t k = 1; k < records.size(); ++k)
    if (records[k].time < records[k - 1].time) return Outcome::Failed;
  // A dropped prototype goes through the same reading and checks first, which leaves the cursor on
  // the line after its code.
  if (!store) return Outcome::Read;
  MyDisposeHandle(&(*pp_MIDIcode)[j]);
  (*p_MIDIsize)[j] = 0;
  (*p_PasteDone)[j] = 0;
  (*p_Ifrom)[j] = 0;
  // The score was read and compiled just before, so a slot that has score lines keeps its duration
  // while its MIDI code is replaced.
  if ((*p_CsoundSize)[j] == 0) (*p_Dur)[j] = 0;
  if (n > 0) {
    // The records still carry dates from the start here. A result of 0 is treated as bad data and
    // any other result than OK as a shortage of memory.
    const int r = MIDItoPrototype(0, 1, j, records.data(), static_cast<int32_t>(n));
    if (r == 0) return Outcome::Failed;
    if (r != OK) return Outcome::Memory;
  }
  if (CheckConsistency(j, 1) != 1) return Outcome::Failed;
  return Outcome::Read;
}

// A new terminal of a version-5 document: created, given its slot, appended to the alphabet.
int32_t NewTerminal(const std::string& name, LoadState* st) {
  // A name no alphabet could hold is no prototype's.
  if (name.empty() || name.size() > static_cast<std::size_t>(kMaxTerminalName) || !OkVokChar(name[0])) return -1;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!OkVokChar2(name[i])) return -1;
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, name.c_str()) != OK) return ABORT;
  // Tells a known terminal from a new one: with Jvok at 5, a result of 3 is an existing name whose
  // slot is reused, while 5 is a terminal just added.
  const int32_t before = Jvok;
  const int32_t jj = CreateVok(0, 1, h, 0, 0, 0);
  MyDisposeHandle(&h);
  if (jj < 0 || jj >= kSimpleNoteBase) return -1;   // a note name or a refusal
  if (jj < before) return jj;
  if (jj >= Jvok) {
    if (Beta) Alert1("Err. LoadObjectPrototypes(). jj >= Jvok");
    return -1;
  }
  // The slot must exist before it can be reset. The first argument is 0 because 1 would also reset
  // the prototypes already read from this document.
  if (ResizeObjectSpace(0, Jvok + Jpatt, 0) != OK || ResetPrototype(jj) != OK) return ABORT;
  if (!st->newTerminals) {
    st->newTerminals = true;
    ShowMessage(1, wMessage, "New terminal symbols have been appended to alphabet.");
    PrintBehind(wAlphabet, "\r");
  }
  const std::string shown = name + " ";
  PrintBehind(wAlphabet, shown.c_str());
  // The name is already a terminal, so the text just added to the alphabet window does not call
  // for a new compilation.
  CompiledAl = 1;
  return jj;
}

// The Csound instruments document the prototypes go with, when it is another.
void TakeInstrumentsDocument(const std::string& name) {
  if (name.empty() || name == FileName[wCsoundInstruments]) return;
  // The document names a file beside it, never a path elsewhere.
  if (!plat::IsLeafName(name.c_str()) || name.size() >= sizeof(FileNameBuffer)) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't open ‘%s’ (the Csound instruments named in ‘%s’): it is not a plain file name"_mr,
                  name.substr(0, 63).c_str(), NameInMessage(FileName[wPrototypes]).c_str());
    Println(wTrace, line);
    TellFailure(line);
    return;
  }
  // Giving up here, like a failure to open below, leaves the present instruments in place. Nothing
  // is returned, so the loading of the prototypes goes on.
  if (SaveCheck(wCsoundInstruments) == ABORT) return;
  FileNameBuffer fn;
  std::snprintf(fn, sizeof fn, "%s", name.c_str());
  plat::FSSpec spec;
  int16_t refnum = -1;
  // The folder searched first is that of the prototypes document, which LoadObjectPrototypes has
  // assigned to both windows. CheckFileName is the second resort.
  bool opened = MakeNamedFileSpec(TheVRefNum[wCsoundInstruments], WindowParID[wCsoundInstruments], fn, &spec) == 0 &&
                MyOpen(&spec, plat::fsRdPerm, &refnum) == 0;
  if (!opened) opened = CheckFileName(wCsoundInstruments, fn, &spec, &refnum, gFileType[wCsoundInstruments], 0) == 1;
  if (!opened) return;
  std::snprintf(FileName[wCsoundInstruments], sizeof FileName[wCsoundInstruments], "%s", fn);
  TheVRefNum[wCsoundInstruments] = spec.vRefNum;
  WindowParID[wCsoundInstruments] = spec.parID;
  if (LoadCsoundInstruments(refnum, 0) == 1) {
    SetName(wCsoundInstruments, 1, 1);
    // Changing the first line of the alphabet is not an edit by the user, so the window's former
    // state is put back afterwards.
    const int dirty = Dirty[wAlphabet];
    PutFirstLine(wAlphabet, FileName[wCsoundInstruments], "-cs.");
    Dirty[wAlphabet] = dirty;
  }
}

// Takes the header, the settings that precede the prototypes, then one block per turn of the loop
// until an end sign. Running out of lines where a name is expected is a failure.
Outcome ReadDocumentLines(Lines& lines, int needalphabet, LoadState* st) {
  std::string first;
  if (!lines.Next(&first)) return Outcome::Failed;
  if (!CheckVersion(&st->version, first.c_str(), FileName[wPrototypes])) {
    // A version other than 0 here means that a header was recognised but not accepted.
    if (st->version != 0) return Outcome::Failed;
    lines.at = 0;   // no header: the document starts at once
  } else if (st->version > 2) {
    std::string date;
    if (!lines.Next(&date)) return Outcome::Failed;
    if (p_FileInfo != nullptr) GetDateSaved(date.c_str(), &(*p_FileInfo)[wPrototypes]);
  }
  const int version = st->version;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Loading %s…"_mr, NameInMessage(FileName[wPrototypes]).c_str());
  ShowMessage(1, wMessage, line);
  BlockReader in(lines);
  if (version < kV25) {
    // These documents can only fill terminals that already exist, as their names are looked up and
    // never created. Jvok below 3 means that the alphabet holds just the built-in slots.
    if (needalphabet && (Jvok < 3 || p_Vok == nullptr)) {
      Alert1("This is an old type of object prototype file. To load it you must first load or create the corresponding "
             "alphabet");
      FileName[wPrototypes][0] = '\0';
      return Outcome::Refused;
    }
    if (ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return Outcome::Memory;
  } else {
    // The three values go through locals and are assigned together, so a bad line leaves the
    // metronome click as it was.
    const int key = static_cast<int>(in.Integer(0, 127));
    const int channel = static_cast<int>(in.Integer(1, 16));
    const int velocity = static_cast<int>(in.Integer(1, 127));
    if (!in.ok) return Outcome::Failed;
    PrototypeTickKey = key;
    PrototypeTickChannel = channel;
    PrototypeTickVelocity = velocity;
    if (version > kV263) TakeInstrumentsDocument(Trimmed(in.Line()));
    // The count of terminals only sizes the store; every name is read on its own line.
    in.Integer(0, kMaxTerminals);
    if (!in.ok) return Outcome::Failed;
    if (CheckTerminalSpace() != OK || ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return Outcome::Memory;
  }
  for (;;) {
    // Cleared for each block: a failure between two blocks must not make the caller reset the
    // prototype that was just completed.
    st->j = -1;
    std::string name;
    if (!lines.Next(&name)) return Outcome::Failed;
    const std::string t = Trimmed(name);
    if (t.empty()) return Outcome::Ended;
    if (t == "DATA:") {
      std::string comment = kNoFileComment;
      std::string next;
      if (version >= kV262 && lines.Next(&next) && !Trimmed(next).empty()) comment = next;
      if (comment.size() > static_cast<std::size_t>(kCommentLength)) comment.resize(kCommentLength);
      SetField(nullptr, wPrototypes, kFileCommentField, comment.c_str());
      return Outcome::Ended;
    }
    if (t == kEndFile) return Outcome::Ended;
    if (version >= kV24 && t == "TABLES:") {
      // One number is checked and dropped, and whatever follows it is not read.
      in.Integer(kInt32Min, kInt32Max);
      return in.ok ? Outcome::Ended : Outcome::Failed;
    }
    int32_t j = -1;
    if (version >= kV25) {
      j = NewTerminal(t, st);
      // Tested before the sign, so that a shortage of memory is not reported as a corrupted
      // document.
      if (j == ABORT) return Outcome::Memory;
      if (j < 0) return Outcome::Failed;
    } else {
      for (int32_t k = 0; k < Jvok && p_Vok != nullptr && k < HandleCount(p_Vok); ++k)
        if ((*p_Vok)[k] != nullptr && t == *(*p_Vok)[k]) j = k;
    }
    // A name without a terminal's slot, or one of a built-in object, has its block read through
    // and dropped; the cursor still reaches the next name.
    const bool store = j >= kBuiltInSlots && IsTerminalPrototype(j);
    if (store) st->j = j;
    ReadProperties(in, version, store ? j : 0, store);
    if (!in.ok) return Outcome::Failed;
    if (store) {
      // The old score goes before the new lines are read, because documents older than kV262 bring
      // none and ReadCode looks at p_CsoundSize. Without a text there is nothing to compile, hence
      // the 1.
      MyDisposeHandle(&(*pp_CsoundScoreText)[j]);
      (*p_CompiledCsoundScore)[j] = 1;
      if (ReleaseCsoundScore(j) != OK) return Outcome::Memory;
    }
    if (version >= kV262) {
      const Outcome o = ReadScore(lines, in, j, store, st);
      if (o != Outcome::Read) return o;
    }
    const Outcome o = ReadCode(lines, in, j, store, version);
    if (o != Outcome::Read) return o;
    if (version >= kV262) {
      std::string comment = in.Line();
      if (!in.ok) return Outcome::Failed;
      if (store) {
        CStringHandle& h = (*pp_Comment)[j];
        if (comment.size() > static_cast<std::size_t>(kCommentLength)) comment.resize(kCommentLength);
        if (comment.empty() || IsCommentPlaceholder(comment.c_str())) {
          MyDisposeHandle(&h);
        } else if (MystrcpyStringToHandle(&h, comment.c_str()) != OK) {
          return Outcome::Memory;
        }
      }
    }
  }
}

}  // namespace

ReturnCode SaveObjectPrototypes() {
  // WriteDocument runs first, as an argument of CompleteOwnDocumentSave, which receives its result
  // and so learns whether the writing succeeded. SaveOn stays raised during both.
  OwnDocumentSave save;
  const int opened = OpenOwnDocumentSave(wPrototypes, gFileType[wPrototypes], /*ask=*/false, &save);
  if (opened != OK) {
    if (opened == ABORT) Created[wPrototypes] = 0;
    return 0;
  }
  ++SaveOn;
  LastOSError = 0;
  const int r = CompleteOwnDocumentSave(wPrototypes, WriteDocument(save.refnum, save.spec), &save);
  --SaveOn;
  HideMessages();
  return r == OK ? 1 : 0;
}

// With keepname the present name is tried, and the user is asked for a file when it cannot be
// opened. Without it the name comes from GetMiName, and a failure to open returns 0 with no
// dialog. needalphabet matters only for documents older than kV25.
ReturnCode LoadObjectPrototypes(int needalphabet, int keepname) {
  if (SaveCheck(wPrototypes) == ABORT) return 0;
  CompiledCsObjects = 0;
  if (!keepname) FileName[wPrototypes][0] = '\0';
  SetName(wPrototypes, 1, 0);
  if (!keepname) GetMiName();
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wPrototypes]);
  plat::FSSpec spec;
  int16_t refnum = -1;
  bool opened = name[0] != '\0' && MakeNamedFileSpec(TheVRefNum[wPrototypes], WindowParID[wPrototypes], name, &spec) == 0 &&
                MyOpen(&spec, plat::fsRdPerm, &refnum) == 0;
  if (!opened) {
    if (!keepname) return 0;
    if (name[0] == '\0') {
      ShowMessage(1, wMessage, "Find ‘-mi’ sound-object prototype file…"_mr);
    } else {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Find ‘%s’ or other sound-object prototype file"_mr, NameInMessage(name).c_str());
      ShowMessage(1, wMessage, line);
    }
    for (;;) {
      FileNameBuffer chosen = "";
      if (OldFile(wPrototypes, Option ? 0 : gFileType[wPrototypes], chosen, &spec) != 1) {
        HideMessages();
        TellFailure("No sound-object prototype file was opened");
        return ABORT;
      }
      // A file with another name needs the user's consent: NO goes back to the dialog, and ABORT
      // gives up with the document's name unchanged.
      if (name[0] != '\0' && std::strcmp(chosen, name) != 0) {
        const int a = Answer("Changing sound-object file name", 'Y');
        if (a == ABORT) {
          HideMessages();
          return ABORT;
        }
        if (a == NO) continue;
      }
      std::snprintf(name, sizeof name, "%s", chosen);
      break;
    }
    if (MyOpen(&spec, plat::fsRdPerm, &refnum) != 0) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Can't open ‘%s’"_mr, NameInMessage(name).c_str());
      TellFailure(line);
      HideMessages();
      return ABORT;
    }
    std::snprintf(FileName[wPrototypes], sizeof FileName[wPrototypes], "%s", name);
  }
  // Both windows take the folder of the opened file, before the reading starts, as
  // TakeInstrumentsDocument depends on it.
  for (int w : {wPrototypes, wCsoundInstruments}) {
    TheVRefNum[w] = spec.vRefNum;
    WindowParID[w] = spec.parID;
  }
  HideMessages();
  ++LoadOn;
  Lines lines;
  LoadState st;
  // Starts as Failed so that an error while reading the lines takes the same path as a malformed
  // document.
  Outcome outcome = Outcome::Failed;
  const int readLines = ReadLines(refnum, &lines);
  if (readLines == OK) outcome = ReadDocumentLines(lines, needalphabet, &st);
  int result = 1;
  if (outcome == Outcome::ScoreFailed) {
    result = st.scoreResult;
  } else if (outcome == Outcome::Refused) {
    result = ABORT;
  } else if (outcome == Outcome::Failed || outcome == Outcome::Memory) {
    // Only the prototype that was being read is reset; those completed before it stay in the
    // store.
    if (st.j >= kBuiltInSlots) ResetPrototype(st.j);
    // CheckEmergency is asked only about a malformed document, and when it returns 0 the load ends
    // as ABORT without the messages below.
    if (outcome == Outcome::Memory || !CheckEmergency()) {
      result = ABORT;
    } else {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "File ‘%s’ may be corrupted or in some unknown format"_mr,
                    NameInMessage(name).c_str());
      Alert1(line);
      TellFailure(line);
      std::snprintf(line, sizeof line, "An error occured while reading ‘%s’"_mr,
                    st.j >= kBuiltInSlots ? PrototypeName(st.j) : NameInMessage(name).c_str());
      Println(wTrace, line);
      Println(wTrace, "You may read the file to the ‘Scrap’ window and try to fix inconsistencies."_mr);
      result = 0;
    }
  }
  --LoadOn;
  CloseMe(&refnum);
  HideMessages();
  // Set whatever the result, since loading has now been tried and the store has to be usable even
  // after a failure.
  ObjectTry = ObjectMode = 1;
  SetButtons(1);
  // Only a complete load makes the document named, created and unchanged. After any other result
  // these marks are not updated.
  if (result == 1) {
    SetName(wPrototypes, 1, 1);
    Created[wPrototypes] = 1;
    Dirty[wPrototypes] = 0;
    // The alphabet may have grown during the load. The terminals keep what was read, and the slots
    // from Jvok on are given their values afresh.
    if (st.version >= kV25) ResizeObjectSpace(0, Jvok + Jpatt, 0);
    // A number that is no longer a terminal's falls back to the first one, slot 2, or to 0 when
    // Jvok is 2 and there is none.
    if (iProto < kBuiltInSlots || iProto >= Jvok) iProto = Jvok > kBuiltInSlots ? kBuiltInSlots : 0;
  }
  return result;
}

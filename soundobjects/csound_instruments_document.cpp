/*
 * Loads and saves the Csound instruments document, a sequence of unlabelled lines whose meaning
 * depends on their order and on the version line at the top. Loading first parses the lines into
 * plain structures through Lines, then fills the tables window, and then copies the structures
 * into the instrument table and the globals, so a file that fails to parse leaves the instruments
 * alone. Saving runs the other way, from the table through DocumentWriter, which keeps the first
 * error. ReadInstrument and WriteInstrument mirror each other line by line, so a change to one
 * needs the same change in the other.
 */
#include "soundobjects/csound_instruments_document.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/own_document_saves.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"

namespace {

constexpr int kInstrumentsFileType = 16;
constexpr int kChannels = 16;
constexpr const char kTablesLine[] = "_begin tables";
// The versions that brought the orchestra line, the further parameters' table, default,
// GEN and combination lines, and the controls' GEN lines.
constexpr int kOrchestraVersion = 12, kParameterTablesVersion = 13, kGENVersion = 14;
// The fewest lines an instrument takes (the oldest form), and a further parameter.
constexpr int32_t kLeastInstrumentLines = 2 + 8 + 10 + 15 + 30 + 1;
// Name, comment, start and end, which is what ReadParameter takes from a document older than
// kParameterTablesVersion; newer ones have eight lines. The count checks set these minimums
// against the bytes left, since a line takes at least one byte.
constexpr int32_t kLeastParameterLines = 4;

// A further parameter as the document gives it.
struct ParameterRead {
  // The initial values stand when the document is too old to give a field: no table, GEN 7, a
  // default of 0 and additive combination.
  std::string name, comment;
  int32_t start = -1, end = -1, table = -1, gen = 7;
  double deflt = 0.;
  char combination = ADD;
};

// An instrument as the document gives it; the per-control lists in dialog order.
struct InstrumentRead {
  // The GEN numbers keep their 7 when the document is older than kGENVersion, because
  // ReadInstrument then skips those lines.
  std::string name, comment;
  int32_t iargmax = 10, number = -1, dilation = -1, attack = -1, release = -1, pitch = -1;
  char format = OPPC;
  double range = -1.;
  char xlog[kControls] = {}, ylog[kControls] = {};
  int32_t start[kControls] = {}, end[kControls] = {}, table[kControls] = {}, gen[kControls] = {7, 7, 7, 7, 7};
  double points[kMappingPoints][kControls] = {};
  std::vector<ParameterRead> parameters;
};

// The whole document, read before any of it takes effect.
struct InstrumentsRead {
  std::string date;
  // Indexed by channel number from 1 to kChannels, so element 0 is unused.
  int channels[kChannels + 1] = {};
  std::string orchestra;
  std::vector<InstrumentRead> instruments;
  bool moreParameters = false;          // an instrument had more than IPMAX
  std::vector<std::string> replaced;    // the alerts of MULT defaults replaced by 1
  int32_t tables = -1;                  // where the tables' text begins, -1 none
};

// Unknown means the content doesn't look like this kind of document: no version, a channel count
// other than 16, or no instrument. Failed means a line was unreadable, a count was impossible or a
// later step failed. Refused means CheckVersion found a version but turned it down.
// LoadCsoundInstruments has a different message for each.
enum class Reading { Read, Failed, Unknown, Refused };

// The lines of the open document, each read where the last one ended; a number line
// must hold a number and nothing else.
class Lines {
 public:
  explicit Lines(int16_t refnum) : refnum_(refnum) { plat::GetEOF(refnum, &length_); }

  int32_t Position() const { return pos_; }
  // Bytes left after the current line.
  int32_t Left() const { return std::max<int32_t>(0, length_ - pos_); }

  // A text line, read back from the HTML coding when html.
  bool Text(std::string* out, bool html = true) {
    // A last line without a line end gives STOP but still moves the position, so it counts as
    // read. STOP with the position unmoved is the end of the file.
    const int32_t before = pos_;
    const int r = ReadLineText(html ? 1 : 0, 0, refnum_, 0, LineForm::Complete, out, &pos_);
    return r == 1 || (r == STOP && pos_ > before);
  }
  // A whole number within [lo, hi].
  bool Integer(int32_t* v, int32_t lo, int32_t hi) {
    std::string s;
    if (!Trimmed(&s)) return false;
    // A digit must follow the optional sign, because strtoll would skip blanks and would return 0
    // for text without digits. The end pointer then refuses trailing text: "-12" is read, "12a"
    // and "- 5" are not. errno catches numbers too large for long long, and *v is untouched on
    // failure.
    const char* digits = s.c_str() + (s[0] == '-' || s[0] == '+' ? 1 : 0);
    if (*digits < '0' || *digits > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long long x = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || x < lo || x > hi) return false;
    *v = static_cast<int32_t>(x);
    return true;
  }
  // An argument number: -1 (any negative number) for none, else at most kMaxArgument.
  bool Argument(int32_t* v) {
    // The lower bound is Infneg rather than -1 so that other negative numbers are accepted and
    // folded into -1, the one mark for no argument.
    if (!Integer(v, Infneg, kMaxArgument)) return false;
    if (*v < 0) *v = -1;
    return true;
  }
  bool Flag(char* v) {
    int32_t x = 0;
    if (!Integer(&x, Infneg, Infpos)) return false;
    *v = x != 0 ? 1 : 0;
    return true;
  }
  // A decimal number.
  bool Float(double* v) {
    std::string s;
    if (!Trimmed(&s)) return false;
    const char c = s[0];
    if (c != '-' && c != '+' && c != '.' && (c < '0' || c > '9')) return false;
    const double x = Myatof(s.c_str(), nullptr, nullptr);
    // Written as a negated comparison so that a NaN fails too: a comparison with NaN is false.
    // Infinite values are stopped by isfinite.
    if (!(x > kNotANumber) || !std::isfinite(x)) return false;
    *v = x;
    return true;
  }

 private:
  bool Trimmed(std::string* s) {
    const int32_t before = pos_;
    const int r = ReadLineText(0, 0, refnum_, 1, LineForm::Trimmed, s, &pos_);
    // An empty line is refused here, which lets Integer and Float look at s[0] without a check of
    // their own.
    return (r == 1 || (r == STOP && pos_ > before)) && !s->empty();
  }

  int16_t refnum_;
  int32_t pos_ = 0;
  int32_t length_ = 0;
};

// Returns early for old documents, whose parameters end after the end argument. Reading on would
// take the next parameter's name for a table number.
bool ReadParameter(Lines& in, int version, ParameterRead* p) {
  if (!in.Text(&p->name) || !in.Text(&p->comment) || !in.Argument(&p->start) || !in.Argument(&p->end)) return false;
  if (version < kParameterTablesVersion) return true;
  int32_t combination = ADD;
  // The combination mode is accepted within [MULT, ADD], so the check depends on MULT being the
  // smaller constant.
  if (!in.Argument(&p->table) || !in.Float(&p->deflt) || !in.Integer(&p->gen, Infneg, Infpos) ||
      !in.Integer(&combination, MULT, ADD))
    return false;
  p->combination = static_cast<char>(combination);
  return true;
}

bool ReadInstrument(Lines& in, int version, InstrumentsRead* doc, InstrumentRead* r) {
  int32_t format = 0;
  if (!in.Text(&r->name) || !in.Text(&r->comment) || !in.Integer(&r->iargmax, -1, kMaxArgument) ||
      !in.Integer(&r->number, Infneg, Infpos) || !in.Argument(&r->dilation) || !in.Argument(&r->attack) ||
      !in.Argument(&r->release) || !in.Argument(&r->pitch) || !in.Integer(&format, OPPC, CPS) ||
      !in.Float(&r->range))
    return false;
  // Numbers below 1 all become -1, so 0 and -5 both mean that the instrument has no number.
  if (r->number < 1) r->number = -1;
  r->format = static_cast<char>(format);
  // The flags go control by control, x then y, whereas the three argument lists below each run
  // through the controls before the next list starts. Mixing up the two layouts would still parse,
  // but with values in the wrong fields.
  for (int i = 0; i < kControls; ++i)
    if (!in.Flag(&r->xlog[i]) || !in.Flag(&r->ylog[i])) return false;
  for (int32_t* list : {r->start, r->end, r->table})
    for (int i = 0; i < kControls; ++i)
      if (!in.Argument(&list[i])) return false;
  if (version >= kGENVersion)
    for (int i = 0; i < kControls; ++i)
      if (!in.Integer(&r->gen[i], Infneg, Infpos)) return false;
  for (int k = 0; k < kMappingPoints; ++k)
    for (int i = 0; i < kControls; ++i) {
      if (!in.Float(&r->points[k][i])) return false;
      // Values from Infpos upwards are brought to the single value Infpos1, so later code has one
      // number to test instead of a range.
      if (r->points[k][i] >= static_cast<double>(Infpos)) r->points[k][i] = Infpos1;
    }
  // The parameters that the rest of the file can hold: a larger count is no count.
  int32_t count = 0;
  // With 40 bytes left, 40 / 4 allows at most 10 parameters and a count of 11 is refused. This
  // keeps a damaged count from driving a long loop.
  if (!in.Integer(&count, 0, Infpos) || count > in.Left() / kLeastParameterLines) return false;
  for (int32_t ip = 0; ip < count; ++ip) {
    ParameterRead p;
    if (!ReadParameter(in, version, &p)) return false;
    // Parameters beyond IPMAX are read through, so that the next instrument starts where it does.
    if (ip >= IPMAX) {
      doc->moreParameters = true;
      continue;
    }
    // A multiplier near 0 would cancel whatever it is combined with. A MULT default of 0.004 is
    // therefore stored as 1 and a message is queued, while the same default with ADD stays 0.004.
    // Parameters beyond IPMAX have already been skipped, so they raise no message.
    if (p.combination == MULT && std::fabs(p.deflt) < 0.01) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line,
                    "In instrument %ld a default parameter value ‘%.3f’ was replaced with ‘1’ because its combination "
                    "mode is multiplicative"_mr,
                    static_cast<long>(r->number), p.deflt);
      doc->replaced.push_back(line);
      p.deflt = 1.;
    }
    r->parameters.push_back(p);
  }
  return true;
}

Reading ReadInstruments(int16_t refnum, const char* name, InstrumentsRead* doc) {
  Lines in(refnum);
  std::string line;
  if (!in.Text(&line, false)) return Reading::Unknown;
  int version = 0;
  // CheckVersion leaves the version at 0 when the line names none it knows; a nonzero version with
  // a refusal is a document too recent to read.
  if (!CheckVersion(&version, line.c_str(), name)) return version == 0 ? Reading::Unknown : Reading::Refused;
  if (!in.Text(&line)) return Reading::Failed;
  // Keeps the text from "Date:" to the end of the line; without it the date stays empty and
  // TakeDocument leaves the stored one as it is.
  if (const std::size_t date = line.find("Date:"); date != std::string::npos) doc->date = line.substr(date);
  int32_t count = 0;
  if (!in.Integer(&count, Infneg, Infpos)) return Reading::Failed;
  if (count != kChannels) return Reading::Unknown;
  for (int c = 1; c <= kChannels; ++c) {
    int32_t stored = 0;
    if (!in.Integer(&stored, Infneg, Infpos)) return Reading::Failed;
    doc->channels[c] = ChannelInstrumentFromStored(stored);
  }
  if (version >= kOrchestraVersion) {
    if (!in.Text(&doc->orchestra)) return Reading::Failed;
    if (doc->orchestra.size() > kOrchestraNameSize - 2) doc->orchestra.resize(kOrchestraNameSize - 2);
  }
  if (!in.Integer(&count, Infneg, Infpos)) return Reading::Failed;
  // At least one instrument is required, as TakeDocument selects slot 0 afterwards. The upper
  // bound uses 66 lines per instrument (2 + 8 + 10 + 15 + 30 + 1): with 6,600 bytes left, at most
  // 100 instruments are accepted.
  if (count < 1) return Reading::Unknown;
  // The instruments that the rest of the file can hold: a larger count is no count.
  if (count > in.Left() / kLeastInstrumentLines) return Reading::Failed;
  for (int32_t j = 0; j < count; ++j) {
    InstrumentRead r;
    if (!ReadInstrument(in, version, doc, &r)) return Reading::Failed;
    doc->instruments.push_back(std::move(r));
  }
  // The tables follow their line; a document without it has the default tables.
  if (in.Text(&line, false) && line == kTablesLine) doc->tables = in.Position();
  // A missing tables line is no error: tables stays -1 and the caller clears the tables window.
  return Reading::Read;
}

// The Csound tables that follow the document's line, into window 37; its former text
// comes back when they can't be read. OK or 0.
ReturnCode ReadTables(int16_t refnum, int32_t pos) {
  // Without a text record for the window there is nowhere to put the tables, so they are skipped
  // and the load goes on.
  TextHandle th = TEH[wCsoundTables];
  if (th == nullptr) return OK;
  const std::string before = WindowText(wCsoundTables);
  th->SetText("");
  // Goes to the position that Lines counted, just after the tables line, because ReadFile reads
  // from the file's own position.
  plat::SetFPos(refnum, plat::fsFromStart, pos);
  const int r = ReadFile(wCsoundTables, refnum);
  // The HTML was the document's way of holding the text; the window keeps its own format.
  IsHTML[wCsoundTables] = 1;
  if (r != OK) {
    th->SetText(before);
    return 0;
  }
  // Text that has just been loaded is not an edit, so the window starts out unmodified.
  th->ResetModificationCount();
  Dirty[wCsoundTables] = 0;
  return OK;
}

// Stores a string into a handle of the table, whatever it held. OK or ABORT.
ReturnCode Store(CStringHandle* h, const std::string& s) { return MystrcpyStringToHandle(h, s.c_str()) == OK ? OK : ABORT; }

ReturnCode TakeParameters(int j, const InstrumentRead& r) {
  // The list has room for IPMAX entries whatever the document holds, and unused ones get neutral
  // values. ipmax records how many are in use; ReadInstrument has already limited that number to
  // IPMAX.
  Hdl<CsoundParameter> list = GiveSpaceFor<CsoundParameter>(IPMAX);
  if (list == nullptr) return ABORT;
  for (int ip = 0; ip < IPMAX; ++ip) {
    CsoundParameter p{};
    p.combinationtype = ADD;
    p.startindex = p.endindex = p.table = p.nameindex = -1;
    p.GENtype = 7;
    (*list)[ip] = p;
  }
  (*p_CsInstrument)[j].paramlist = list;
  (*p_CsInstrument)[j].ipmax = static_cast<int32_t>(r.parameters.size());
  for (std::size_t ip = 0; ip < r.parameters.size(); ++ip) {
    const ParameterRead& q = r.parameters[ip];
    CStringHandle name = nullptr, comment = nullptr;
    if ((!q.name.empty() && Store(&name, q.name) != OK) || (!q.comment.empty() && Store(&comment, q.comment) != OK)) {
      // The name has no owner in the table yet, so when storing the comment fails it must be
      // released here.
      MyDisposeHandle(&name);
      return ABORT;
    }
    int32_t nameindex = -1;
    if (!q.name.empty()) {
      // FixStringConstant takes a writable, zero-terminated buffer, hence the copy. A negative
      // result is stored as -1, the same as for a parameter without a name.
      std::vector<char> interned(q.name.begin(), q.name.end());
      interned.push_back('\0');
      const int index = FixStringConstant(interned.data());
      nameindex = index >= 0 ? index : -1;
    }
    // The reference is taken after the calls that store strings, so nothing that could allocate
    // memory comes between finding the entry and filling it.
    CsoundParameter& p = (*(*p_CsInstrument)[j].paramlist)[ip];
    p.name = name;
    p.comment = comment;
    p.combinationtype = q.combination;
    p.startindex = q.start;
    p.endindex = q.end;
    p.table = q.table;
    p.GENtype = q.gen;
    p.nameindex = nameindex;
    p.defaultvalue = q.deflt;
  }
  return OK;
}

ReturnCode TakeInstrument(int j, const InstrumentRead& r) {
  // The slot is reset first, so that the values below are laid over a known state.
  if (ResetCsoundInstrument(j, 1, 0) != OK) return ABORT;
  if (Store(&(*pp_CsInstrumentName)[j], r.name) != OK || Store(&(*pp_CsInstrumentComment)[j], r.comment) != OK)
    return ABORT;
  (*p_CsInstrumentIndex)[j] = r.number;
  (*p_CsDilationRatioIndex)[j] = r.dilation;
  (*p_CsAttackVelocityIndex)[j] = r.attack;
  (*p_CsReleaseVelocityIndex)[j] = r.release;
  (*p_CsPitchIndex)[j] = r.pitch;
  (*p_CsPitchFormat)[j] = r.format;
  CsoundInstrument& in = (*p_CsInstrument)[j];
  in.iargmax = r.iargmax;
  in.pitchbendrange = r.range;
  for (int i = 0; i < kControls; ++i) {
    // The document's lists are in dialog order, while regressions and mapping points go by control
    // index. This table row translates i into c.control and names the handles and members to fill.
    const CsoundControl& c = kCsoundControls[i];
    Regression* reg = RegressionOf(j, c.control);
    reg->xlog = r.xlog[i];
    reg->ylog = r.ylog[i];
    (**c.start)[j] = r.start[i];
    (**c.end)[j] = r.end[i];
    (*p_CsInstrument)[j].*c.table = r.table[i];
    (*p_CsInstrument)[j].*c.gen = r.gen[i];
    Hdl<double>* points = MappingPointsOf(c.control);
    for (int k = 0; k < kMappingPoints; ++k) (*points[k])[j] = r.points[k][i];
  }
  return TakeParameters(j, r);
}

// The document read takes effect. OK, or ABORT when memory failed.
ReturnCode TakeDocument(const InstrumentsRead& doc) {
  const int n = static_cast<int>(doc.instruments.size());
  // The table must have n slots before the loop writes to them.
  if (ResizeCsoundInstrumentsSpace(n) != OK) return ABORT;
  for (int j = 0; j < n; ++j) {
    if (ShowMessages) ShowMessage(0, wMessage, doc.instruments[static_cast<std::size_t>(j)].name.c_str());
    if (TakeInstrument(j, doc.instruments[static_cast<std::size_t>(j)]) != OK) return ABORT;
  }
  for (int c = 1; c <= kChannels; ++c) WhichCsoundInstrument[c] = doc.channels[c];
  std::snprintf(CsoundOrchestraName, sizeof CsoundOrchestraName, "%s", doc.orchestra.c_str());
  if (p_FileInfo != nullptr && !doc.date.empty()) MystrcpyStringToHandle(&(*p_FileInfo)[wCsoundInstruments], doc.date.c_str());
  // What was worked out from the former instruments no longer matches the table: the scores'
  // references are dropped and the regressions marked as not compiled. The selected slot returns
  // to 0, since the old one may lie beyond the new table.
  ForgetInstrumentsInScores();
  CompiledRegressions = 0;
  iCsoundInstrument = 0;
  return OK;
}

// The format must hold exactly one %s, which receives the file name; a longer result is cut to
// kMessageSize.
std::string Named(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  return line;
}
void AlertAndFail(const char* format, const char* name) {
  const std::string line = Named(format, name);
  Alert1(line.c_str());
  TellFailure(line.c_str());
}

// The open dialog's file, opened. OK; 0 cancelled or not opened (told).
ReturnCode ChooseDocument(int16_t* refnum, plat::FSSpec* spec) {
  ShowMessage(1, wMessage, "Locate Csound instruments file…"_mr);
  FileNameBuffer chosen = "";
  // With Option on, type 0 is passed in place of the instruments type.
  if (OldFile(wCsoundInstruments, Option ? 0 : kInstrumentsFileType, chosen, spec) != 1) return 0;
  if (const int err = MyOpen(spec, plat::fsRdPerm, refnum); err != 0) {
    TellFileFailure("Can't open", plat::SpecPath(*spec), err);
    TellError(35, err);
    return 0;
  }
  // Set after the file has opened, so a cancelled or failed choice leaves the window's former
  // name.
  std::snprintf(FileName[wCsoundInstruments], sizeof FileName[wCsoundInstruments], "%s", chosen);
  return OK;
}

}  // namespace

// With open nonzero the user picks the file; otherwise refnum must already be open and FileName
// set by the caller. Past the choice, the file is closed here in either case. Returns 1 when
// loaded, else 0.
ReturnCode LoadCsoundInstruments(int16_t refnum, int open) {
  plat::FSSpec spec;
  if (open) {
    if (ChooseDocument(&refnum, &spec) != OK) {
      HideMessageWindow();
      return 0;
    }
  }
  // Raised after the early return above, so that it is matched by the decrement at the end on each
  // path.
  ++LoadOn;
  const DocumentForm form = FormOfFile(refnum);
  InstrumentsRead doc;
  // Each step runs only while read is still Read. The tables come before TakeDocument, so if their
  // text can't be read the instruments in memory stay as they were.
  Reading read = ReadInstruments(refnum, FileName[wCsoundInstruments], &doc);
  if (read == Reading::Read && doc.tables >= 0 && ReadTables(refnum, doc.tables) != OK) read = Reading::Failed;
  if (read == Reading::Read && doc.tables < 0) ClearWindow(1, wCsoundTables);
  if (read == Reading::Read && TakeDocument(doc) != OK) read = Reading::Failed;
  int result = read == Reading::Read ? 1 : 0;
  switch (read) {
    case Reading::Read:
      if (doc.moreParameters)
        Alert1("This ‘-cs’ file was created by a newer version of QM2. Some parameters may be ignored"_mr);
      for (const std::string& text : doc.replaced) Alert1(text.c_str());
      break;
    case Reading::Unknown: {
      Alert1("This file is empty or in an unknown format");
      TellFailure(Named("‘%s’: This file is empty or in an unknown format"_mr, FileName[wCsoundInstruments]).c_str());
      break;
    }
    case Reading::Failed:
      AlertAndFail("Error reading ‘%s’ Csound instrument file…"_mr, FileName[wCsoundInstruments]);
      break;
    case Reading::Refused:
      AlertAndFail("‘%s’ was not read: it was made by a more recent version of QM2"_mr, FileName[wCsoundInstruments]);
      break;
  }
  // A failed close turns the result into 0, even if the content was read and taken.
  if (CloseMe(&refnum) != 0) {
    AlertAndFail("Error closing ‘%s’ Csound instrument file…"_mr, FileName[wCsoundInstruments]);
    result = 0;
  }
  if (result == 1) {
    Created[wCsoundInstruments] = 1;
    LoadedCsoundInstruments = 1;
    // Remembered so that WriteDocument can save the document in the form it came in.
    ReadForm[wCsoundInstruments] = form;
    if (open) {
      TheVRefNum[wCsoundInstruments] = spec.vRefNum;
      WindowParID[wCsoundInstruments] = spec.parID;
    }
  } else {
    FileName[wCsoundInstruments][0] = '\0';
    Created[wCsoundInstruments] = 0;
  }
  Dirty[wCsoundInstruments] = 0;
  // A failed load may already have resized the table, so the selected slot is checked again before
  // it is shown. The -1 keeps the profile from being printed.
  if (iCsoundInstrument >= Jinstr) iCsoundInstrument = 0;
  SetCsoundInstrument(iCsoundInstrument, -1);
  HideMessageWindow();
  --LoadOn;
  return result;
}

namespace {

// The document's lines after its header, in the form it was read in. OK, or the
// failing write's result.
class DocumentWriter {
 public:
  explicit DocumentWriter(int16_t refnum) : refnum_(refnum) {}
  // After a first failure the write methods do nothing, so callers can issue a run of lines and
  // check Result once. The first argument of 1 is the counterpart of Lines::Text; Plain passes 0
  // for lines read back without HTML decoding.
  void Text(const std::string& s) {
    if (result_ == OK) result_ = WriteToFile(1, 0, s.c_str(), refnum_);
  }
  void Number(long v) { Plain(std::to_string(v)); }
  void Fixed(double v, int decimals) { Plain(FixedText(v, decimals)); }
  void Point(double v) {
    char line[kFloatLineSize];
    WriteFloatToLine(line, v);
    Plain(line);
  }
  void Plain(const std::string& s) {
    if (result_ == OK) result_ = WriteToFile(0, 0, s.c_str(), refnum_);
  }
  void Raw(const char* s) {
    if (result_ == OK) result_ = NoReturnWriteToFile(s, refnum_);
  }
  int Result() const { return result_; }
  // Brings in the result of a write made outside this class, without hiding an earlier failure.
  void Fail(int r) {
    if (result_ == OK) result_ = r;
  }

 private:
  int16_t refnum_;
  int result_ = OK;
};

// A missing string becomes an empty line rather than no line, which keeps the lines after it in
// their places.
std::string Text(CStringHandle h) { return h != nullptr ? std::string(*h) : std::string(); }

// Writes the newest layout, with table, default, GEN and combination lines, whatever version the
// document was read from.
void WriteInstrument(DocumentWriter& out, int j) {
  const CsoundInstrument in = (*p_CsInstrument)[j];
  out.Text(InstrumentName(j));
  out.Text(Text((*pp_CsInstrumentComment)[j]));
  out.Number(in.iargmax);
  out.Number((*p_CsInstrumentIndex)[j]);
  out.Number((*p_CsDilationRatioIndex)[j]);
  out.Number((*p_CsAttackVelocityIndex)[j]);
  out.Number((*p_CsReleaseVelocityIndex)[j]);
  out.Number((*p_CsPitchIndex)[j]);
  out.Number((*p_CsPitchFormat)[j]);
  out.Fixed(in.pitchbendrange, 4);
  for (const CsoundControl& c : kCsoundControls) {
    const Regression* r = RegressionOf(j, c.control);
    out.Number(r->xlog ? 1 : 0);
    out.Number(r->ylog ? 1 : 0);
  }
  for (const CsoundControl& c : kCsoundControls) out.Number((**c.start)[j]);
  for (const CsoundControl& c : kCsoundControls) out.Number((**c.end)[j]);
  for (const CsoundControl& c : kCsoundControls) out.Number(in.*c.table);
  for (const CsoundControl& c : kCsoundControls) out.Number(in.*c.gen);
  for (int k = 0; k < kMappingPoints; ++k)
    for (const CsoundControl& c : kCsoundControls) out.Point((*MappingPointsOf(c.control)[k])[j]);
  // The count must equal the number of entries written after it. It is limited by the list's real
  // size as well as by IPMAX: an ipmax of 9 with 6 entries in the list gives 6, and no list gives
  // 0.
  const int32_t n = in.paramlist != nullptr ? std::clamp<int32_t>(in.ipmax, 0, std::min(IPMAX, HandleCount(in.paramlist))) : 0;
  out.Number(n);
  for (int32_t ip = 0; ip < n; ++ip) {
    const CsoundParameter p = (*(*p_CsInstrument)[j].paramlist)[ip];
    out.Text(Text(p.name));
    out.Text(Text(p.comment));
    out.Number(p.startindex);
    out.Number(p.endindex);
    out.Number(p.table);
    out.Fixed(p.defaultvalue, 3);
    out.Number(p.GENtype);
    // Any other value is written as ADD, because the reader refuses a mode outside its two
    // constants.
    out.Number(p.combinationtype == MULT ? MULT : ADD);
  }
}

// The Csound tables window's text as HTML between its two tags.
void WriteTables(DocumentWriter& out, int16_t refnum) {
  out.Plain(kTablesLine);
  out.Raw("<HTML>");
  // The flag is switched on just for the write and then put back, so that saving doesn't change
  // the window's own format. An empty window leaves the two tags with nothing between them.
  const int html = IsHTML[wCsoundTables];
  IsHTML[wCsoundTables] = 1;
  if (out.Result() == OK && GetTextLength(wCsoundTables) > 0)
    out.Fail(WriteFile(0, 0, refnum, wCsoundTables, GetTextLength(wCsoundTables)));
  IsHTML[wCsoundTables] = html;
  out.Raw("</HTML>");
}

ReturnCode WriteDocument(int16_t refnum, const plat::FSSpec& spec) {
  // A named local, so it lasts until the function returns and covers the header, the body and the
  // end.
  const FormWriting form(refnum, ReadForm[wCsoundInstruments]);
  int r = WriteHeader(wCsoundInstruments, refnum, spec);
  if (r != OK) return r;
  DocumentWriter out(refnum);
  out.Number(kChannels);
  // Channels without an instrument are written as -1, whatever value of 0 or below they hold.
  for (int c = 1; c <= kChannels; ++c) out.Number(WhichCsoundInstrument[c] > 0 ? WhichCsoundInstrument[c] : -1);
  out.Text(CsoundOrchestraName);
  out.Number(Jinstr);
  for (int j = 0; j < Jinstr && out.Result() == OK; ++j) {
    if (ShowMessages) ShowMessage(0, wMessage, InstrumentName(j));
    WriteInstrument(out, j);
  }
  WriteTables(out, refnum);
  r = out.Result();
  // WriteEnd reports success as 1, so its result is converted to OK or ABORT here.
  if (r == OK) r = WriteEnd(wCsoundInstruments, refnum) == 1 ? OK : ABORT;
  return r;
}

}  // namespace

ReturnCode SaveCsoundInstruments(int ask) {
  plat::WindowRecord* dialog = gpDialogs[wCsoundInstruments];
  // A visible dialog may hold entries not yet in the table, so they are read back first; a refused
  // entry stops the save before any file is opened.
  if (dialog != nullptr && dialog->visible && GetCsoundInstrument(iCsoundInstrument) != OK) return 0;
  OwnDocumentSave save;
  if (OpenOwnDocumentSave(wCsoundInstruments, kInstrumentsFileType, ask != 0, &save) != OK) {
    HideMessageWindow();
    return 0;
  }
  ++SaveOn;
  LastOSError = 0;
  // The write's result is handed on even when it is a failure, so the save that was opened is also
  // completed through this call.
  const ReturnCode r = CompleteOwnDocumentSave(wCsoundInstruments, WriteDocument(save.refnum, save.spec), &save);
  --SaveOn;
  if (r == OK) {
    // The tables' text is part of this document, so saving it leaves that window without unsaved
    // changes too.
    Dirty[wCsoundTables] = 0;
    ClearMessage();
  }
  HideMessageWindow();
  return r == OK ? 1 : 0;
}

/*
 * Moves one slot of the instrument table to and from its two dialogs, and prints it as a text
 * profile. SetCsoundInstrument writes the slot's values into the dialog items; GetCsoundInstrument
 * runs an InstrumentReader, whose steps read the items back and store what they accept. The steps
 * store as they go, so a refusal halfway keeps the values accepted before it, and their order
 * matters because a new argument number is compared with what the slot holds at that moment. The
 * kRows table pairs the items of a control with the entry at the same position of kCsoundControls,
 * so one loop serves the five controls. In the reader 1 means go on, while 0 or ABORT ends the
 * reading.
 */
#include "soundobjects/csound_instruments_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/constants.h"
#include "core/dialog_items.h"
#include "core/file_name_length.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"

namespace {

// Items of window 35.
constexpr int kNumberItem = 3, kNameItem = 5, kCommentItem = 6, kChannelItem = 14, kPitchItem = 16;
constexpr int kDilationItem = 76, kAttackItem = 61, kReleaseItem = 63, kRangeItem = 85, kArgumentsItem = 87;
constexpr int kOrchestraItem = 89;
constexpr int kChannels = 16;

// The items of each control's row, in dialog order (the order of kCsoundControls).
struct RowItems {
  int start, end, table, gen, points, xlog;   // points: x1 (x2 ... y3 follow); xlog: the x box (y follows)
};
// Row i must describe the same control as kCsoundControls[i], since the loops index both with one
// i. In the first row points 22 covers items 22 to 27 for x1 to y3, and the two log boxes are
// items 28 and 29.
constexpr RowItems kRows[kControls] = {
    {21, 79, 99, 105, 22, 28}, {31, 80, 100, 107, 32, 38}, {41, 81, 101, 109, 42, 48},
    {51, 82, 102, 111, 52, 58}, {65, 83, 103, 113, 66, 72}};

// Null when the window is not live. Show and Mark then do nothing and ReadField gives an empty
// field, but direct platform calls need a test first.
plat::DialogPtr MainDialog() {
  plat::DialogPtr d = gpDialogs[wCsoundInstruments];
  return plat::IsLiveWindow(d) ? d : nullptr;
}
plat::DialogPtr MoreDialog() { return plat::IsLiveWindow(CsoundInstrMorePtr) ? CsoundInstrMorePtr : nullptr; }

// An item's text, as the user would see it (a field holds 255 characters).
void Show(plat::DialogPtr d, int item, const std::string& text) {
  if (d == nullptr) return;
  // The platform leaves an item that is not there alone.
  if (text.size() < kFieldSize) plat::SetDialogItemText(d, item, text);
  else plat::SetDialogItemText(d, item, text.substr(0, kFieldSize - 1));
}

std::string Number(long v) { return std::to_string(v); }
std::string Argument(int32_t v) { return v < 0 ? std::string() : Number(v); }
// Blank for 0 as well, whereas Argument blanks negative values and would show a 0.
std::string TableArgument(int32_t v) { return v < 1 ? std::string() : Number(v); }
// One zero is put in front whatever the number of digits: 7 gives "07" and 10 gives "010".
std::string Gen(int32_t g) { return "0" + Number(g); }
std::string Float(double x) {
  char line[kFloatLineSize];
  WriteFloatToLine(line, x);
  return line;
}
// The test is >= rather than equality so that it also catches Infpos1, which Points() stores for
// an empty field; such a point is shown blank again.
bool Unset(double x) { return x >= static_cast<double>(Infpos); }
std::string Point(double x) { return Unset(x) ? std::string() : Float(x); }

std::string Text(CStringHandle h) { return h != nullptr ? std::string(*h) : std::string(); }
std::string CommentOf(int j) {
  return pp_CsInstrumentComment != nullptr ? Text((*pp_CsInstrumentComment)[j]) : std::string();
}

// The first channel whose default instrument is number (above 0), or 0.
int ChannelOf(int32_t number) {
  // A slot without number holds -1 and so does a channel without default instrument; without this
  // test an unnumbered slot would seem to own the first free channel.
  if (number < 1) return 0;
  for (int c = 1; c <= kChannels; ++c)
    if (WhichCsoundInstrument[c] == number) return c;
  return 0;
}

// Some slot carries instrument number.
bool Carried(int32_t number) {
  for (int s = 0; s < Jinstr; ++s)
    if ((*p_CsInstrumentIndex)[s] == number) return true;
  return false;
}

// The name of the instrument numbered number, or "".
std::string NameOfNumber(int32_t number) {
  for (int s = 0; s < Jinstr; ++s)
    if ((*p_CsInstrumentIndex)[s] == number) return InstrumentName(s);
  return "";
}

// A formatted message, whatever the length of what it quotes.
template <class... Args>
std::string Format(const char* format, Args... args) {
  // The first call has no buffer and just measures; the second writes into a string one character
  // longer, for the terminator that the resize then drops. A format error gives n below 0 and an
  // empty text. The arguments go straight to a C format, so each must match its code: a long for
  // %ld, a c_str() for %s.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(text.size() - 1);
  return text;
}

// The field shows "[?]", selected, and its dialog comes to the front.
void Mark(plat::DialogPtr d, int item) {
  if (d == nullptr) return;
  plat::ShowWindow(d);
  plat::SelectWindow(d);
  // The bracket matters: ReadField and ReadText take a text that starts with "[" as empty, so a
  // mark left in place is not read as a wrong number or stored as a name.
  plat::SetDialogItemText(d, item, "[?]");
  plat::SelectDialogItemText(d, item, 0, 32767);
}

// A refused entry: its message, and its field marked. 0.
ReturnCode Refuse(plat::DialogPtr d, int item, const std::string& text) {
  RefuseValue(text.c_str());
  Mark(d, item);
  return 0;
}

// A number field as the reader takes it.
enum class Read { Empty, Number, Refused };
struct Field {
  Read read = Read::Empty;
  long p = 0, q = 1;
  // Division cuts towards zero, so 7/2 gives 3 and 1/2 gives 0, which the tests for a positive
  // integer then refuse. A zero denominator reads as 0.
  long Whole() const { return q != 0 ? p / q : 0; }
  double Value() const { return q != 0 ? static_cast<double>(p) / static_cast<double>(q) : 0.; }
};
// A field holding something else than a number (and not a "[...]" placeholder) is
// refused as "Incorrect numerical value" when strict; otherwise it reads as empty.
Field ReadField(plat::DialogPtr d, int item, bool strict = true) {
  Field f;
  if (d == nullptr) return f;
  char text[kFieldSize];
  const int r = GetField(d, strict ? 1 : 0, wCsoundInstruments, item, text, &f.p, &f.q);
  // A number needs both result 1 and some text. Refused needs a strict reading, result 0 and a
  // text that is not bracketed. Other combinations stay Empty, so callers have three cases to
  // handle.
  if (r == 1 && text[0] != '\0') f.read = Read::Number;
  else if (strict && text[0] != '\0' && text[0] != '[' && r == 0) f.read = Read::Refused;
  return f;
}

// A text field, blanks around it removed; a "[...]" placeholder reads as empty.
std::string ReadText(plat::DialogPtr d, int item) {
  if (d == nullptr) return "";
  const std::string s = FieldText(d, wCsoundInstruments, item);
  // This keeps the "[New instrument]" and "[Comment]" texts, shown for empty values, out of the
  // table. A name the user starts with "[" is dropped in the same way.
  return !s.empty() && s[0] == '[' ? std::string() : s;
}

// Every argument field of slot j: its dialog, its item, and the argument the slot holds
// for it (-1 none). The further parameters count below the slot's ipmax.
struct ArgumentField {
  // Item numbers are counted separately in each dialog, so a field is identified by more and item
  // together.
  bool more;
  int item;
  int32_t held;
};
std::vector<ArgumentField> ArgumentFields(int j) {
  std::vector<ArgumentField> fields;
  const std::pair<int, Hdl<int32_t>> plain[] = {{kDilationItem, p_CsDilationRatioIndex},
                                                {kAttackItem, p_CsAttackVelocityIndex},
                                                {kReleaseItem, p_CsReleaseVelocityIndex},
                                                {kPitchItem, p_CsPitchIndex}};
  // The entries copy the arguments held at this moment. A list made before a value is stored is
  // out of date afterwards, which is why BadParameter builds a new one for each check.
  for (const auto& [item, array] : plain) fields.push_back({false, item, (*array)[j]});
  const CsoundInstrument& in = (*p_CsInstrument)[j];
  for (int i = 0; i < kControls; ++i) {
    const CsoundControl& c = kCsoundControls[i];
    fields.push_back({false, kRows[i].start, (**c.start)[j]});
    fields.push_back({false, kRows[i].end, (**c.end)[j]});
    fields.push_back({false, kRows[i].table, in.*c.table});
  }
  // Three limits apply: the slot's own count, the rows the dialog has, and the entries really
  // present in the handle. Dropping the last could read past the end of the list.
  const int32_t n = in.paramlist != nullptr ? std::min<int32_t>(std::min(in.ipmax, IPMAX), HandleCount(in.paramlist)) : 0;
  for (int32_t ip = 0; ip < n; ++ip) {
    const CsoundParameter& p = (*(*p_CsInstrument)[j].paramlist)[ip];
    fields.push_back({true, MoreStartItem(ip), p.startindex});
    fields.push_back({true, MoreEndItem(ip), p.endindex});
    fields.push_back({true, MoreTableItem(ip), p.table});
  }
  return fields;
}

// Stores a string into a handle of the table. OK or ABORT.
ReturnCode StoreText(CStringHandle* h, const std::string& s) { return MystrcpyStringToHandle(h, s.c_str()) == OK ? OK : ABORT; }

// The empty initialiser leaves name and comment null and the default value 0, which is neutral for
// ADD since adding 0 changes nothing.
CsoundParameter DefaultParameter() {
  CsoundParameter p{};
  p.combinationtype = ADD;
  p.startindex = p.endindex = p.table = p.nameindex = -1;
  p.GENtype = 7;
  return p;
}

// Slot j gets IPMAX further parameters, the new ones with their defaults. OK or ABORT.
ReturnCode CompleteParameterList(int j) {
  CsoundInstrument& in = (*p_CsInstrument)[j];
  const int32_t had = in.paramlist != nullptr ? std::min<int32_t>(in.ipmax, HandleCount(in.paramlist)) : 0;
  // A list that already has room for IPMAX entries needs no memory, just defaults from ipmax on.
  // With ipmax 2, entries 0 and 1 are kept and entries 2 to 5 are reset.
  if (in.paramlist != nullptr && HandleCount(in.paramlist) >= IPMAX) {
    for (int32_t ip = had; ip < IPMAX; ++ip) {
      CsoundParameter& p = (*(*p_CsInstrument)[j].paramlist)[ip];
      if (ip >= in.ipmax) {
        // Entries beyond ipmax hold nothing of their own.
        p = DefaultParameter();
      }
    }
    (*p_CsInstrument)[j].ipmax = IPMAX;
    return OK;
  }
  Hdl<CsoundParameter> list = in.paramlist;
  if (list == nullptr) {
    list = GiveSpaceFor<CsoundParameter>(IPMAX);
    if (list == nullptr) return ABORT;
  } else if (MySetHandleSize(&list, static_cast<Size>(IPMAX * sizeof(CsoundParameter))) != OK) {
    return ABORT;
  }
  // The added entries are filled before ipmax is raised, because readers of the list trust the
  // entries below ipmax.
  for (int32_t ip = had; ip < IPMAX; ++ip) (*list)[ip] = DefaultParameter();
  (*p_CsInstrument)[j].paramlist = list;
  (*p_CsInstrument)[j].ipmax = IPMAX;
  return OK;
}

// The combination radios of parameter ip.
void ShowCombination(plat::DialogPtr more, int ip, char type) {
  // The additive radio is the item right after the multiplicative one. A type other than MULT
  // shows as additive.
  SwitchOnOff(more, -1, MoreMultItem(ip), type == MULT ? 1 : 0);
  SwitchOnOff(more, -1, MoreMultItem(ip) + 1, type == MULT ? 0 : 1);
}

}  // namespace

// True when item is one of the ten log boxes. box may be null if the answer alone is wanted, and
// it is left untouched when the result is false.
bool IsLogBox(int item, LogBox* box) {
  for (int i = 0; i < kControls; ++i) {
    if (item != kRows[i].xlog && item != kRows[i].xlog + 1) continue;
    // The row number is not the control number: item 48 is in row 2, pressure, and gives control
    // IPRESSURE, which is 3, with the flag false for its x box. Item 49 gives the same control
    // with the flag true, for y.
    if (box != nullptr) *box = LogBox{kCsoundControls[i].control, item != kRows[i].xlog};
    return true;
  }
  return false;
}

ReturnCode SetCsoundLogButtons(int j) {
  plat::DialogPtr d = MainDialog();
  if (!IsInstrumentSlot(j) || d == nullptr) return 1;
  for (int i = 0; i < kControls; ++i) {
    // The slot test above comes first because r is used without a null test.
    const Regression* r = RegressionOf(j, kCsoundControls[i].control);
    SwitchOnOff(d, wCsoundInstruments, kRows[i].xlog, r->xlog ? 1 : 0);
    SwitchOnOff(d, wCsoundInstruments, kRows[i].xlog + 1, r->ylog ? 1 : 0);
  }
  return 1;
}

// With w above 0 the rows beyond the slot's parameters keep what they show; with w 0 or below they
// are blanked to the defaults. The result is 1 in each case, also without slot or dialog.
ReturnCode SetCsoundMoreParametersWindow(int j, int w) {
  if (!IsInstrumentSlot(j)) return 1;
  plat::DialogPtr more = MoreDialog();
  const CsoundInstrument& in = (*p_CsInstrument)[j];
  // IPMAX is not needed in this limit, as the loop below stops there by itself.
  const int32_t n = in.paramlist != nullptr ? std::min<int32_t>(in.ipmax, HandleCount(in.paramlist)) : 0;
  for (int ip = 0; ip < IPMAX && more != nullptr; ++ip) {
    if (ip < n) {
      const CsoundParameter& p = (*(*p_CsInstrument)[j].paramlist)[ip];
      Show(more, MoreNameItem(ip), Text(p.name));
      Show(more, MoreStartItem(ip), Argument(p.startindex));
      Show(more, MoreEndItem(ip), Argument(p.endindex));
      Show(more, MoreTableItem(ip), TableArgument(p.table));
      Show(more, MoreGENItem(ip), Gen(p.GENtype));
      Show(more, MoreDefaultItem(ip), FixedText(p.defaultvalue, 3));
      const std::string comment = Text(p.comment);
      Show(more, MoreCommentItem(ip), comment.empty() ? "[Comment]" : comment);
      ShowCombination(more, ip, p.combinationtype);
    } else if (w <= 0) {
      for (int item : {MoreNameItem(ip), MoreStartItem(ip), MoreEndItem(ip), MoreTableItem(ip)}) Show(more, item, "");
      Show(more, MoreCommentItem(ip), "[Comment]");
      Show(more, MoreDefaultItem(ip), "0.00");
      Show(more, MoreGENItem(ip), "07");
      ShowCombination(more, ip, ADD);
    }
  }
  // The parameters' lines of the profile are printed with the instrument's.
  return 1;
}

// Shows slot j in both dialogs and, with w above 0, prints its profile in window w. The result is
// 0 for a j outside the table, otherwise 1, even when the dialogs are closed and nothing can be
// shown.
ReturnCode SetCsoundInstrument(int j, int w) {
  if (!IsInstrumentSlot(j)) return 0;
  CsoundInstrument& in = (*p_CsInstrument)[j];
  // A count that cannot be right is set to 0 in the slot itself before the list is looked at: 7
  // becomes 0, not 6, and so does 3 with a null list.
  if (in.ipmax > IPMAX || in.ipmax < 0 || (in.ipmax > 0 && in.paramlist == nullptr)) in.ipmax = 0;
  plat::DialogPtr d = MainDialog();
  if (d != nullptr) {
    const int32_t number = (*p_CsInstrumentIndex)[j];
    Show(d, kNumberItem, number > 0 ? Number(number) : "[?]");
    if (number <= 0) plat::SelectDialogItemText(d, kNumberItem, 0, 32767);
    const std::string name = InstrumentName(j);
    Show(d, kNameItem, name.empty() ? "[New instrument]" : name);
    const std::string comment = CommentOf(j);
    Show(d, kCommentItem, comment.empty() ? "[Comment on this instrument]" : comment);
    // Unlike the bracketed placeholders, this name is read back as real text: the next reading of
    // the dialog stores it in CsoundOrchestraName unless the user changes it.
    Show(d, kOrchestraItem, CsoundOrchestraName[0] != '\0' ? CsoundOrchestraName : "QM2test.orc");
    const int channel = ChannelOf(number);
    Show(d, kChannelItem, channel > 0 ? Number(channel) : "");
    Show(d, kArgumentsItem, in.iargmax < 0 ? "[?]" : Number(in.iargmax));
    Show(d, kDilationItem, Argument((*p_CsDilationRatioIndex)[j]));
    Show(d, kAttackItem, Argument((*p_CsAttackVelocityIndex)[j]));
    Show(d, kReleaseItem, Argument((*p_CsReleaseVelocityIndex)[j]));
    Show(d, kPitchItem, Argument((*p_CsPitchIndex)[j]));
    // The three radios follow the order of the codes OPPC 0, OPD 1 and CPS 2, so f serves as both
    // item offset and code. A code outside 0..2 leaves them all off.
    for (int f = 0; f < 3; ++f)
      SwitchOnOff(d, wCsoundInstruments, kPitchFormatRadio + f, (*p_CsPitchFormat)[j] == f ? 1 : 0);
    Show(d, kRangeItem, in.pitchbendrange < 0. ? std::string() : Float(in.pitchbendrange));
    for (int i = 0; i < kControls; ++i) {
      const CsoundControl& c = kCsoundControls[i];
      Show(d, kRows[i].start, Argument((**c.start)[j]));
      Show(d, kRows[i].end, Argument((**c.end)[j]));
      Show(d, kRows[i].table, TableArgument(in.*c.table));
      Show(d, kRows[i].gen, Gen(in.*c.gen));
      // A call that prints refreshes the arguments, tables and GEN numbers but leaves the mapping
      // points, and the log boxes below, as the dialog shows them.
      if (w > 0) continue;
      const Hdl<double>* points = MappingPointsOf(c.control);
      for (int k = 0; k < kMappingPoints; ++k) Show(d, kRows[i].points + k, Point((*points[k])[j]));
    }
    if (w <= 0) SetCsoundLogButtons(j);
  }
  SetCsoundMoreParametersWindow(j, w);
  if (w > 0 && IsWindowIndex(w)) Print(w, CsoundInstrumentProfile(j).c_str());
  return 1;
}

// Builds the text from the table, not from the dialogs, so entries typed but not yet read do not
// appear. Lines end with "\r"; a second one at the end of a line makes the blank line between
// groups.
std::string CsoundInstrumentProfile(int j) {
  if (!IsInstrumentSlot(j)) return "";
  const CsoundInstrument in = (*p_CsInstrument)[j];
  const int32_t number = (*p_CsInstrumentIndex)[j];
  const auto given = [](int32_t v) { return v < 1 ? std::string("[unspecified]") : Number(v); };
  std::string out;
  const auto line = [&out](const std::string& s) { out += s + "\r"; };
  std::string name = InstrumentName(j);
  if (name.empty()) name = "[no name]";
  if (number > 0) line(Format("••• Instrument #%ld = %s •••\r"_mr, static_cast<long>(number), name.c_str()));
  else line(Format("••• Instrument [no index] = %s •••\r"_mr, name.c_str()));
  const std::string comment = CommentOf(j);
  if (!comment.empty()) line("Comment: " + comment);
  line(std::string("Csound orchestra file = ") + (CsoundOrchestraName[0] ? CsoundOrchestraName : "[unspecified]"));
  if (const int channel = ChannelOf(number); channel > 0) line("Assigned by default to MIDI channel " + Number(channel));
  line((in.iargmax < 0 ? std::string("[unspecified]") : Number(in.iargmax)) + " arguments defined for this instrument\r");
  line("Dilation ratio argument = " + given((*p_CsDilationRatioIndex)[j]));
  line("Attack velocity argument = " + given((*p_CsAttackVelocityIndex)[j]));
  line("Release velocity argument = " + given((*p_CsReleaseVelocityIndex)[j]) + "\r");
  line("Pitch argument = " + given((*p_CsPitchIndex)[j]));
  static const char* const kFormats[] = {"octave point pitch-class (OPPC)", "octave point decimal (OPD)",
                                         "cycles per second (CPS)"};
  // The stored code is a plain char, so its range is tested before it is used as an index into
  // kFormats.
  const int format = (*p_CsPitchFormat)[j];
  line(std::string("Pitch format = ") + (format >= 0 && format < 3 ? kFormats[format] : "[unspecified]") + "\r");
  for (int i = 0; i < kControls; ++i) {
    const CsoundControl& c = kCsoundControls[i];
    const std::string n = c.name;
    line(n + " start argument = " + given((**c.start)[j]));
    line(n + " end argument = " + given((**c.end)[j]));
    line(n + " table argument = " + given(in.*c.table));
    // The range line exists for pitchbend alone. The blank line that closes a control's group must
    // come after its last line, so here it follows the range instead of the GEN number.
    if (c.control == IPITCHBEND) {
      line(n + " table GEN" + Gen(in.*c.gen));
      line(n + " range = " + (in.pitchbendrange < 0. ? std::string("[unspecified]") : Float(in.pitchbendrange)) +
           " cents\r");
    } else {
      line(n + " table GEN" + Gen(in.*c.gen) + "\r");
    }
  }
  // The mappings in the order pitchbend, volume, pressure, modulation, panoramic.
  for (int i = 0; i < kControls; ++i) {
    const CsoundControl& c = kCsoundControls[i];
    const Regression* r = RegressionOf(j, c.control);
    // Both flags set mean no transform, just as none does, so a mapping is named logarithmic when
    // exactly one of them is set.
    const char* kind = r->xlog && !r->ylog ? "log to lin" : r->ylog && !r->xlog ? "lin to log" : "linear";
    line(std::string(i == 0 ? "" : "\r") + c.name + " mapping (" + kind + "):");
    const Hdl<double>* points = MappingPointsOf(c.control);
    const auto shown = [](double x) { return Unset(x) ? std::string("[?]") : Float(x); };
    // Handles 0 to 2 hold the x points and 3 to 5 the y points, so k and k + 3 make a pair: x1 is
    // handle 0 and y1 is handle 3.
    for (int k = 0; k < 3; ++k) line(shown((*points[k])[j]) + " <-> " + shown((*points[k + 3])[j]));
  }
  const int32_t n = in.paramlist != nullptr ? std::min<int32_t>(std::min(in.ipmax, IPMAX), HandleCount(in.paramlist)) : 0;
  for (int32_t ip = 0; ip < n; ++ip) {
    const CsoundParameter p = (*(*p_CsInstrument)[j].paramlist)[ip];
    const std::string pname = Text(p.name);
    // A parameter without name is left out of the profile, even if it has arguments.
    if (pname.empty()) continue;
    std::string head = Format("\rParameter ‘%s’"_mr, pname.c_str());
    if (p.startindex > 0) head += " start argument " + Number(p.startindex);
    if (p.endindex > 0) head += ", end argument " + Number(p.endindex);
    if (p.table > 0) head += ", table argument " + Number(p.table);
    head += ", GEN" + Gen(p.GENtype);
    line(head);
    line("Default value = " + FixedText(p.defaultvalue, 3));
    line(std::string("Combination type = ") + (p.combinationtype == MULT ? "multiplicative" : "additive"));
    const std::string pcomment = Text(p.comment);
    if (!pcomment.empty()) line("Comment: " + pcomment);
  }
  line("\r----------------------------------");
  return out;
}

// Tells whether arg may not be used for the field given by more and item: 1 after the user has
// been told and the field marked, 0 when the number can be taken.
int BadParameter(int j, bool more, int arg, int item) {
  plat::DialogPtr d = more ? MoreDialog() : MainDialog();
  static const char* const kReserved[] = {"Argument 1 is reserved for instrument index. Use minimum 4",
                                          "Argument 2 is reserved for timing. Use minimum 4",
                                          "Argument 3 is reserved for duration. Use minimum 4"};
  if (arg >= 1 && arg <= 3) {
    Refuse(d, item, kReserved[arg - 1]);
    return 1;
  }
  if (!IsInstrumentSlot(j)) return 0;
  // The slot holds what was read so far of this reading and the former values of the
  // rest: the field just typed is the one refused.
  for (const ArgumentField& f : ArgumentFields(j)) {
    // The field being typed is skipped, so entering again the 5 it already holds is no conflict.
    // Fields not read yet count with their former values: to exchange 4 and 5 between two fields,
    // one of them must first be given another number. Empty fields hold -1, which the reader's
    // numbers, 1 or more, do not match.
    if ((f.more == more && f.item == item) || f.held != arg) continue;
    // The number proposed is one above the stored argument count: 13 when iargmax is 12. The
    // reader stores a new count in its last step, so this is still the count from before the
    // reading.
    Refuse(d, item,
           Format("Argument #%ld is already assigned to another control. You may choose %ld", static_cast<long>(arg),
                  static_cast<long>((*p_CsInstrument)[j].iargmax + 1)));
    return 1;
  }
  return 0;
}

namespace {

// The reading of both dialogs into slot j, step by step; each step returns 1 to go on,
// or the reader's result.
class InstrumentReader {
 public:
  explicit InstrumentReader(int j) : j_(j), d_(MainDialog()), more_(MoreDialog()) {}

  // The order of the steps carries meaning. The number and the name come before DefaultChannel,
  // which needs both; Arguments comes before Range, which looks at the pitchbend start argument;
  // and ArgumentCount comes last because it relies on the highest argument met by the other steps.
  ReturnCode Run() {
    ReturnCode r = NumberAndNames();
    if (r == 1) r = Arguments();
    if (r == 1) r = Range();
    if (r == 1) r = EndArguments();
    if (r == 1) r = Comment();
    if (r == 1) r = DefaultChannel();
    if (r == 1) r = Tables();
    if (r == 1) Points();
    if (r == 1 && more_ != nullptr) r = Parameters();
    if (r == 1) r = ArgumentCount();
    // Cleared after a refusal too, since the steps before it may already have stored new mapping
    // points.
    CompiledRegressions = 0;
    return r;
  }

 private:
  // Inside the class this name hides the free function Number, so the methods here use
  // std::to_string to write a number. Argument hides its free namesake in the same way.
  int32_t& Number() { return (*p_CsInstrumentIndex)[j_]; }
  CsoundInstrument& Instrument() { return (*p_CsInstrument)[j_]; }

  ReturnCode NumberAndNames() {
    // Read without strictness: a text that is no number counts as missing and is dealt with in the
    // branches below.
    const Field f = ReadField(d_, kNumberItem, false);
    if (f.read == Read::Number) {
      const long v = f.Whole();
      if (v < 1) {
        // The slot loses its former number before the refusal, so it does not go on under a number
        // that the dialog no longer shows.
        Number() = -1;
        return Refuse(d_, kNumberItem,
                      Format("Instrument index should be a positive integer. Can't accept ‘%ld’"_mr, v));
      }
      // Numbers must be unique, because channels and score statements refer to an instrument by
      // number, and searches such as NameOfNumber stop at the first slot that carries it.
      for (int s = 0; s < Jinstr; ++s) {
        if (s == j_ || (*p_CsInstrumentIndex)[s] != v) continue;
        Number() = -1;
        return Refuse(d_, kNumberItem,
                      Format("Index %ld is already attributed to instrument %s", v, InstrumentName(s)));
      }
      Number() = static_cast<int32_t>(v);
    } else if (Jinstr == 1) {
      // The sole slot of the table may go without a number, as the default slot does. It cannot
      // get a default channel then, since CheckMinimumSpecsForInstrument asks for a number above
      // 0.
      Number() = -1;
    } else {
      return Refuse(d_, kNumberItem, "Index of instrument is missing");
    }
    if (StoreText(&(*pp_CsInstrumentName)[j_], ReadText(d_, kNameItem)) != OK) return ABORT;
    std::string orchestra = FieldText(d_, wCsoundInstruments, kOrchestraItem);
    // The longest name accepted has 31 characters, the terminator taking the 32nd place. A longer
    // one stops the reading before the stored name is touched.
    if (orchestra.size() >= static_cast<std::size_t>(kOrchestraNameSize)) {
      char name[kFieldSize];
      std::snprintf(name, sizeof name, "%s", orchestra.c_str());
      TooLongFileName(name, d_, wCsoundInstruments, kOrchestraItem);
      return 0;
    }
    if (!orchestra.empty() && orchestra[0] == '?') orchestra.clear();
    // One name serves the whole table, so reading any slot's dialog replaces it for every
    // instrument.
    std::snprintf(CsoundOrchestraName, sizeof CsoundOrchestraName, "%s", orchestra.c_str());
    return 1;
  }

  // An argument field: empty stores -1; a number must be 1 or more and free. *out
  // takes it, and M follows it.
  ReturnCode Argument(plat::DialogPtr d, bool more, int item, int32_t* out, const char* message) {
    const Field f = ReadField(d, item);
    if (f.read == Read::Refused) return 0;
    if (f.read == Read::Empty) {
      *out = -1;
      return 1;
    }
    const long v = f.Whole();
    // message must contain exactly one %ld, which takes v. A fraction is cut before this test, so
    // 1/2 arrives as 0 and is refused.
    if (v < 1) return Refuse(d, item, Format(message, v));
    if (v > kMaxArgument)
      return Refuse(d, item, Format("Argument index should be in range 1..%ld. Can't accept ‘%ld’"_mr,
                                    static_cast<long>(kMaxArgument), v));
    // This also refuses 1, 2 and 3, so an argument that passes lies in 4..kMaxArgument. *out is
    // still untouched at this point, and the refusal is passed on as ABORT rather than 0.
    if (BadParameter(j_, more, static_cast<int>(v), item)) return ABORT;
    *out = static_cast<int32_t>(v);
    highest_ = std::max(highest_, *out);
    return 1;
  }
  // Reads into a copy and writes the array after success, so a refused entry leaves the former
  // argument in the slot.
  ReturnCode Argument(int item, Hdl<int32_t> array, const char* message = kIndexMessage) {
    int32_t v = (*array)[j_];
    const ReturnCode r = Argument(d_, false, item, &v, message);
    if (r == 1) (*array)[j_] = v;
    return r;
  }

  ReturnCode Arguments() {
    ReturnCode r = Argument(kDilationItem, p_CsDilationRatioIndex);
    if (r == 1) r = Argument(kAttackItem, p_CsAttackVelocityIndex, "Argument should be a positive integer. Can't accept ‘%ld’"_mr);
    if (r == 1) r = Argument(kReleaseItem, p_CsReleaseVelocityIndex);
    if (r == 1) r = Argument(kPitchItem, p_CsPitchIndex);
    for (int i = 0; r == 1 && i < kControls; ++i) r = Argument(kRows[i].start, *kCsoundControls[i].start);
    // Pitchbend's end argument alone is read at this point. EndArguments takes the other four,
    // from row 1 on, once Range has accepted the pitchbend settings.
    if (r == 1) r = Argument(kRows[0].end, *kCsoundControls[0].end);
    return r;
  }

  ReturnCode Range() {
    const Field f = ReadField(d_, kRangeItem);
    if (f.read == Read::Refused) return 0;
    if (f.read == Read::Number) {
      Instrument().pitchbendrange = f.Value();
      return 1;
    }
    Instrument().pitchbendrange = -1.;
    // The start argument was stored by Arguments just before. The pitch format comes from the
    // slot, because no step of the reader looks at its radios; it must be up to date there before
    // the reading begins.
    if ((*p_CsPitchFormat)[j_] == CPS && (*p_CsPitchBendStartIndex)[j_] == -1) {
      RefuseValue("With the ‘cps’ option either a pitchbend range or a pitchbend argument should be specified"_mr);
      Mark(d_, kRows[0].start);
      plat::SelectDialogItemText(d_, kRangeItem, 0, 32767);
      return 0;
    }
    return 1;
  }

  ReturnCode EndArguments() {
    ReturnCode r = 1;
    for (int i = 1; r == 1 && i < kControls; ++i) r = Argument(kRows[i].end, *kCsoundControls[i].end);
    return r;
  }

  ReturnCode Comment() {
    return StoreText(&(*pp_CsInstrumentComment)[j_], ReadText(d_, kCommentItem)) == OK ? 1 : ABORT;
  }

  ReturnCode DefaultChannel() {
    const int32_t number = Number();
    const Field f = ReadField(d_, kChannelItem);
    if (f.read == Read::Refused) return 0;
    const long channel = f.read == Read::Number ? f.Whole() : 0;
    // An empty field and a typed 0 mean the same: the instrument gives up its default channel.
    if (channel == 0) {
      if (const int c = ChannelOf(number); c > 0) WhichCsoundInstrument[c] = kNoInstrument;
      return 1;
    }
    // A channel remembers its instrument by number, so one without a number or a name cannot be
    // given a channel. This is tested before the range: channel 17 for a nameless instrument first
    // brings the alert about the instrument.
    if (channel > 0 && CheckMinimumSpecsForInstrument(j_) != 1) return 0;
    // Besides informing the user, this bounds the index into WhichCsoundInstrument, which has 17
    // elements.
    if (channel < 1 || channel > kChannels)
      return Refuse(d_, kChannelItem,
                    Format("Default channel should be in range 1..%ld. Can't accept %ld", static_cast<long>(kChannels),
                           channel));
    const int held = WhichCsoundInstrument[channel];
    if (held == number) return 1;
    // Another instrument's channel is given up only when the user says so; an
    // instrument number that no instrument carries any more is simply replaced.
    if (held > 0 && Carried(held)) {
      const std::string question = Format("Channel %ld is already assigned to instrument %s. Forget it", channel,
                                          NameOfNumber(held).c_str());
      if (Answer(question.c_str(), 'N') != YES) {
        // Declining is not an error: the field goes back to the channel the instrument has now, or
        // to blank, and the reading continues.
        const int c = ChannelOf(number);
        Show(d_, kChannelItem, c > 0 ? std::to_string(c) : std::string());
        return 1;
      }
    }
    // The old channel is released before the new one is taken. Moving instrument 3 from channel 2
    // to channel 5 leaves channel 2 with none, and an instrument that held channel 5 loses it by
    // being overwritten.
    if (const int c = ChannelOf(number); c > 0) WhichCsoundInstrument[c] = kNoInstrument;
    WhichCsoundInstrument[channel] = number;
    return 1;
  }

  ReturnCode Tables() {
    for (int i = 0; i < kControls; ++i) {
      const CsoundControl& c = kCsoundControls[i];
      // As with the other arguments, v is a copy that goes back into the slot after success.
      int32_t v = Instrument().*c.table;
      const ReturnCode r = Argument(d_, false, kRows[i].table, &v, kIndexMessage);
      if (r != 1) return r;
      Instrument().*c.table = v;
    }
    for (int i = 0; i < kControls; ++i) {
      const Field f = ReadField(d_, kRows[i].gen);
      if (f.read == Read::Refused) return 0;
      // An empty GEN field becomes 7, the same default that DefaultParameter gives.
      Instrument().*kCsoundControls[i].gen = f.read == Read::Number ? static_cast<int32_t>(f.Whole()) : 7;
    }
    return 1;
  }

  void Points() {
    for (int i = 0; i < kControls; ++i) {
      Hdl<double>* points = MappingPointsOf(kCsoundControls[i].control);
      for (int k = 0; k < kMappingPoints; ++k) {
        // Read without strictness, so this step cannot fail: whatever is not a number leaves the
        // point unset.
        const Field f = ReadField(d_, kRows[i].points + k, false);
        (*points[k])[j_] = f.read == Read::Number ? f.Value() : Infpos1;
      }
    }
  }

  CsoundParameter& Parameter(int ip) { return (*(*p_CsInstrument)[j_].paramlist)[ip]; }

  ReturnCode Parameters() {
    // The dialog has IPMAX rows whatever the slot holds, so the list is completed first; otherwise
    // Parameter(ip) could reach beyond it. Reading this dialog thus leaves ipmax at IPMAX even
    // when the rows are blank.
    if (CompleteParameterList(j_) != OK) return ABORT;
    for (int ip = 0; ip < IPMAX; ++ip) {
      const ReturnCode r = ParameterRow(ip);
      if (r != 1) return r;
    }
    return 1;
  }

  // A field of the row that needs the row's start argument.
  ReturnCode NeedsStart(int ip) {
    // This looks at the slot, not at the dialog, so it is valid only after ParameterRow has stored
    // the row's start argument.
    if (Parameter(ip).startindex >= 1) return 1;
    return Refuse(more_, MoreStartItem(ip), "Start index should be specified");
  }

  ReturnCode ParameterRow(int ip) {
    {
      CsoundParameter& p = Parameter(ip);
      // The row's former arguments are cleared so that they do not clash with its new ones: a row
      // that held start 8 and end 9 can take start 9 and end 10. Rows further down still count
      // with their former values.
      p.startindex = p.endindex = p.table = p.nameindex = -1;
    }
    const Field deflt = ReadField(more_, MoreDefaultItem(ip));
    if (deflt.read == Read::Refused) return 0;
    // The combination type is taken from the slot, as the reader does not look at the radios.
    const bool mult = Parameter(ip).combinationtype == MULT;
    if (deflt.read == Read::Number) {
      const double v = deflt.Value();
      // A factor near 0 would wipe out the value it multiplies. The limits themselves are allowed:
      // 0.005 is refused, 0.01 is accepted.
      if (mult && v > -0.01 && v < 0.01) {
        // The neutral factor goes into both slot and field, so that confirming the dialog again
        // passes this test.
        Parameter(ip).defaultvalue = 1.;
        RefuseValue("Can't accept default value because it is close to zero and the combination type is multiplicative");
        Show(more_, MoreDefaultItem(ip), "1.000");
        plat::SelectDialogItemText(more_, MoreDefaultItem(ip), 0, 32767);
        return 0;
      }
      Parameter(ip).defaultvalue = v;
    } else {
      // The neutral value for the combination: multiplying by 1 or adding 0 changes nothing.
      Parameter(ip).defaultvalue = mult ? 1. : 0.;
    }
    const Field gen = ReadField(more_, MoreGENItem(ip));
    if (gen.read == Read::Refused) return 0;
    Parameter(ip).GENtype = gen.read == Read::Number ? static_cast<int32_t>(gen.Whole()) : 7;
    // One variable serves the three arguments of the row. Argument sets it to -1 for an empty
    // field, so no number carries over from one field to the next.
    int32_t v = -1;
    ReturnCode r = Argument(more_, true, MoreTableItem(ip), &v, kIndexMessage);
    if (r != 1) return r;
    Parameter(ip).table = v;
    r = Argument(more_, true, MoreStartItem(ip), &v, kIndexMessage);
    if (r != 1) return r;
    Parameter(ip).startindex = v;
    const Field end = ReadField(more_, MoreEndItem(ip));
    if (end.read == Read::Refused) return 0;
    // The end field is looked at here just to see whether it holds a number, so that a missing
    // start is reported before the end argument's own checks. The field marked is then the start,
    // not the end.
    if (end.read == Read::Number && (r = NeedsStart(ip)) != 1) return r;
    r = Argument(more_, true, MoreEndItem(ip), &v, kIndexMessage);
    if (r != 1) return r;
    Parameter(ip).endindex = v;

    std::string name = ReadText(more_, MoreNameItem(ip));
    if (name.empty()) {
      MyDisposeHandle(&Parameter(ip).name);
    } else {
      // A named parameter must have a start argument; a nameless row may do without, and keeps the
      // name index of -1 set at the top.
      if ((r = NeedsStart(ip)) != 1) return r;
      CStringHandle h = Parameter(ip).name;
      if (StoreText(&h, name) != OK) return ABORT;
      Parameter(ip).name = h;
      std::vector<char> interned(name.begin(), name.end());
      interned.push_back('\0');
      const int index = FixStringConstant(interned.data());
      // The first five string constants belong to the standard controls, so a further parameter
      // must have an index of 5 or more. The name is already stored at this point, but nameindex
      // stays -1.
      if (index >= 0 && index < kControls) {
        RefuseValue("This name is reserved to predefined parameters");
        plat::SelectDialogItemText(more_, MoreNameItem(ip), 0, 32767);
        return 0;
      }
      Parameter(ip).nameindex = index >= 0 ? index : -1;
    }
    const std::string comment = ReadText(more_, MoreCommentItem(ip));
    if (comment.empty()) {
      MyDisposeHandle(&Parameter(ip).comment);
    } else {
      CStringHandle h = Parameter(ip).comment;
      if (StoreText(&h, comment) != OK) return ABORT;
      Parameter(ip).comment = h;
    }
    return 1;
  }

  ReturnCode ArgumentCount() {
    const Field f = ReadField(d_, kArgumentsItem);
    if (f.read == Read::Refused) return 0;
    if (f.read == Read::Empty) {
      // Without an entry the count is the highest argument in use, or 3 when the instrument has no
      // argument of its own.
      Instrument().iargmax = highest_;
      return 1;
    }
    const long v = f.Whole();
    // A count that is too small is raised rather than refused: with 9 the highest argument, an
    // entry of 6 becomes 9 after an alert. An entry of 12 is kept as it is further down, leaving
    // arguments 10 to 12 without a control.
    if (v < highest_) {
      Alert1(Format("The number of arguments in this instrument has been readjusted to #%ld",
                    static_cast<long>(highest_))
                 .c_str());
      Show(d_, kArgumentsItem, std::to_string(highest_));
      Instrument().iargmax = highest_;
      return 1;
    }
    if (v > kMaxArgument)
      return Refuse(d_, kArgumentsItem, Format("The number of arguments should be in range %ld..%ld. Can't accept %ld",
                                              static_cast<long>(highest_), static_cast<long>(kMaxArgument), v));
    Instrument().iargmax = static_cast<int32_t>(v);
    return 1;
  }

  static constexpr const char* kIndexMessage = "Argument index should be a positive integer. Can't accept ‘%ld’"_mr;

  const int j_;
  plat::DialogPtr d_;
  plat::DialogPtr more_;
  // Starts at 3 because the instrument, the start date and the duration are present in any
  // statement.
  int32_t highest_ = 3;   // the highest argument seen
};

}  // namespace

// With the window closed or j outside the table nothing is read and the result is OK, so a caller
// can go on with the slot as it stands.
ReturnCode GetCsoundInstrument(int j) {
  if (!IsInstrumentSlot(j) || MainDialog() == nullptr) return OK;
  return InstrumentReader(j).Run();
}

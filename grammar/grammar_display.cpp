/*
 * Writes a compiled grammar back as readable text at the end of an editable window, and lists the
 * alphabet with its homomorphism images in the Trace window. DisplayGrammar writes each
 * subgrammar's heading and passes its rules to ShowRule, which puts a rule together from left to
 * right through a Listing. The text goes in at the insertion point, so the selection has to stand
 * where the text belongs before writing starts. The helpers report an index that leads nowhere,
 * ShowRule turns that into ABORT, and DisplayGrammar then stops. One kshown table is carried
 * through all the rules of a listing, so a K parameter shows its initial value once.
 */
#include "grammar/grammar_display.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/flags.h"
#include "grammar/homomorphisms.h"
#include "grammar/item_printer.h"
#include "grammar/k_parameters.h"
#include "grammar/procedures.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/note_names.h"
#include "platform/macroman.h"

namespace {

constexpr int kPlain = 0;
constexpr int kBold = 1;
constexpr int kMaxFlagList = 100000;   // a longer list is a broken chain
constexpr double kTempoLimit = 2147483647.;

// The format must hold exactly one %ld. Text beyond 255 characters is cut, not overrun.
std::string Format(const char* format, long a) {
  char s[256];
  std::snprintf(s, sizeof s, format, a);
  return s;
}

std::string Format(const char* format, const char* a) {
  char s[512];
  std::snprintf(s, sizeof s, format, a);
  return s;
}

// A missing name gives "" and not null, so callers can hand the result straight to a %s. The
// pointer leads into the stored string, not into a copy.
const char* ProcedureName(int k) {
  if (p_GramProcedure == nullptr || k < 0 || k >= MaxProc || k >= HandleCount(p_GramProcedure)) return "";
  CStringHandle h = (*p_GramProcedure)[k];
  return h == nullptr ? "" : *h;
}

// Flags are numbered from 1 up to and including Jflag. Null means there is no such flag, and
// callers must test for it before formatting.
const char* FlagName(int32_t i) {
  if (p_Flagname == nullptr || i < 1 || i > Jflag || i >= HandleCount(p_Flagname)) return nullptr;
  CStringHandle h = (*p_Flagname)[i];
  return h == nullptr ? nullptr : *h;
}

int32_t FlagValue(int32_t i) {
  if (p_Flag == nullptr || i < 0 || i >= HandleCount(p_Flag)) return 0;
  return (*p_Flag)[i];
}

// Styled writing at the insertion point of a text window.
class Listing {
 public:
  explicit Listing(int w) : w_(w) {}
  // Sets the style for what is put next, so it has to come before Put. The helpers below go back
  // to plain when they succeed, and Broken does so for those that fail.
  void Style(int face, const plat::RGBColor& c) { Reformat(w_, -1, -1, face, TextColor(c), 0, 0); }
  void Bold() { Style(kBold, Black); }
  void Plain() { Style(kPlain, Black); }
  void Put(const std::string& s) { PrintBehind(w_, s.c_str()); }
  int w() const { return w_; }

 private:
  const int w_;
};

// A K parameter written in a rule: "K%ld", and its initial value the first time.
void PutK(Listing& out, int32_t k, char* kshown, bool mayShowValue) {
  out.Style(kPlain, Color[kControlColor]);
  std::string text = Format("K%ld", k);
  // The range test comes before kshown is read. With an initial value of 64, K3 is written "K3=64"
  // the first time and "K3" afterwards. When mayShowValue is false the mark is not set, so a later
  // mention still shows the value.
  if (kshown != nullptr && k >= 1 && k <= MAXPARAMCTRL && !kshown[k] && mayShowValue) {
    text += Format("=%ld", ParamInit[k]);
    kshown[k] = 1;
  }
  out.Put(text);
  out.Plain();
}

// The flags of a left argument; false at a flag that does not exist.
bool PutLeftFlags(Listing& out, Hdl<FlagOp> op, int showcurrent) {
  // The order must follow the operator constants from kFlagEqual to kFlagNotEqual, because the
  // operator minus kFlagEqual is the index here.
  static const char* const kOperators[] = {" /%s = ", " /%s < ", " /%s > ", " /%s ≤ "_mr, " /%s ≥ "_mr, " /%s ≠ "_mr};
  // The count ends the walk even when the chain loops back on itself.
  for (int n = 0; op != nullptr && n < kMaxFlagList; op = (*op)->next, ++n) {
    const FlagOp f = **op;
    const char* name = FlagName(f.flag);
    if (name == nullptr) return false;
    out.Style(kPlain, Color[kFlagColor]);
    // Here the flag's present value takes the place of the whole condition or increment: a flag x
    // holding 4 is written "/x: 4/" whatever the rule tests.
    if (showcurrent) {
      out.Put(Format(" /%s: ", name) + Format("%ld/ ", FlagValue(f.flag)));
    } else if (f.operator_ >= kFlagEqual && f.operator_ <= kFlagNotEqual) {
      out.Put(Format(kOperators[f.operator_ - kFlagEqual], name));
      // The kind tells how to read the value: 1 is the number of a K parameter, 2 the index of
      // another flag, anything else a plain number. A value of 2 thus gives "K2", the name of flag
      // 2, or "2".
      if (f.kind == 1) {
        out.Put(Format("K%ld/ ", f.value));
      } else if (f.kind == 2) {
        const char* other = FlagName(f.value);
        if (other == nullptr) return false;
        out.Put(Format("%s/ ", other));
      } else {
        out.Put(Format("%ld/ ", f.value));
      }
    } else if (f.increment > 0) {
      out.Put(Format(" /%s +", name) + Format("%ld/ ", f.increment));
    } else if (f.increment < 0) {
      // The minus sign is already in the format, so the value is negated: an increment of -3
      // becomes "/x -3/".
      out.Put(Format(" /%s -", name) + Format("%ld/ ", -static_cast<long>(f.increment)));
    } else {
      out.Put(Format(" /%s/ ", name));
    }
  }
  out.Plain();
  return true;
}

// The flags of a right argument; false at a flag that does not exist.
bool PutRightFlags(Listing& out, Hdl<FlagOp> op, int showcurrent) {
  for (int n = 0; op != nullptr && n < kMaxFlagList; op = (*op)->next, ++n) {
    const FlagOp f = **op;
    const char* name = FlagName(f.flag);
    if (name == nullptr) return false;
    out.Style(kPlain, Color[kFlagColor]);
    if (f.operator_ == kFlagAssign) {
      if (f.kind == 1) {
        out.Put(Format(" /%s = ", name) + Format("K%ld/", f.value));
      } else if (f.kind == 2) {
        const char* other = FlagName(f.value);
        if (other == nullptr) return false;
        out.Put(Format(" /%s = ", name) + Format("%s/ ", other));
      } else {
        out.Put(Format(" /%s = ", name) + Format("%ld/", f.value));
      }
    } else {
      if (f.increment > 0) out.Put(Format(" /%s +", name) + Format("%ld", f.increment));
      else out.Put(Format(" /%s -", name) + Format("%ld", -static_cast<long>(f.increment)));
      // The current value is added behind the increment and does not replace it, unlike in a left
      // argument: "/x +2: 5/".
      out.Put(showcurrent ? Format(": %ld/", FlagValue(f.flag)) : std::string("/"));
    }
  }
  out.Plain();
  return true;
}

// A remote context: " (" or " #(", its tokens, ")". False when they can't be printed.
bool PutContext(Listing& out, Hdl<RemoteContext> context) {
  // A rule without this context is no failure: nothing is written and the rule goes on.
  if (context == nullptr) return true;
  out.Bold();
  out.Put((*context)->positive ? " (" : " #(");
  out.Plain();
  TokenArray tokens = (*context)->p_context;
  TokenArray scratch = nullptr;
  const int r = PrintArg(0, 0, 0, 0, 0, 0, stdout, out.w(), &scratch, &tokens);
  if (r != OK) return false;
  out.Bold();
  out.Put(")");
  return true;
}

// Ends a line that could not be written.
ReturnCode Broken(Listing& out) {
  out.Plain();
  out.Put("\r");
  return ABORT;
}

bool IsEditableWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

// Subgrammars are counted from 1, so the table needs one record more than number_gram; hence the
// strict comparison with the handle's count.
bool HasSubgrammars(const GramRec* g) {
  return g != nullptr && g->p_subgram != nullptr && g->number_gram >= 1 && g->number_gram < HandleCount(g->p_subgram);
}

// The metronome in beats a minute; 0 without a clock.
double MetronomeTempo() {
  // Written as a negated test so that a NaN is turned away along with zero and negative values.
  if (!(Pclock > 0.)) return 0.;
  double p = 0., q = 0.;
  if (Simplify(kTempoLimit, Qclock * 60., Pclock, &p, &q) == 1 && q > 0.) return p / q;
  // Used when the fraction can't be simplified within the limit. With Pclock 120 and Qclock 4, d
  // is 2 and the tempo 2, the same as 4 * 60 / 120. A Pclock below 60 makes d zero, and the result
  // is then 0 instead of a division by zero.
  const double d = std::floor(Pclock / 60.);
  return d > 0. ? Qclock / d : 0.;
}

// The name of an image: a terminal, or a note; false when it names nothing.
bool ImageName(int32_t image, std::string* out) {
  char note[kNoteTextSize];
  // Terminals and notes share one numbering: from kSimpleNoteBase on, the number is a note whose
  // key is the distance from that base, 0 to 127. Below it, the number is an index into p_Vok. On
  // false, *out is left as it was.
  if (image >= kSimpleNoteBase) {
    const int32_t key = image - kSimpleNoteBase;
    if (key > 127) return false;
    PrintNote(key, 0, -1, note);
    *out = note;
    return true;
  }
  if (p_Vok == nullptr || image < 0 || image >= Jvok || image >= HandleCount(p_Vok) || (*p_Vok)[image] == nullptr)
    return false;
  *out = *(*p_Vok)[image];
  return true;
}

}  // namespace

// Returns 1 when the rule was written, 0 when the window or the rule's indexes are not valid and
// nothing was written, and ABORT when the rule broke off midway; its line is then ended, but the
// part already written stays.
ReturnCode ShowRule(GramRec* p_gram, int igram, int irul, int w, int showcurrent, char* kshown, int label, int weight,
             int mode) {
  if (!IsEditableWindow(w) || !HasSubgrammars(p_gram)) return 0;
  if (igram < 1 || igram > p_gram->number_gram) return 0;
  const SubgramRec& sub = (*p_gram->p_subgram)[igram];
  if (sub.p_rule == nullptr || irul < 1 || irul > sub.number_rule || irul >= HandleCount(sub.p_rule)) return 0;
  // A copy of the record, so PrintArg receives the addresses of local handles and not of fields
  // inside the grammar's table. The token arrays behind them are still the grammar's own.
  RuleRec rule = (*sub.p_rule)[irul];
  Dirty[w] = 1;
  Listing out(w);

  out.Bold();
  if (label) out.Put(Format("gram#%ld", igram) + Format("[%ld]", irul));
  if (weight) {
    // The rule number is written once in either case: "gram#2[3] <50> " with a label, "[3] <50> "
    // without.
    if (!label) out.Put(Format("[%ld]", irul));
    out.Plain();
    // A K parameter takes precedence over the fixed weight. Its initial value is held back when an
    // increment follows, so "=64" and "-12" don't run together.
    if (rule.kweight > 0) {
      out.Put(" <");
      PutK(out, rule.kweight, kshown, rule.incweight == 0);
    } else if (rule.weight == kNoParamValue) {
      // kNoParamValue marks an unlimited weight here, so it is tested before the number is
      // printed.
      out.Put(" <∞"_mr);
    } else {
      out.Put(Format(" <%ld", rule.weight));
    }
    if (rule.incweight > 0) out.Put(Format("+%ld", rule.incweight));
    else if (rule.incweight < 0) out.Put(Format("-%ld", -static_cast<long>(rule.incweight)));
    if (showcurrent) out.Put(Format(":%ld", rule.currweight));
    out.Put("> ");
  } else {
    out.Put(label ? std::string(" ") : Format("[%ld] ", irul));
    out.Plain();
  }
  if (mode) {
    out.Bold();
    out.Put(Format("%s ", Mode[rule.mode >= 0 && rule.mode < kModes ? rule.mode : 0]));
    out.Plain();
  }

  out.Bold();
  // Each tool has two bits: bit 1 writes its name here, before the left argument, and bit 2 writes
  // it after the right argument. A tool with both is listed on both sides.
  for (int k = kFirstTool; k <= kLastTool; ++k)
    if (rule.tools[k - kFirstTool] & 1) out.Put(Format(k == kFirstTool ? "%s " : " %s ", ProcedureName(k)));
  out.Plain();

  if (!PutLeftFlags(out, rule.p_leftflag, showcurrent)) {
    if (Beta) Alert1("Err in flag list");
    return Broken(out);
  }
  if (!PutContext(out, rule.p_leftcontext)) return Broken(out);
  TokenArray scratch = nullptr;
  out.Plain();
  if (PrintArg(0, 0, 0, 0, 0, 0, stdout, w, &scratch, &rule.p_leftarg) != OK) return Broken(out);
  if (!PutContext(out, rule.p_rightcontext)) return Broken(out);

  out.Bold();
  out.Put(Format(" %s ", Arrow[rule.operator_ >= 0 && rule.operator_ < kArrows ? rule.operator_ : 1]));
  // An existing but empty right argument is spelled out, since the arrow would otherwise be
  // followed by nothing.
  if (rule.p_rightarg != nullptr && LengthOf(&rule.p_rightarg) == 0) {
    out.Put("lambda");
  } else {
    out.Plain();
    if (PrintArg(0, 0, 0, 0, 0, 0, stdout, w, &scratch, &rule.p_rightarg) != OK) return Broken(out);
  }

  if (!PutRightFlags(out, rule.p_rightflag, showcurrent)) {
    if (Beta) Alert1("Err in flag list");
    return Broken(out);
  }

  out.Bold();
  for (int k = kFirstTool; k <= kLastTool; ++k)
    if (rule.tools[k - kFirstTool] & 2) out.Put(Format(" %s ", ProcedureName(k)));
  if (rule.destru) out.Put(Format(" %s ", ProcedureName(kProcDestru)));
  // A repeat count held by a K parameter wins over a fixed one; at most one of the two is written.
  if (rule.repeatcontrol > 0) {
    out.Put(Format(" %s(", ProcedureName(kProcRepeat)));
    PutK(out, rule.repeatcontrol, kshown, true);
    out.Bold();
    out.Put(")");
  } else if (rule.repeat > 0) {
    out.Put(Format(" %s(", ProcedureName(kProcRepeat)) + Format("%ld", rule.repeat) + ")");
  }
  if (rule.failedgram > 0)
    out.Put(Format(" %s(", ProcedureName(kProcFailed)) + Format("%ld,", rule.failedgram) +
            Format("%ld", rule.failedrule) + ")");
  // A subgrammar number of 0 means no jump. Otherwise the subgrammar comes first and the rule
  // second, so a jump to rule 5 of subgrammar 2 ends in "(2,5)".
  if (rule.gotogram > 0)
    out.Put(Format(" %s(", ProcedureName(kProcGoto)) + Format("%ld,", rule.gotogram) +
            Format("%ld", rule.gotorule) + ")");
  out.Plain();
  out.Put("\r");
  ShowSelect(1, w);
  return 1;
}

// With full set, the grammar is listed with its headings, types and modes; otherwise the rules
// appear under a glossary heading. Returns 0 only when nothing could be listed: a rule that breaks
// off ends the listing early, but the result is still 1.
int DisplayGrammar(GramRec* p_gram, int w, int showcurrent, int showweights, int full) {
  if (!IsEditableWindow(w)) return 0;
  if (!HasSubgrammars(p_gram)) {
    if (Beta) Alert1("Err. DisplayGrammar(). Empty grammar");
    return 0;
  }
  const int useTextColor = UseTextColor;
  // The setting is global and is put back at the end. No return may be added between here and
  // there without restoring it.
  if (full && !showcurrent) UseTextColor = 1;
  char kshown[kKShownTable] = {};
  QMActivateWindow(-10, w);
  TextHandle th = TEH[w];
  // Remembered so that exactly the new text, with its leading line break, can be selected at the
  // end.
  const int32_t start = GetTextHandleLength(th);
  SetSelect(start, start, th);
  Listing out(w);
  out.Plain();
  out.Put("\r");

  if (full) {
    if (InitThere && p_InitScriptLine != nullptr) {
      // The start-up item is listed as its instruction line: the instruction table and
      // the encoded start-up item are not part of this build.
      out.Bold();
      out.Put("INIT: ");
      out.Plain();
      out.Put(std::string(*p_InitScriptLine) + "\r");
    }
  } else {
    out.Put("// ------------ GLOSSARY ------------\r\r");
  }

  bool broken = false;
  for (int i = 1; i <= p_gram->number_gram && !broken; ++i) {
    const SubgramRec sub = (*p_gram->p_subgram)[i];
    if (full && i >= 2) out.Put(Format("\r------------- SUBGRAMMAR #%ld --------------\r", i));
    if (full && sub.number_rule == 0) {
      Alert1(Format("Subgrammar %ld has no rules…"_mr, i).c_str());
      continue;
    }
    out.Bold();
    if (full) out.Put(std::string(SubgramType[sub.type >= 0 && sub.type < kSubgramTypes ? sub.type : 0]) + "\r");
    // Tempo and nature of time belong to the whole grammar, so they are written once, above the
    // rules of the first subgrammar.
    if (i == 1) {
      char line[256];
      std::snprintf(line, sizeof line, "%s(%.4f) ", ProcedureName(kProcMetronome), MetronomeTempo());
      out.Put(line);
      out.Put(std::string(ProcedureName(Nature_of_time ? kProcStriated : kProcSmooth)) + "\r");
    }
    bool tool = false;
    for (int k = kFirstTool; k <= kProcRandomize; ++k) {
      if (!sub.tools[k - kFirstTool]) continue;
      out.Put(Format("%s ", ProcedureName(k)));
      tool = true;
    }
    // A negative seed means none was given, while 0 is a real seed and is written. The line is
    // ended after a seed or any tool, so the first rule starts on a line of its own.
    if (sub.seed >= 0) out.Put(Format("%s(", ProcedureName(kProcSrand)) + Format("%ld) ", sub.seed) + "\r");
    else if (tool) out.Put("\r");
    for (int j = 1; j <= sub.number_rule; ++j) {
      PleaseWait();
      // Anything but 1 stops the listing, a rule refused with 0 as well as one broken off with
      // ABORT. The time patterns and the error count are then left out.
      if (ShowRule(p_gram, i, j, w, showcurrent, kshown, 0, showweights, full) != 1) {
        broken = true;
        break;
      }
    }
  }

  if (!broken) {
    out.Plain();
    if (Jpatt > 0 && p_Patt != nullptr && p_Ppatt != nullptr && p_Qpatt != nullptr) {
      out.Put("\rTIMEPATTERNS:\r");
      // The name, numerator and denominator lie in three parallel tables, so the index must stay
      // within each of them. An entry without a name is passed over.
      for (int32_t i = 0; i < Jpatt && i < HandleCount(p_Patt) && i < HandleCount(p_Ppatt) && i < HandleCount(p_Qpatt);
           ++i) {
        CStringHandle name = (*p_Patt)[i];
        if (name == nullptr) continue;
        out.Put(Format("%s = ", *name) + Format("%ld/", (*p_Ppatt)[i]) + Format("%ld  ", (*p_Qpatt)[i]));
      }
      out.Put("\r");
    }
    out.Put(Format("// %ld error(s)\r", N_err));
  }
  SetSelect(start, GetTextHandleLength(th), th);
  ShowSelect(1, w);
  UseTextColor = useTextColor;
  return 1;
}

ReturnCode ShowAlphabet() {
  if (!IsEditableWindow(wTrace)) return ABORT;
  // Writing marks the window as changed; the flag is put back at the end because a listing is no
  // edit of the user.
  const int dirty = Dirty[wTrace];
  TextHandle th = TEH[wTrace];
  const int32_t end = GetTextHandleLength(th);
  SetSelect(end, end, th);
  Listing out(wTrace);
  out.Plain();
  out.Put("\rALPHABET:\r");
  int result = 1;
  // Without homomorphisms there are no images to show, so only the terminals are listed, from
  // index 2 on; one without a name is skipped.
  if (Jhomo <= 0 || p_Homo == nullptr) {
    for (int32_t t = 2; t < Jvok; ++t) {
      std::string name;
      if (ImageName(t, &name)) out.Put(name + "\r");
    }
  } else {
    for (int32_t h = 0; h < Jhomo && h < HandleCount(p_Homo) && result == 1; ++h) {
      out.Style(kPlain, Color[kHomomorphismColor]);
      out.Put(Format("%s\r", (*p_Homo)[h]));
      out.Plain();
      Hdl<int32_t> image = (p_Image != nullptr && h < HandleCount(p_Image)) ? (*p_Image)[h] : nullptr;
      Hdl<int32_t> noteImage = (p_NoteImage != nullptr && h < HandleCount(p_NoteImage)) ? (*p_NoteImage)[h] : nullptr;
      for (int32_t t = 2; t < Jvok && result == 1; ++t) {
        std::string from, to;
        // A terminal outside the image table, or with no table at all, stands for itself, so it is
        // listed as "a --> a". Here a missing name is an error and ends the listing.
        const int32_t x = (image != nullptr && t < HandleCount(image)) ? (*image)[t] : t;
        if (!ImageName(t, &from) || !ImageName(x, &to)) {
          result = ABORT;
          break;
        }
        out.Put(from + " --> " + to + "\r");
      }
      for (int32_t k = 0; k < kNoteCount && noteImage != nullptr && k < HandleCount(noteImage) && result == 1; ++k) {
        const int32_t x = (*noteImage)[k];
        // Unlike terminals, notes that map to themselves are left out, so only the changed ones
        // appear.
        if (x == kSimpleNoteBase + k) continue;
        std::string from, to;
        if (!ImageName(kSimpleNoteBase + k, &from) || !ImageName(x, &to)) {
          result = ABORT;
          break;
        }
        out.Put(from + " --> " + to + "\r");
      }
      if (result == 1) out.Put("------------\r");
    }
    if (result != 1 && Beta) Alert1("Err. ShowAlphabet(). Image out of range");
  }
  ShowSelect(1, wTrace);
  Dirty[wTrace] = dirty;
  return result;
}

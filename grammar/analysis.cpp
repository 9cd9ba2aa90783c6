/*
 * Decides whether compiled rules can take an item back to the start symbol, and runs that test
 * over the items of a text selection. AnalyzeSelection cuts the selection into items and hands
 * each to AnalyzeBuffer, which repeats Analyze for as long as a replay is asked for. Analyze works
 * on copies: it may fit the item to a template, lets Descend rewrite the copy in place from the
 * last subgrammar to the first, then has ReducedToStart judge what is left. The verdict travels
 * through p_result, apart from the return code, so OK says that the analysis ran and not that the
 * item was accepted. Stop codes pass up unchanged through Descend, Analyze and AnalyzeBuffer.
 */
#include "grammar/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/clicked_word.h"
#include "core/dialog_items.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/item_printer.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_weights.h"
#include "grammar/templates.h"
#include "midi/tick_cycles.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "timing/item_reader.h"
#include "timing/item_timing.h"

namespace {

constexpr int kAnalyzeIndicator = 11;     // the control panel's analyse button
constexpr int32_t kAnalysisBuffer = 1000; // words an analysis may grow the item to, at least

// An index out of range or a window without a text handle is passed over silently, so callers need
// not check that the window exists.
void SelectEnd(int w) {
  if (!IsWindowIndex(w) || TEH[w] == nullptr) return;
  const int32_t end = GetTextLength(w);
  SetSelect(end, end, TEH[w]);
}

// A text whose format holds one "%s" (and maybe one "%ld" after it).
std::string Formatted(const char* format, const char* s, long n = 0) {
  // snprintf cuts a text that is too long for this buffer. The number is passed even when the
  // format has no "%ld"; printf functions ignore surplus arguments.
  char line[kMessageSize + kLineBuffSize];
  std::snprintf(line, sizeof line, format, s, n);
  return line;
}

// Only ABORT and QUIT come back as stop codes; every other result of PrintArg counts as OK, so a
// printing trouble does not end the analysis. The scratch array is freed before the result is
// looked at, hence on both outcomes.
ReturnCode PrintWork(TokenArray* pp) {
  TokenArray scratch = nullptr;
  const int r = PrintArg(0, 0, 1, 0, 0, 0, stdout, wTrace, &scratch, pp);
  MyDisposeHandle(&scratch);
  return r == ABORT || r == QUIT ? r : OK;
}

// Subgrammars count from 1. The index is checked against both the grammar's count and the size of
// the table itself, and RNDtype stands in when there is no such entry, so this can be called with
// no table loaded.
int TypeOf(int igram) {
  const SubgramRec* p = Gram.p_subgram != nullptr && igram >= 1 && igram <= Gram.number_gram &&
                                igram < HandleCount(Gram.p_subgram)
                            ? &(*Gram.p_subgram)[igram]
                            : nullptr;
  return p == nullptr ? RNDtype : p->type;
}

// The pause of step mode: OK to go on, ABORT or QUIT.
ReturnCode StepPause(int igram, int replay) {
  // Outside step mode this costs nothing and gives OK, so it can be called after every message.
  // Codes other than ABORT and QUIT mean "go on".
  if (!StepProduce) return OK;
  const int r = InterruptCompute(igram, &Gram, replay, TypeOf(igram), kAnalysis);
  return r == ABORT || r == QUIT ? r : OK;
}

// Holds a token array for the length of an analysis.
struct Owned {
  // The destructor frees the array on each way out of Analyze. CopyOf may be called again on the
  // same object, which reuses the array; the 2 extra words hold the end pair, which LengthOf
  // leaves out. It gives false when there is no room or the copy fails.
  TokenArray a = nullptr;
  ~Owned() { MyDisposeHandle(&a); }
  bool CopyOf(const TokenArray* p_src) {
    if (EnsureWords(&a, static_cast<int64_t>(LengthOf(p_src)) + 2) != OK) return false;
    return CopyBuf(p_src, &a) >= 0;
  }
};

// The start symbol alone after the leading numbers and tempo signs: the item was
// derived from it. Anything after it would be left unexplained.
bool ReducedToStart(TokenArray a) {
  // Walks pair by pair. For T1 5, T0 kSignStart, end, end the loop skips the number and stops with
  // i = 2; the start sign is then found at 2 and the end pair at 4, which gives true. One more
  // symbol after the start sign would stand at 4 and give false. A null array has 0 words and
  // gives false.
  const int32_t words = a == nullptr ? 0 : HandleCount(a);
  int32_t i = 0;
  // The bound is tested before the words are read, so asking for a pair past the array gives
  // false.
  auto at = [&](int32_t k, int32_t code, int32_t value) { return k + 1 < words && (*a)[k] == code && (*a)[k + 1] == value; };
  while (i + 1 < words) {
    const int32_t code = (*a)[i], value = (*a)[i + 1];
    if (code == T1 || (code == T0 && (value == kSignSpeed || value == kSignScale || value == kSignInverseScale ||
                                      value == kSignInverseSpeed)))
      i += 2;
    else
      break;
  }
  return at(i, T0, kSignStart) && at(i + 2, kEndMark, kEndMark);
}

// The descent from the last subgrammar to the first. OK (the work string is as far
// as the grammar took it) or a stop code.
ReturnCode Descend(TokenArray* pp_work, int* p_replay, int learn) {
  int g = Gram.number_gram;
  int startrule = 0;
  int64_t jumps = 0;
  // Flow instructions can send the descent round in circles, so jumps and restarts are each held
  // to this bound. With 3 subgrammars it is 3 * (MaxRul + 1) + 1. The product is taken in 64 bits
  // so that it cannot overflow an int.
  const int64_t maxjumps = static_cast<int64_t>(Gram.number_gram) * (MaxRul + 1) + 1;
  int64_t restarts = 0;
  while (g >= 1) {
    int32_t length = LengthOf(pp_work);
    int jumpgram = 0, jumprule = 0;
    const int r = ComputeInGram(pp_work, &Gram, g, startrule, &length, 0, p_replay, kAnalysis, learn, &jumpgram,
                                &jumprule);
    // A start rule serves for the one call that follows a jump; left set, it would make the next
    // subgrammar begin in its middle too.
    startrule = 0;
    // This ends the descent early without an error: the caller still judges the string as it now
    // stands.
    if (r == 0) return OK;
    if (r == FINISH) {
      --g;
      continue;
    }
    if (r == ABORT || r == QUIT) return r;
    if (r == kRestartCode || r == AGAIN) {
      // The analysis records no decision: the descent starts again from the top.
      if (++restarts > maxjumps) return ABORT;
      // The subgrammar index goes back to the last one, but nothing here restores the work string:
      // the new descent goes on from the words as they are.
      g = Gram.number_gram;
      continue;
    }
    if (r != OK) return r;
    // The target must be an existing subgrammar. Once the bound is passed, the jump is ignored and
    // control falls to the plain step down below, so the descent still comes to an end.
    if (jumpgram > 0 && jumpgram <= Gram.number_gram && ++jumps <= maxjumps) {
      g = jumpgram;
      startrule = jumprule;
      continue;
    }
    // This pause stands between two subgrammars. It is left out when StepProduce already pauses,
    // and after subgrammar 1, where nothing follows but the verdict.
    if (StepGrammars && !StepProduce && g > 1) {
      const int p = InterruptCompute(g, &Gram, *p_replay, TypeOf(g), kAnalysis);
      if (p == ABORT || p == QUIT) return p;
    }
    --g;
  }
  return OK;
}

// After learning: the counts are added to the written weights, kept as the written
// weights, or discarded, as the user says.
void EndLearning() {
  int mode = 0;
  // Mode 3 adds, 2 keeps and 0 discards. An answer that is neither YES nor NO leaves mode at 0,
  // and the second question is not asked.
  const int add = Answer("Add infered weights\rto current weights", 'Y');
  if (add == YES) {
    mode = 3;
  } else if (add == NO) {
    mode = Answer("Keep infered weights\rin current grammar", 'Y') == YES ? 2 : 0;
  }
  ResetRuleWeights(mode);
  // With mode 0 nothing was learned into the grammar, so the window is neither offered an update
  // nor marked as changed.
  if (mode != 0 && Answer("Update grammar window\rwith new weights", 'Y') == YES) {
    Dirty[wGrammar] = 1;
    AdjustWeights();
  }
}

// s points into the window's text and is not ended at the line's end, so n bounds the comparison:
// a prefix longer than the line is refused before strncmp. Empty prefixes are skipped because they
// would match every line.
bool IsLinkedFileLine(const char* s, std::size_t n) {
  for (int w = 0; w < WMAX; ++w) {
    const char* prefix = FilePrefix[w];
    if (prefix == nullptr || prefix[0] == '\0') continue;
    const std::size_t k = std::strlen(prefix);
    if (k <= n && std::strncmp(s, prefix, k) == 0) return true;
  }
  return false;
}

}  // namespace

// Without templates the loop runs once. With them each turn reads one template, matches a fresh
// copy of the item and descends; it ends at the first acceptance, or at the end of the list when
// alltemplates is set or nothing was accepted. The caller's item is left unchanged, which is what
// lets AnalyzeBuffer run it again.
ReturnCode Analyze(TokenArray* pp_item, int32_t* p_length, int* p_replay, int learn, int templates, int alltemplates,
            int32_t templatepos, int* p_result, const char* remark) {
  int noreplay = 0;
  if (p_replay == nullptr) p_replay = &noreplay;
  int result = kUndecided;
  if (p_result == nullptr) p_result = &result;
  *p_result = kUndecided;
  ProduceStackDepth = 0;
  if (pp_item == nullptr || *pp_item == nullptr) return OK;
  SelectEnd(wTrace);
  const bool remarked = remark != nullptr && remark[0] != '\0';
  // Every verdict message below takes its remark from here: the remark "A" becomes "[A] ", an
  // absent one the empty string, so "Item %saccepted" reads well in both cases.
  std::snprintf(LineBuff, sizeof LineBuff, "%s%s%s", remarked ? "[" : "", remarked ? remark : "", remarked ? "] " : "");

  if ((alltemplates && templates) || DisplayProduce) {
    if (remarked) {
      Print(wTrace, Formatted(">>> Analyzing item [%s]\r", remark).c_str());
    } else {
      Print(wTrace, ">>> Analyzing item: ");
      if (const int r = PrintWork(pp_item); r != OK) return r;
    }
    if (const int r = StepPause(1, *p_replay); r != OK) return r;
  }
  // The analysis mostly shortens the item: it may never need to ask for room.
  BufferSize = std::max(kAnalysisBuffer, LengthOf(pp_item) + 2);

  // kept is the item that every template starts from, work is the copy that gets rewritten, and
  // tbuf receives the template read last.
  Owned kept, work, tbuf;
  if (!kept.CopyOf(pp_item)) return ABORT;
  // Done once on kept, before the loop, so that each template meets the same expanded item. If
  // PolyMake fails without a stop code, the item is rejected and the call itself still gives OK.
  if (templates && (FoundPeriod(&kept.a) || HasStructure(kept.a))) {
    double maxseq = 0.;
    const int e = PolyMake(&kept.a, &maxseq, 0);
    if (e == ABORT || e == QUIT) return e;
    if (e != OK) {
      *p_result = kRejected;
      return OK;
    }
  }
  int32_t tpos = templatepos, number = 0;
  bool matched = false, accepted = false;
  for (;;) {
    // The previous turn's descent has rewritten work, so each template needs a new copy.
    if (!work.CopyOf(&kept.a)) return ABORT;
    if (templates) {
      const int t = ReadTemplate(wGrammar, tpos, &tpos, &tbuf.a, &number);
      if (t == ABORT) return ABORT;
      // The list of templates is exhausted. With alltemplates a later template may have left
      // kRejected behind: if template 1 was accepted and template 2 rejected, accepted is still
      // true and the final verdict is kAccepted.
      if (t == 0) {
        *p_result = accepted ? kAccepted : kRejected;
        if (!matched) {
          ShowMessage(1, wMessage, "Item matched no template…"_mr);
          if (const int r = StepPause(1, *p_replay); r != OK) return r;
          Print(wTrace, Formatted("Item %smatched no template…\r\r"_mr, LineBuff).c_str());
        }
        break;
      }
      const int m = MatchTemplate(&work.a, &tbuf.a);
      if (m == ABORT || m == QUIT) return m;
      // No match moves on to the template after this one; ReadTemplate has already advanced tpos.
      if (m != 1) continue;
      matched = true;
      // The template, holding the item's symbols, gives its structure; one in period
      // notation was matched expanded, and the item goes on as it is.
      if (!FoundPeriod(&tbuf.a) && !work.CopyOf(&tbuf.a)) return ABORT;
      if (DisplayProduce) {
        char line[kMessageSize];
        std::snprintf(line, sizeof line, "Item matched template [%ld], yielding:\r", static_cast<long>(number));
        Print(wTrace, line);
        if (const int r = PrintWork(&work.a); r != OK) return r;
      } else if (ScriptExecOn || alltemplates) {
        Print(wTrace, Formatted("Item %smatched template [%ld]\r", LineBuff, number).c_str());
      }
      if (ScriptExecOn || alltemplates || DisplayProduce) {
        if (const int r = StepPause(1, *p_replay); r != OK) return r;
      }
    }
    if (ClearMarkers(&work.a) != OK) return ABORT;
    // This is the length before the descent, not that of what the descent leaves.
    if (p_length != nullptr) *p_length = LengthOf(&work.a);
    const int d = Descend(&work.a, p_replay, learn);
    if (d != OK) return d;

    if (ReducedToStart(work.a)) {
      *p_result = kAccepted;
      const std::string text = templates
                                   ? Formatted("Item %smatching template [%ld] accepted by grammar…"_mr, LineBuff, number)
                                   : Formatted("Item %saccepted by grammar…"_mr, LineBuff);
      ShowMessage(1, wMessage, text.c_str());
      Print(wTrace, (text + "\r\r").c_str());
      if (const int r = StepPause(1, *p_replay); r != OK) return r;
      // One acceptance settles the matter unless all templates were asked for; then it is
      // remembered while the rest are tried.
      if (!(templates && alltemplates)) break;
      accepted = true;
      continue;
    }
    *p_result = kRejected;
    ShowMessage(1, wMessage, Formatted("Item %srejected by grammar…"_mr, LineBuff).c_str());
    const std::string text = templates
                                 ? Formatted("Item %smatching template [%ld] rejected by grammar…\r"_mr, LineBuff, number)
                                 : Formatted("Item %srejected by grammar…\r"_mr, LineBuff);
    Print(wTrace, text.c_str());
    Print(wTrace, "Result of failed analysis:\r");
    if (const int r = PrintWork(&work.a); r != OK) return r;
    // With templates a rejection is provisional: the next one may still explain the item, and the
    // final verdict is set where the list ends.
    if (templates) continue;
    if (learn) return ABORT;
    // The user looks at what is left, then resumes or stops.
    const int r = InterruptCompute(1, &Gram, *p_replay, TypeOf(1), kAnalysis);
    ShowSelect(1, wTrace);
    return r;
  }
  ShowSelect(1, wTrace);
  return OK;
}

ReturnCode AnalyzeBuffer(TokenArray* pp_item, int learn, int templates, int alltemplates, int32_t templatepos,
                  int* p_result, const char* remark) {
  int result = kUndecided;
  if (p_result == nullptr) p_result = &result;
  *p_result = kUndecided;
  WaitForLastTicks();
  ++ComputeOn;
  // Both flags are cleared before the first run and not between replays.
  InitThere = FirstTime = 0;
  int r = OK;
  if (LengthOf(pp_item) > 0) {
    int32_t length = LengthOf(pp_item);
    int replay = 0;
    // Analyze raises replay through the pointer to ask for another run. Any stop code ends the
    // loop whatever replay says.
    do {
      r = Analyze(pp_item, &length, &replay, learn, templates, alltemplates, templatepos, p_result, remark);
    } while (r == OK && replay == 1);
  }
  // The test keeps the count from going below zero.
  if (ComputeOn > 0) --ComputeOn;
  return r;
}

// All places are offsets into the window's text: start and end bound the selection, pos is where
// the next item begins. Writing a mark lengthens the text, so the offsets after it must be moved
// before the next item is looked for.
int AnalyzeSelection(int learn) {
  if (!CompiledGr) return 0;
  const int w = LastEditWindow;
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  ShowWindowInFront(w);
  TextHandle th = TEH[w];
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, th);
  end = std::min(end, GetTextLength(w));
  SelectEnd(wTrace);
  if (start >= end) {
    Alert1("Can't analyze. No item selected…"_mr);
    if (ScriptExecOn) Print(wTrace, "\r§§§ Can't analyze.  No item selected…\r"_mr);
    return 0;
  }
  int templates = 0, alltemplates = 0;
  int32_t templatepos = -1;
  if (Gram.hastemplates) {
    // Giving up at either question returns before the weights or the indicator are touched.
    const int use = Answer("Use templates", 'Y');
    if (use == ABORT) return ABORT;
    templates = use == YES;
    if (templates) {
      templatepos = FirstTemplatePosition();
      const int first = Answer("Show only first matching template", 'Y');
      if (first == ABORT) return ABORT;
      alltemplates = first == NO;
    }
  }
  MaxDeriv = kDeftMaxDeriv;
  if (MakeComputeSpace(MaxDeriv) != OK) return 0;
  // Reset once, ahead of the loop, so that the counts build up over all the selected items.
  if (learn) ResetRuleWeights(1);
  SwitchOn(nullptr, wControlPannel, kAnalyzeIndicator);
  // Declared right after the button is lit, so that its destructor puts it out on every return
  // below.
  struct Indicator {
    ~Indicator() { SwitchOff(nullptr, wControlPannel, kAnalyzeIndicator); }
  } indicator;

  // The text is fetched anew at each use, because TextInsert below changes it and a pointer kept
  // across that call could be stale.
  auto text = [&]() { return WindowTextHandle(th); };
  auto lineEnd = [&](int32_t p) {
    while (p < end && text()[p] != '\r' && text()[p] != '\n') ++p;
    return p;
  };
  int32_t pos = start;
  // The header lines that name the project's documents are no items.
  while (pos < end) {
    int32_t p = pos;
    while (p < end && MySpace(text()[p])) ++p;
    const int32_t e = lineEnd(p);
    if (!IsLinkedFileLine(text() + p, static_cast<std::size_t>(e - p))) break;
    // Steps over the line break; a last line without one leaves pos at end, which stops the loop.
    pos = e < end ? e + 1 : e;
  }

  for (;;) {
    while (pos < end && (MySpace(text()[pos]) || text()[pos] == '\r' || text()[pos] == '\n')) ++pos;
    if (pos >= end) break;
    ShowMessage(0, wMessage, "Analyzing selection…"_mr);
    char remark[kRemarkSize] = "";
    {
      const int32_t e = lineEnd(pos);
      // The remark is read from a terminated copy, since the line in the window runs on into the
      // next. A line of 10 characters takes 11 bytes.
      CStringHandle line = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(e - pos + 1)));
      if (line == nullptr) return ABORT;
      std::memcpy(*line, text() + pos, static_cast<std::size_t>(e - pos));
      (*line)[e - pos] = '\0';
      GetInitialRemark(line, remark);
      MyDisposeHandle(&line);
    }
    TokenArray item = nullptr;
    int32_t itemEnd = end;
    // SelectionToBuffer is offered all that remains of the selection and reports through itemEnd
    // where the item stopped.
    SetSelect(pos, end, th);
    const int e = SelectionToBuffer(1, 0, w, &item, &itemEnd);
    if (e != 1) {
      MyDisposeHandle(&item);
      ShowWindowInFront(wTrace);
      return e == ABORT || e == QUIT ? e : 0;
    }
    itemEnd = std::min(std::max(itemEnd, pos), end);
    // Only the highlight is trimmed. For "a b" followed by a blank and a return, itemEnd is pos +
    // 5 and shown is pos + 3; the next search still resumes from itemEnd.
    int32_t shown = itemEnd;
    while (shown > pos && (text()[shown - 1] == '\r' || text()[shown - 1] == '\n' || MySpace(text()[shown - 1])))
      --shown;
    ShowWindowInFront(w);
    SetSelect(pos, shown, th);
    int result = kUndecided;
    const int r = AnalyzeBuffer(&item, learn, templates, alltemplates, templatepos, &result, remark);
    MyDisposeHandle(&item);
    if (r == ABORT || r == QUIT) return r;
    // Any other code becomes ABORT, as 0 would tell the caller that an item could not be encoded.
    if (r != OK) return ABORT;
    if (w != wTrace && result != kUndecided) {
      const char* mark = result == kAccepted ? "[PASSED] " : "[FAILED] ";
      // The mark goes to the start of the item's line, which may lie before the selection.
      int32_t linestart = pos;
      while (linestart > 0 && text()[linestart - 1] != '\r' && text()[linestart - 1] != '\n') --linestart;
      const int32_t n = static_cast<int32_t>(std::strlen(mark));
      SetSelect(linestart, linestart, th);
      TextInsert(mark, n, th);
      Dirty[w] = 1;
      // Both marks have 9 characters. With end at 50 and itemEnd at 30 they become 59 and 39.
      // start moves only if the mark went in before it; if the selection began at the line's
      // start, the mark becomes part of the selection.
      end += n;
      itemEnd += n;
      if (linestart < start) start += n;
    }
    pos = itemEnd;
  }
  SetSelect(start, end, th);
  ShowSelect(1, w);
  // Asked once, after the last item; a return from inside the loop does not come here.
  if (learn) EndLearning();
  return OK;
}

#include "timing/play_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/interaction_document.h"
#include "core/launching.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/ratio.h"
#include "core/replaced_characters.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compile_errors.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/encoder.h"
#include "grammar/glossary.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_readiness.h"
#include "timing/continuous_control.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/performance_engine.h"
#include "timing/phase_diagram.h"
#include "timing/time_setting.h"

int32_t Sel1, Sel2;
int Nplay;

void InitPlayPipelineGlobals() {
  Sel1 = Sel2 = 0;
  Nplay = 1;
  p_Initbuff = nullptr;
}

namespace {

// Beyond this a paragraph can't be a selection the system could encode.
constexpr std::size_t kMaxParagraph = 1u << 30;

bool IsReturn(char c) { return c == '\r' || c == '\n'; }

// An encodable selection is at most this long.
constexpr int32_t kMaxSelection = 32000;

// A message of the selection commands: a Trace line (with its period) under a
// script, else an alert.
void Tell(const char* text) {
  if (ScriptExecOn) {
    Print(wTrace, text);
    Print(wTrace, ".\r");
  } else {
    Alert1(text);
  }
}

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// Raises SelectOn for the life of the object.
struct Selecting {
  Selecting() { SelectOn = 1; }
  ~Selecting() { SelectOn = 0; }
};

}  // namespace

int ReadToBuff(int stripcomments, int multiline, int w, int32_t* p_pos, int32_t end, CStringHandle* p_buffer) {
  if (p_buffer == nullptr || *p_buffer == nullptr || p_pos == nullptr || MyGetHandleSize(*p_buffer) - 1 < 2)
    return ABORT;
  end = std::min(end, GetTextLength(w));
  if (*p_pos < 0) *p_pos = 0;
  if (*p_pos >= end) return 0;
  std::string text;
  int32_t i = *p_pos;
  int32_t next = end;   // where reading goes on after the paragraph
  char previous = '\0';
  for (; i < end; ++i) {
    const char c = GetTextChar(w, i);
    if (stripcomments && c == '*' && previous == '/' && !text.empty() && text.back() == '/') {
      text.pop_back();
      int32_t j = i + 1;
      while (j < end && !(GetTextChar(w, j) == '*' && j + 1 < end && GetTextChar(w, j + 1) == '/')) ++j;
      if (j >= end) {   // the text ends inside the comment, like a return
        i = end;
        break;
      }
      i = j + 1;   // onto the closing '/'
      previous = '\0';
      continue;
    }
    if (IsReturn(c)) {
      if (previous == kContinuation) {
        previous = c;
        continue;   // the sign already stands as a blank
      }
      if (c == '\n' && previous == '\r') {
        previous = c;
        continue;   // one line end
      }
      if (text.empty() || multiline) {
        previous = c;
        continue;
      }
      next = i + 1;
      break;
    }
    if (multiline && stripcomments && c == '[') {
      next = i;
      break;
    }
    text += c == kContinuation ? ' ' : Filter(c);
    previous = c;
    if (text.size() > kMaxParagraph) {
      *p_pos = i + 1;
      if (ScriptExecOn) Print(wTrace, "Too long paragraph in selection. Aborted.\r");
      else Alert1("Too long paragraph in selection");
      return 0;
    }
  }
  while (!text.empty() && (MySpace(text.back()) || text.back() == '\n')) text.pop_back();
  while (MyGetHandleSize(*p_buffer) - 1 < static_cast<Size>(text.size()) + 1) {
    CStringHandle grown = IncreaseSpace(*p_buffer);
    if (grown == nullptr) return ABORT;
    *p_buffer = grown;
  }
  std::memcpy(**p_buffer, text.c_str(), text.size() + 1);
  *p_pos = next;
  return 1;
}

int32_t ItemStart(int w, int32_t pos, int32_t end) {
  for (;;) {
    // Returns too: the paragraph copier passes over the returns before an item.
    while (pos < end && (MySpace(GetTextChar(w, pos)) || IsReturn(GetTextChar(w, pos)))) ++pos;
    if (pos >= end) return end;
    const char c = GetTextChar(w, pos);
    if (c == '/' && pos + 1 < end && GetTextChar(w, pos + 1) == '/') {
      // A comment line, as the line readers of the compilers take it.
      while (pos < end && !IsReturn(GetTextChar(w, pos))) ++pos;
      continue;
    }
    if (c != '[') return pos;
    while (pos < end && GetTextChar(w, pos) != ']') ++pos;
    if (pos >= end) return -1;
    ++pos;
  }
}

namespace {

// The refusal of an item is written into the Trace window only; it is a failure of
// the command too, told with that text up to the echo of the refused line ("???").
void TellRefusal(int32_t traceStart) {
  std::string why, line;
  for (int32_t i = std::max<int32_t>(traceStart, 0); i <= GetTextLength(wTrace); ++i) {
    const char c = i < GetTextLength(wTrace) ? GetTextChar(wTrace, i) : '\r';
    if (!IsReturn(c)) {
      line += c;
      continue;
    }
    if (line.rfind("???", 0) == 0) break;
    if (!line.empty()) why += (why.empty() ? "" : " ") + line;
    line.clear();
  }
  if (!why.empty()) TellFailure(why.c_str());
}

}  // namespace

int SelectionToBuffer(int loose, int multiline, int w, TokenArray* p_item, int32_t* p_end) {
  if (!CompiledPt) {
    const int r = CompilePatterns();
    if (r != OK) return r;
  }
  if (p_item == nullptr) return ABORT;
  if (*p_item != nullptr) MyDisposeHandle(p_item);
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  const Selecting selecting;
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  end = std::min(end, GetTextLength(w));
  start = ItemStart(w, start, end);
  if (start < 0 || start >= end) return 0;   // nothing, or a remark left open
  // The bound is the item's: a long selection of short items is encoded item by item.
  CStringHandle text =
      reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(std::min(end - start, kMaxSelection) + 4)));
  if (text == nullptr) {
    Tell("No data selected");
    return ABORT;
  }
  int32_t pos = start;
  const int r = ReadToBuff(1, multiline, w, &pos, end, &text);
  if (r != 1 || (*text)[0] == '\0') {
    MyDisposeHandle(&text);
    if (r == ABORT) return ABORT;
    Tell("No data selected");
    return 0;
  }
  if (std::strlen(*text) > static_cast<std::size_t>(kMaxSelection)) {
    MyDisposeHandle(&text);
    Tell("Selection larger than 32,000 chars.  Can't encode");
    return 0;
  }
  const int32_t traceStart = GetTextLength(wTrace);
  if (RefuseReplacedLine(w, start, *text)) {
    MyDisposeHandle(&text);
    if (!ScriptExecOn) TellRefusal(traceStart);
    return 0;
  }
  if (p_end != nullptr) *p_end = pos;
  const char* first = *text;
  const char* last = first + std::strlen(first) - 1;
  int status = 1;
  TokenArray item = Encode(loose, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
  MyDisposeHandle(&text);
  if (item == nullptr) {
    if (EmergencyExit) return ABORT;
    if (!ScriptExecOn) TellRefusal(traceStart);
    return status != 1 ? status : 0;
  }
  *p_item = item;
  return 1;
}

namespace {

// The glossary grammar has rules to derive with.
bool GlossaryHasRules() {
  return GlossGram.p_subgram != nullptr && GlossGram.number_gram >= 1 && HandleCount(GlossGram.p_subgram) >= 2 &&
         (*GlossGram.p_subgram)[1].number_rule > 0;
}

// The switches a pass of its own must not show or obey, set aside for its time.
class QuietDerivation {
 public:
  QuietDerivation() : display_(DisplayProduce), messages_(ShowMessages), limit_(UseBufferLimit) {
    DisplayProduce = ShowMessages = UseBufferLimit = 0;
  }
  ~QuietDerivation() {
    DisplayProduce = display_;
    ShowMessages = messages_;
    UseBufferLimit = limit_;
  }
  QuietDerivation(const QuietDerivation&) = delete;
  QuietDerivation& operator=(const QuietDerivation&) = delete;

 private:
  int display_, messages_, limit_;
};

// The item's glossary variables derived once through the glossary grammar. 1, or
// the derivation's result.
int GlossaryPass(TokenArray* pp_item) {
  if (!GlossaryHasRules() || !NeedGlossary(*pp_item)) return OK;
  MaxDeriv = kDeftMaxDeriv;
  const int made = MakeComputeSpace(kDeftMaxDeriv);
  if (made != OK) return made;
  QuietDerivation quiet;
  int32_t length = LengthOf(pp_item);
  int replay = 0, jumpgram = 0, jumprule = 0;
  return ComputeInGram(pp_item, &GlossGram, 1, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule);
}

}  // namespace

namespace {

// The phase diagram of one item, released on every path once it was made.
class EventSpace {
 public:
  EventSpace() = default;
  EventSpace(const EventSpace&) = delete;
  EventSpace& operator=(const EventSpace&) = delete;
  ~EventSpace() { Release(); }
  int Make() {
    made_ = true;
    return MakeEventSpace(&lastcolumn_);
  }
  // OK, or ABORT when a table could not be freed.
  int Release() {
    if (!made_) return OK;
    made_ = false;
    TempMemory = 0;
    TempMemoryUsed = 0;
    return ReleasePhaseDiagram(nmax, &lastcolumn_) == OK ? OK : ABORT;
  }
  Hdl<int32_t> LastColumn() const { return lastcolumn_; }

  int32_t kmax = 0, tmin = 0, tmax = 0, maxseq = 0, nmax = 0;

 private:
  bool made_ = false;
  Hdl<int32_t> lastcolumn_ = nullptr;
};

// The road from the expansion to the performance: PlayBuffer1 steps 5 to 10.
int ExpandAndPerform(TokenArray* pp_item, int displayonly, TokenArray* pp_copy) {
  // A request to play again that comes before the performance (the expansion and the
  // time-setting meet it as a pending EventState) adds one performance after the
  // first; the passes must not meet it again.
  bool onceMore = false;
  const auto takeRequest = [&onceMore] {
    if (EventState != AGAIN) return;
    EventState = NO;
    onceMore = true;
  };
  takeRequest();
  double maxseqapprox = 0.;
  int r;
  do {
    r = PolyMake(pp_item, &maxseqapprox, 1);
    if (r == AGAIN) takeRequest();
  } while (r == AGAIN);
  if (r == 3) return OK;
  if (r != OK) return r;

  EventSpace space;
  r = space.Make();
  if (r == OK) r = CheckLoadedPrototypes();
  if (r == OK) r = LoadInteraction(0);
  if (r != OK) {
    if (space.Release() != OK) r = ABORT;
    if (r == 0) ShowMessage(1, wMessage, "Item ignored");
    return r;
  }

  SetTimeOn = 1;
  r = TimeSet(*pp_item, &space.kmax, &space.tmin, &space.tmax, &space.maxseq, &space.nmax, space.LastColumn(),
              maxseqapprox);
  SetTimeOn = 0;
  if (r != OK && r != AGAIN) {
    const int released = space.Release();
    if (r == 0) ShowError(37, 0, 0);
    else if (r == ABORT) r = SkipFlag ? 0 : ABORT;
    if (released != OK && r != QUIT) r = SkipFlag ? 0 : ABORT;
    if (r == 0) ShowMessage(1, wMessage, "Item ignored");
    return r;
  }
  if (r == AGAIN) onceMore = true;
  takeRequest();
  int32_t* const kmax = &space.kmax;
  const int maxconc = space.nmax + 1;
  if (displayonly) {
    r = MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin, space.tmax, 0, 1, 0);
    if (r == AGAIN) r = OK;
  } else {
    r = OK;
    if (ShowGraphic && pp_item != &p_Initbuff && POLYconvert && !TempMemory && space.tmax > space.tmin) {
      int d = ShowPianoRoll ? MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin, space.tmax, 0, 1, 0)
                            : DrawItem(wGraphic, p_Instance, space.kmax, space.tmin, space.tmax, space.maxseq,
                                       space.nmax, space.LastColumn());
      if (d == AGAIN) {
        d = OK;
        onceMore = true;
      }
      takeRequest();
      if (d != OK && !onceMore) r = d;
    }
    while (r == OK) {
      r = MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin, space.tmax, 1, 0, 0);
      if (r == AGAIN || (r == OK && onceMore)) {
        // MakeSound ends on AGAIN while the request stands: it is answered here.
        if (EventState == AGAIN) EventState = NO;
        if (r == OK) onceMore = false;
        r = OK;
        continue;
      }
      break;
    }
  }
  if (space.Release() != OK) r = ABORT;
  if (r == 0) ShowMessage(1, wMessage, "Item ignored");
  return r;
}

}  // namespace

int PlayBuffer1(TokenArray* pp_item, int displayonly) {
  if (pp_item == nullptr || *pp_item == nullptr || LengthOf(pp_item) <= 0) return OK;
  CurrentChannel = 1;
  if (!NoVariable(pp_item) && UpdateGlossary() != OK) return ABORT;
  // The passes work on the item in place: a copy gives it back as it came.
  TokenArray copy = nullptr;
  if (!Improvize && !PlaySelectionOn && !displayonly) {
    copy = GiveSpaceFor<int32_t>(HandleCount(*pp_item));
    if (copy == nullptr) return ABORT;
    if (CopyBuf(pp_item, &copy) == ABORT) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
  }
  int result = displayonly ? OK : GlossaryPass(pp_item);
  if (result == OK) result = ExpandAndPerform(pp_item, displayonly, &copy);
  if (copy != nullptr) {
    if (CopyBuf(&copy, pp_item) == ABORT) result = ABORT;
    MyDisposeHandle(&copy);
  }
  TempMemory = 0;
  TempMemoryUsed = 0;
  return result;
}

int PlayBuffer(TokenArray* pp_item, int displayonly) {
  if (SoundOn) return 0;
  if (CheckMemory() != OK) return ABORT;
  NoAlphabet = Jvok <= 2;
  if (FirstTime && !displayonly) {
    if (p_Initbuff == nullptr) {
      if (Beta) Alert1("Err. PlayBuffer(). p_Initbuff = NULL");
      return ABORT;
    }
    const int r = PlayBuffer1(&p_Initbuff, 0);
    if (r != OK) return r;
    WaitABit(1000);
    FirstTime = 0;
  }
  if (Maxitems > 0 && !ShowGraphic && !DisplayItems) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Item #%ld", static_cast<long>(ItemNumber) + 1);
    ShowMessage(1, wMessage, line);
  }
  const int b = PlayBuffer1(pp_item, displayonly);
  if (!PlaySelectionOn) ++ItemNumber;
  if (b == QUIT) return QUIT;
  if (Maxitems > 0 && ItemNumber >= Maxitems && !displayonly) {
    SoundOn = 1;
    const int r = WaitForEmptyBuffer();
    SoundOn = 0;
    if (r != OK) return r;
    HideWindowOf(wMessage);
    return ABORT;
  }
  return b;
}

namespace {

// Both outputs off: the alert, the settings to the front. 0.
int OutputsOff(const char* what) {
  Alert1(what);
  QMActivateWindow(-10, wSettings);
  return 0;
}

// The output switches that let an item be heard or written.
bool AnyOutput() { return OutMIDI || OutCsound || WriteMIDIfile; }

// The alphabet recompiled when it is stale, or when the grammar names terminals of
// its own that it lacks. OK, or the compiler's failure.
int AlphabetReady() {
  if (CompiledAl && (CompiledGr || AddVoksInGrammar() <= VoksInGrammar)) return OK;
  const int r = CompileAlphabet();
  return r == OK ? OK : (r == 0 ? ABORT : r);
}

// Unsaved changes of these documents offered for saving, in this order. OK, or
// ABORT when the user cancelled.
int OfferSaving(std::initializer_list<int> windows) {
  for (const int w : windows)
    if (SaveCheck(w) == ABORT) return ABORT;
  return OK;
}

// Improvisation switched off for an object's life, then put back.
class NoImprovisation {
 public:
  NoImprovisation() : improvize_(Improvize) {
    Improvize = 0;
    SetButtons(1);
  }
  ~NoImprovisation() {
    Improvize = improvize_;
    SetButtons(1);
  }
  NoImprovisation(const NoImprovisation&) = delete;
  NoImprovisation& operator=(const NoImprovisation&) = delete;

 private:
  int improvize_;
};

// PlaySelectionOn raised for an object's life.
class PlayingSelection {
 public:
  PlayingSelection() { ++PlaySelectionOn; }
  ~PlayingSelection() {
    if (PlaySelectionOn > 0) --PlaySelectionOn;
  }
  PlayingSelection(const PlayingSelection&) = delete;
  PlayingSelection& operator=(const PlayingSelection&) = delete;
};

// Before an item with variables is derived from a selection: the K parameters from
// their initial values and the random sequence as the settings want it, the
// question asked at most once per command (*p_asked).
void PrepareDerivation(bool* p_asked) {
  Ctrlinit();
  if (!AllowRandomize) {
    ResetRandom();
    return;
  }
  if (UsedRandom && !ScriptExecOn && !AllItems && !AEventOn && !*p_asked) {
    *p_asked = true;
    if (Answer("Reset random sequence", 'N') == YES) ResetRandom();
  }
  UsedRandom = 0;
}

constexpr const char* kUseGrammar = "Selection contains variables. Use grammar to derive them";

// The selection of text window w, from start to end.
struct Selection {
  int32_t start = 0, end = 0;
};

Selection SelectionOf(int w) {
  Selection s;
  if (IsWindowIndex(w) && TEH[w] != nullptr) TextGetSelection(&s.start, &s.end, TEH[w]);
  return s;
}

void Restore(int w, const Selection& s) {
  if (IsWindowIndex(w) && TEH[w] != nullptr) SetSelect(s.start, s.end, TEH[w]);
}

}  // namespace

int PlayHandle(CStringHandle* p_text, int displayonly) {
  if (p_text == nullptr || *p_text == nullptr) {
    if (Beta) Alert1("Err. PlayHandle(). No text");
    return OK;
  }
  if (**p_text == nullptr || (**p_text)[0] == '\0') return OK;
  if (GetTuning() != OK) return ABORT;
  if (!AnyOutput() && !displayonly) return OutputsOff("Both MIDI and Csound outputs are inactive. Item can't be played");
  if (OfferSaving({wAlphabet, wInteraction, wGlossary, wGrammar}) != OK) return 0;
  if (AlphabetReady() != OK) return 0;
  if (!displayonly) {
    if (CompileRegressions() != OK) return 0;
    ResetMIDI(1);
    ForgetOldValues();
    if (ResetControllers) ResetMIDIControllers(0, 0, 1);
  }
  // The text is read from a copy of its own: playing may move or change the handle's block.
  const std::string text(**p_text, strnlen(**p_text, static_cast<std::size_t>(MyGetHandleSize(*p_text))));
  int result = 0;
  int derive = -1;   // the answer to the variables question, once asked
  bool askedRandom = false;
  for (std::size_t pos = 0; pos < text.size();) {
    ShownBufferSize = 0;
    SaidTooComplex = 0;
    while (pos < text.size() && (MySpace(text[pos]) || IsReturn(text[pos]) || text[pos] == '\0')) ++pos;
    if (pos >= text.size()) break;
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(pos, eol - pos);
    pos = eol;
    if (line.rfind("//", 0) == 0) continue;
    const char* first = line.c_str();
    const char* last = first + line.size() - 1;
    int status = 1;
    TokenArray item = Encode(1, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
    if (item == nullptr) {
      if (status == 1) continue;
      break;
    }
    int r = OK;
    {
      const PlayingSelection playing;
      if (!displayonly) ResetMIDI(1);
      const NoImprovisation still;
      if (NoVariable(&item)) {
        r = PlayBuffer(&item, displayonly);
      } else {
        if (derive < 0) {
          const int a = Answer(kUseGrammar, 'Y');
          if (a == ABORT) {
            MyDisposeHandle(&item);
            return OK;
          }
          derive = a == YES;
        }
        if (!derive) {
          r = PlayBuffer(&item, displayonly);
        } else {
          if (!(CompiledGr && CompiledGl)) {
            r = CompileCheck();
            if (r != OK) {
              MyDisposeHandle(&item);
              return r;
            }
            MyDisposeHandle(&item);
            first = line.c_str();
            last = first + line.size() - 1;
            status = 1;
            item = Encode(1, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
            if (item == nullptr) return status == 1 ? 0 : status;
          }
          PrepareDerivation(&askedRandom);
          r = ProduceItems(wStartString, 0, 0, &item);   // the production owns the item now
        }
      }
    }
    if (!displayonly) ResetMIDIfile();
    MyDisposeHandle(&item);
    result = r;
    if (r == ABORT || r == QUIT) return r;
  }
  return result;
}

int PlaySelection(int w) {
  if (CheckMemory() != OK || GetTuning() != OK) return ABORT;
  if (!AnyOutput()) return OutputsOff("Both MIDI and Csound outputs are inactive. Selection can't be played");
  if (IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr) LastComputeWindow = w;
  w = LastComputeWindow;
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  if (w == wScript) {
    EndWriteScript();
    return RunScript(wScript, 0);
  }
  ShowWindowInFront(w);
  const Selection selection = SelectionOf(w);
  const int32_t refusals = MemoryRefusals;
  int result = OK;
  {
    const NoImprovisation still;
    const PlayingSelection playing;
    result = [&]() -> int {
      ResetMIDI(1);
      if (OfferSaving({wAlphabet, wGrammar, wInteraction, wGlossary}) != OK) return ABORT;
      if (AlphabetReady() != OK) return ABORT;
      const int glossary = UpdateGlossary();
      if (glossary != OK) return glossary;
      if (CompileRegressions() != OK) return OK;   // nothing is played
      ForgetOldValues();
      if (ResetControllers) ResetMIDIControllers(0, 0, 1);
      if (InitThere == 1) FirstTime = 1;
      if (InitThere == 2 && p_InitScriptLine != nullptr) {
        if (ScriptExecOn == 0) {
          CurrentVref = TheVRefNum[wScript];
          CurrentDir = WindowParID[wScript];
        }
        ++ScriptExecOn;
        const int r = ExecScriptLine(nullptr, wScript, 0, 1, p_InitScriptLine, 0, nullptr, nullptr, nullptr);
        EndScript();
        if (r != OK) return r;
      }
      int r = OK;
      int derive = -1;
      bool askedRandom = false;
      for (int32_t pos = selection.start; pos < selection.end;) {
        // What follows the last item is no item.
        if (ItemStart(w, pos, selection.end) >= selection.end) break;
        SetSelect(pos, selection.end, TEH[w]);
        ShowSelect(1, w);
        ShowMessage(1, wMessage, "Playing selection…"_mr);
        Nplay = 1;
        ShownBufferSize = 0;
        SaidTooComplex = 0;
        TokenArray item = nullptr;
        int32_t next = selection.end;
        r = SelectionToBuffer(1, 0, w, &item, &next);
        if (r != OK) {
          MyDisposeHandle(&item);
          if (ScriptExecOn && r != ABORT) {
            Restore(w, selection);
            return OK;
          }
          return r;
        }
        const int32_t itemStart = pos;
        pos = std::max(next, pos + 1);
        if (!NoVariable(&item)) {
          if (derive < 0) {
            const int a = Answer(kUseGrammar, 'Y');
            if (a == ABORT) {
              MyDisposeHandle(&item);
              Restore(w, selection);
              return OK;
            }
            derive = a == YES;
          }
          if (derive) {
            MyDisposeHandle(&item);
            Sel1 = itemStart;
            Sel2 = selection.end;
            SetSelect(Sel1, Sel2, TEH[w]);
            r = CompileCheck();
            if (r != OK) return r;
            SetSelect(Sel1, Sel2, TEH[w]);
            PrepareDerivation(&askedRandom);
            r = ProduceItems(w, 0, 0, nullptr);
            if (r != OK) return r;
            ResetMIDI(1);
            continue;
          }
        }
        r = PlayBuffer(&item, 0);
        MyDisposeHandle(&item);
        if (r == ABORT || r == QUIT) {
          if (CyclicPlay) ResetMIDI(0);
          if (r == QUIT) return QUIT;
          Restore(w, selection);
          return OK;
        }
        ResetMIDI(1);
      }
      if (r == OK) Restore(w, selection);
      return r;
    }();
    ResetMIDIfile();
  }
  // A shortage is no success, whatever the step that met it.
  if (MemoryRefusals != refusals && (result == OK || result == ABORT)) result = ABORT;
  if (result == OK) {
    ShowWindowInFront(LastComputeWindow);
    ResetMIDI(1);
    if (ResetControllers) ResetMIDIControllers(1, 0, 0);
  }
  return result;
}

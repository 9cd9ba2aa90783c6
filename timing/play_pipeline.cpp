#include "timing/play_pipeline.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/replaced_characters.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "core/run_switches.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/encoder.h"
#include "grammar/glossary.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "scripts/execution.h"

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
  for (;;) {
    while (start < end && MySpace(GetTextChar(w, start))) ++start;
    if (start >= end || GetTextChar(w, start) != '[') break;
    while (start < end && GetTextChar(w, start) != ']') ++start;
    if (start >= end) return 0;   // a remark left open
    ++start;
  }
  if (start >= end) return 0;
  if (end - start > kMaxSelection) {
    Tell("Selection larger than 32,000 chars.  Can't encode");
    return 0;
  }
  CStringHandle text = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(end - start + 4)));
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
  if (RefuseReplacedLine(w, start, *text)) {
    MyDisposeHandle(&text);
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
  // The expansion, the phase diagram, the time-setting and the performance follow
  // here when they join the play road.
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
  return PlayBuffer1(pp_item, displayonly);
}

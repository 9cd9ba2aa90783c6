#include "timing/play_pipeline.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/run_state.h"
#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "scripts/execution.h"

int32_t Sel1, Sel2;

void InitPlayPipelineGlobals() { Sel1 = Sel2 = 0; }

namespace {

// Beyond this a paragraph can't be a selection the system could encode.
constexpr std::size_t kMaxParagraph = 1u << 30;

bool IsReturn(char c) { return c == '\r' || c == '\n'; }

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

int PlayBuffer(TokenArray* pp_item, int /*displayonly*/) {
  if (SoundOn) return 0;
  // The expansion, time-setting and performance join here; until then an item has
  // nothing to be performed with.
  if (pp_item == nullptr || *pp_item == nullptr) return OK;
  return OK;
}

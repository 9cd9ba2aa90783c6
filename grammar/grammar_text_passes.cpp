#include "grammar/grammar_text_passes.h"

#include <cstring>

#include "core/characters.h"
#include "core/messages.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/windows.h"

int32_t AddVoksInGrammar() {
  const int32_t end = GetTextLength(wGrammar);
  int32_t pos = 0, skipped = 0, count = 0;
  CStringHandle line = nullptr;
  PleaseWait();
  while (ReadLine(YES, wGrammar, &pos, end, &line, &skipped) == 1) {
    const char* s = *line;
    const int32_t length = static_cast<int32_t>(std::strlen(s));
    bool remark = false;
    for (int32_t i = 0; i <= length - 4; ++i) {
      const char c = s[i];
      if (remark) {
        if (c == ']') remark = false;
        continue;
      }
      if (c == '[') {
        remark = true;
        continue;
      }
      if (MySpace(c) && s[i + 1] == '\'') ++count;
      else if (c == '<' && s[i + 1] == '<') ++count;
      else if (c == '\xDC' && s[i + 1] == '\xDC') ++count;
    }
  }
  MyDisposeHandle(&line);
  StopWait();
  return count;
}

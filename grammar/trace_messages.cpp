#include "grammar/trace_messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"

int PrintTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  // Messages written without a line end of their own still begin on a line of their own.
  int32_t start = 0, end = 0;
  if (!text.empty() && text[0] != '\r' && TEH[wTrace] != nullptr && TextGetSelection(&start, &end, TEH[wTrace]) &&
      start > 0 && GetTextChar(wTrace, start - 1) != '\r')
    text.insert(0, 1, '\r');
  Print(wTrace, text.c_str());
  return 1;
}

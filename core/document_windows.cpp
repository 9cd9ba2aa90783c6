#include "core/document_windows.h"

#include <cstdio>
#include <string>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "scripts/execution.h"

namespace {

struct DefaultText {
  std::string text;
  int32_t selStart = 0, selEnd = 0;   // -1: to the end of the text
};

DefaultText DefaultContent(int w) {
  char buf[512];
  switch (w) {
    case wGrammar:
      std::snprintf(buf, sizeof buf,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base "
                    "file>\r%s<MIDI orchestra file>\r\r// Put grammar rules here\r\rCOMMENT:\rThis is an empty "
                    "grammar\xC9",
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {buf, 0, -1};
    case wAlphabet:
      std::snprintf(buf, sizeof buf,
                    "%s<sound-object file>\r%s<keyboard file>\r%s<interactive code file>\r%s<MIDI orchestra file>\r",
                    "-mi.", "-kb.", "-in.", "-or.");
      return {buf, 0, -1};
    case wStartString:
      return {"S\r", 2, 2};
    case wData:
      std::snprintf(buf, sizeof buf,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base "
                    "file>\r%s<MIDI orchestra file>\r<Generate or type items here>\r",
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {buf, 0, -1};
    case wScript:
      std::snprintf(buf, sizeof buf, "QM2 script\r// Here you may write a script (See ‘Script’ menu) or load a ‘%s’ script file.\r"_mr, "+sc.");
      return {buf, 11, -1};
    case wGlossary:
      std::snprintf(buf, sizeof buf,
                    "QM2 script\r// Here you may write the glossary (‘Define…’ instructions) or load a ‘%s’ glossary file.\r"_mr,
                    "-gl.");
      return {buf, 11, -1};
    case wInteraction:
      std::snprintf(buf, sizeof buf,
                    "QM2 script\r// Here you may write a script fixing the interactive environment (IN... instructions) or load a ‘%s’ interactive code file.\r"_mr,
                    "-in.");
      return {buf, 11, -1};
    case wCsoundTables:
      return {"f1 0 256 10 1 ; This table may be changed\r\r", 0, -1};
    default:
      return {};
  }
}

}  // namespace

// The least form of clearing: the text and its default, the orchestra's lines, the
// document flags. The save question and the per-window invalidations come with the
// document windows.
int ClearWindow(int flag, int w) {
  if (!IsWindowIndex(w)) return 0;
  if (Editable[w] && !LockedWindow[w] && w != wMessage && TEH[w] != nullptr) {
    if (ScriptExecOn && w == wTrace) return 1;
    TEH[w]->SetText(std::string());
    TEH[w]->SetSelection(0, 0);
    WindowFullAlertLevel[w] = 0;
    if (flag) {
      const DefaultText d = DefaultContent(w);
      TEH[w]->SetText(d.text);
      const int32_t len = static_cast<int32_t>(d.text.size());
      TEH[w]->SetSelection(d.selStart, d.selEnd < 0 ? len : d.selEnd);
    }
    if (vScroll[w]) plat::SetControlValue(vScroll[w], 0);
    SetVScroll(w);
    AdjustTextInWindow(w);
  }
  if (w == wMIDIorchestra && gpDialogs[w] != nullptr)
    for (int ch = 1; ch <= 16; ++ch) plat::SetDialogItemText(gpDialogs[w], ch, "[unknown instrument]");
  Created[w] = 0;
  Dirty[w] = 0;
  return 1;
}

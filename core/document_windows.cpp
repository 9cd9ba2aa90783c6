#include "core/document_windows.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/floating_dialogs.h"
#include "app/run_state.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/macroman.h"
#include "scripts/execution.h"

int UpdateDirty(int force, int w) {
  if (!IsWindowIndex(w)) return 1;
  if (ScriptExecOn && !ResumeStopOn) return 1;
  if (!force && Editable[w] && !HasFields[w] && TEH[w] != nullptr && TEH[w]->ModificationCount() == 0) return 1;
  const int owner = FindGoodIndex(w);
  if (!IsWindowIndex(owner)) return 1;
  if (owner == wSettings || (!Dirty[owner] && !LockedWindow[owner] && (NeedSave[owner] || HasFields[owner])))
    Dirty[owner] = 1;
  return 1;
}

namespace {

struct DefaultContent {
  std::string text;
  int32_t selStart = 0;   // -1: the end of the text
  int32_t selEnd = 0;     // -1: the end of the text
};

DefaultContent DefaultOf(int w) {
  char text[512];
  switch (w) {
    case wGrammar:
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r\r// Put grammar rules here\r\rCOMMENT:\rThis is an empty grammar…"_mr,
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wAlphabet:
      std::snprintf(text, sizeof text, "%s<sound-object file>\r%s<keyboard file>\r%s<interactive code file>\r%s<MIDI orchestra file>\r",
                    "-mi.", "-kb.", "-in.", "-or.");
      return {text, 0, -1};
    case wStartString:
      return {"S\r", -1, -1};
    case wData:
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r<Generate or type items here>\r",
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wScript:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script (See ‘Script’ menu) or load a ‘%s’ script file.\r"_mr, "+sc.");
      return {text, 11, -1};
    case wGlossary:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write the glossary (‘Define…’ instructions) or load a ‘%s’ glossary file.\r"_mr,
                    "-gl.");
      return {text, 11, -1};
    case wInteraction:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script fixing the interactive environment (IN... instructions) or "
                    "load a ‘%s’ interactive code file.\r"_mr,
                    "-in.");
      return {text, 11, -1};
    case wCsoundTables:
      return {"f1 0 256 10 1 ; This table may be changed\r\r", 0, -1};
    default:
      return {"", 0, 0};
  }
}

}  // namespace

int ClearWindow(int flag, int w) {
  if (!IsWindowIndex(w)) return 0;
  if (!ScriptExecOn) {
    const int r = SaveCheck(w);
    if (r != 1) return r;
  }
  if (Editable[w] && !LockedWindow[w] && w != wMessage && TEH[w] != nullptr) {
    if (ScriptExecOn && w == wTrace) return 1;
    TextHandle th = TEH[w];
    SelectBehind(0, GetTextHandleLength(th), th);
    th->Delete();
    if (flag) {
      const DefaultContent d = DefaultOf(w);
      TextInsert(d.text.data(), static_cast<int32_t>(d.text.size()), th);
      const int32_t len = GetTextHandleLength(th);
      SelectBehind(d.selStart < 0 ? len : d.selStart, d.selEnd < 0 ? len : d.selEnd, th);
    }
  }
  Created[w] = 0;
  Dirty[w] = 0;
  return 1;
}

int ForgetFileName(int w) {
  if (!IsWindowIndex(w)) return 1;
  FileName[w][0] = '\0';
  Weird[w] = IsText[w] = IsHTML[w] = Created[w] = 0;
  IsHTML[wCsoundTables] = 1;
  return 1;
}

#include "core/keyboard_document.h"

#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/window_table.h"
#include "core/windows.h"

int LoadKeyboard(int16_t refnum) {
  // The keyboard document's reader joins with its writer; until then the tokens in
  // force stay, and the name is kept so that the alphabet still names it.
  CloseMe(&refnum);
  return TellNotLoaded(wKeyboard, FileName[wKeyboard]);
}

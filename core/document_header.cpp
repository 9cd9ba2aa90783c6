#include "core/document_header.h"

#include <cstring>
#include <string_view>

#include "core/document_windows.h"
#include "core/kept_blocks.h"
#include "core/memory.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"

CStringTable p_FileInfo;

namespace {

// The table and its texts are made once for the process; a start-up made again finds
// them, each text an input grew back at its first size, and empties them.
KeptBlocks gKeptInfo;

}  // namespace

ReturnCode InitDocumentHeader() { return gKeptInfo.Strings(&p_FileInfo, WMAX, kFileInfoSize); }

ReturnCode GetDateSaved(const char* line, CStringHandle* p_dest) {
  if (line == nullptr || p_dest == nullptr) return 0;
  const char* date = std::strstr(line, "Date:");
  if (date == nullptr) return 0;
  return MystrcpyStringToHandle(p_dest, date) == OK ? 1 : ABORT;
}

int GetFileDate(int w, CStringHandle* p_dest) {
  if (p_dest == nullptr) return 1;
  if (MystrcpyStringToHandle(p_dest, "") != OK) return 1;
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 1;
  const int32_t end = GetTextLength(w);
  // A line read holds "Date:" only where the text does: most texts are not read line
  // by line for nothing.
  const std::string_view text(WindowTextHandle(TEH[w]), static_cast<std::size_t>(end));
  if (text.find("Date:") == std::string_view::npos) return 1;
  int32_t pos = 0, skipped = 0;
  CStringHandle line = nullptr;
  while (ReadLine(NO, w, &pos, end, &line, &skipped) == 1)
    if (GetDateSaved(*line, p_dest) != 0) break;
  MyDisposeHandle(&line);
  return 1;
}

namespace {

bool HasHeader(int w) {
  switch (w) {
    case wGrammar: case wAlphabet: case wStartString: case wTrace: case wData: case wScript:
    case wGlossary: case wInteraction: case wPrototypes7:
      return true;
    default:
      return false;
  }
}

}  // namespace

int GetHeader(int w) {
  if (!IsWindowIndex(w)) return 1;
  const bool header = HasHeader(w);
  if (header) {
    if (p_FileInfo != nullptr && HandleCount(p_FileInfo) > w) GetFileDate(w, &(*p_FileInfo)[w]);
    GetVersion(w);
  }
  if (header || w == wScrap || w == wHelp || w == wNotice) {
    UpdateDirty(1, w);
    Dirty[w] = 0;
    if (TEH[w] != nullptr) TEH[w]->ResetModificationCount();
  }
  return 1;
}

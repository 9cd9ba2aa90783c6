#include "core/file_save_preferences.h"

int FileSaveMode;
int CsoundFileFormat;

void InitFileSavePreferences() {
  FileSaveMode = 1;
  CsoundFileFormat = 0;
}

/*
 * Holds the file-saving preferences and gives each its starting value in InitFileSavePreferences.
 */
#include "core/file_save_preferences.h"

int FileSaveMode;
int FileWriteMode;
int CsoundFileFormat;
int MIDIfileType;
float MIDIfadeOut;
int ProgNrFrom;

void InitFileSavePreferences() {
  FileSaveMode = 1;
  FileWriteMode = 1;
  CsoundFileFormat = 0;
  MIDIfileType = 0;
  MIDIfadeOut = 2.0f;
  ProgNrFrom = 1;
}

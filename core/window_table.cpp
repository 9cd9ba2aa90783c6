/*
 * Holds what is fixed about the windows and what changes with their documents, in parallel arrays
 * that share one window index. The constant tables steer shared code elsewhere: typing asks
 * Editable and HasFields, placement asks Adjustable and OKgrow. The variable arrays are put in
 * their starting state by InitWindowTableState, which must run before the windows are made because
 * it clears their pointers. It frees the old texts through ReleaseWindowTexts first, so a start-up
 * can be repeated. A new window needs a value in the same column of every table.
 */
#include "core/window_table.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/text_engine.h"

// Columns, in window order 0 to 38.
const char* const WindowName[WMAX] = {
    "Grammar", "Alphabet", "Start string", "Message", "Graphic", "Trace", "Info", "Data", "Script",
    "Scrap", "Help", "Notice", "Glossary", "Interaction", "Weight", "Time accuracy", "Time base",
    "Buffer", "Find-replace", "Graphic settings", "Control pannel", "Keyboard", "Script dialog",
    "Tempo", "Computation settings", "General settings", "Object Prototypes", "Prototypes (2)",
    "Prototypes (3)", "Prototypes (4)", "Prototypes (5)", "Prototypes (6)", "Prototypes (7)",
    "MIDI filter", "Tick settings", "Csound instruments", "Prototypes (8)", "Csound tables",
    "MIDI orchestra"};

const char* const DeftName[WMAX] = {
    "New Grammar", "New Alphabet", "Start string", "Message", "Graphic", "Trace", "Info", "New Data",
    "New script", "Scrap", "Help", "Notice", "New glossary", "New interaction", "Random",
    "Time accuracy", "Time base", "Buffer", "Find", "Graphic settings", "Control", "New Keyboard",
    "Script", "Metronom", "", "", "New prototypes", "", "", "", "", "Period",
    "Csound object prototype", "MIDI filter", "Tick settings", "Csound instruments", "", "",
    "MIDI orchestra"};

// An empty string marks a window without a document kind of its own. A kind may still lack a file
// prefix and extension, as "decisions" does.
const char* const DocumentTypeName[WMAX] = {
    "grammar", "alphabet", "", "", "", "trace", "", "data", "script", "", "", "", "glossary",
    "interaction", "weights", "decisions", "time-base", "MIDI driver settings", "", "", "",
    "keyboard", "", "", "MIDI", "settings", "sound-objects", "", "", "", "", "", "", "", "",
    "csound instruments", "", "", "MIDI orchestra"};

// Prefix and extension are filled for the same windows, so a change to one table calls for the
// same change in the other.
const char* const FilePrefix[WMAX] = {
    "-gr.", "-ho.", "", "", "", "-tr.", "", "-da.", "+sc.", "", "", "", "-gl.", "-in.", "-wg.", "",
    "-tb.", "-md.", "", "", "", "-kb.", "", "", "", "-se.", "-mi.", "", "", "", "", "", "", "", "",
    "-cs.", "", "", "-or."};

const char* const FileExtension[WMAX] = {
    ".qmgr", ".qmho", "", "", "", ".qmtr", "", ".qmda", ".qmsc", "", "", "", ".qmgl", ".qmin",
    ".qmwg", "", ".qmtb", ".qmmd", "", "", "", ".qmkb", "", "", "", ".qmse", ".qmmi", "", "", "",
    "", "", "", "", "", ".qmcs", "", "", ".qmor"};

// Several windows may share one index; 15, for instance, stands at 16, 22 and 23.
const int gFileType[WMAX] = {5, 6, 1, 1, 1, 1, 1, 7, 13, 0, 1, 1, 14, 8, 1, 1, 15, 19, 1, 1,
                             1, 2, 15, 15, 11, 9, 3, 1, 1, 1, 1, 1, 1, 1, 1, 16, 1, 1, 17};

//                                  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19
//                                 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38
const char IsDialog[WMAX] =       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// TypeChar uses this for windows without an editable text: a key typed there only marks the window
// as changed.
const char HasFields[WMAX] =      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                   1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1};
// Besides the text windows, the dialogs 32 and 37 own a text. The same two have a vertical bar and
// a Freebottom of 20.
const char Editable[WMAX] =       {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const char NeedSave[WMAX] =       {1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0,
                                   0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1};
// The zeros are Message and Info, which AdjustWindow lets through by name and places itself.
const char Adjustable[WMAX] =     {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                   1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Where this is 0, AdjustWindow keeps the present width and height, and MyGrowWindow refuses the
// drag.
const char OKgrow[WMAX] =         {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const char OKhScroll[WMAX] =      {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const char OKvScroll[WMAX] =      {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// For these windows AdjustWindowContents sets the scroll ranges from the extent of the drawing.
// Window 26 has no scroll bar flags, and SetMaxControlValues skips bars that are null.
const char GrafWindow[WMAX] =     {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// AdjustWindow does not deactivate the text of these windows before moving them.
const char LockedWindow[WMAX] =   {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// MoveScrollBars shortens the vertical bar by this amount.
const int Freebottom[WMAX] =      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 20, 0};
const char WindowUsesThemeBkgd[WMAX] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

plat::WindowRecord* Window[WMAX];
plat::WindowRecord* gpDialogs[WMAX];
plat::Control* vScroll[WMAX];
plat::Control* hScroll[WMAX];
int linesInFolder[WMAX];
int Vmin[WMAX], Vmax[WMAX], Vzero[WMAX];
int Hmin[WMAX], Hmax[WMAX], Hzero[WMAX];
int SlideV[WMAX], SlideH[WMAX];
char WindowFullAlertLevel[WMAX];
plat::Control* Hbutt[MAXBUTT];
int Jbutt;
int Charstep;
int Buttonheight;
// Owns its engines. Static storage starts as null, so the first ReleaseWindowTexts has nothing to
// delete.
plat::TextEngine* TEH[WMAX];
char FileName[WMAX][kFileNameSize];
int Dirty[WMAX];
int Created[WMAX];
int IsHTML[WMAX];
DocumentForm ReadForm[WMAX];
int IsText[WMAX];
int Weird[WMAX];
int16_t TheVRefNum[WMAX];
int32_t WindowParID[WMAX];
int WindowTextSize[WMAX];
plat::RGBColor CurrentColor[WMAX];
int ChangedCoordinates[WMAX];
int NewEnvironment;
int FreezeWindows;
int LastEditWindow;
int OutputWindow;
int LastComputeWindow;
int Nw;

// An index outside the table falls back to LastEditWindow. The secondary windows listed lead to
// the one that holds their document, so wCsoundTables gives wCsoundInstruments; other windows
// stand for themselves.
int FindGoodIndex(int w) {
  if (!IsWindowIndex(w)) return LastEditWindow;
  switch (w) {
    case wPrototypes2:
    case wPrototypes3:
    case wPrototypes4:
    case wPrototypes5:
    case wPrototypes6:
    case wPrototypes8:
      return wPrototypes;
    case wCsoundTables:
      return wCsoundInstruments;
    default:
      return w;
  }
}

// Takes a panel button number, not a window index. The buttons are 0 to 3, 9 to 11, 16 to 24 and
// 26: 20 gives 1, while 12 and 25 give 0.
int MustBeSaved(int k) {
  switch (k) {
    case 0: case 1: case 2: case 3: case 9: case 10: case 11: case 26:
      return 1;
    default:
      return k >= 16 && k <= 24 ? 1 : 0;
  }
}

void ReleaseWindowTexts() {
  // The loop variable is a reference so that the table entry itself becomes null; with a copy, the
  // next call would delete the same engine twice.
  for (plat::TextEngine*& te : TEH) {
    delete te;
    te = nullptr;
  }
}

void InitWindowTableState() {
  // One look for the default folder serves every window.
  int16_t vRefNum = 0;
  int32_t dirID = 0;
  plat::DefaultFolder(&vRefNum, &dirID);
  ReleaseWindowTexts();   // start-up again releases the previous texts
  for (int w = 0; w < WMAX; ++w) {
    FileName[w][0] = '\0';
    Dirty[w] = Created[w] = IsHTML[w] = IsText[w] = Weird[w] = 0;
    ReadForm[w] = DocumentForm{};
    // Scroll divides the view height by this size to find a page of text.
    WindowTextSize[w] = 10;
    CurrentColor[w] = plat::RGBColor{};
    ChangedCoordinates[w] = 0;
    TheVRefNum[w] = vRefNum;
    WindowParID[w] = dirID;
    // The window model is made again by MakeWindows.
    Window[w] = gpDialogs[w] = nullptr;
    vScroll[w] = hScroll[w] = nullptr;
    linesInFolder[w] = 1;
    // A minimum above the maximum marks an empty drawing. EmptyExtent tests for it, which gives a
    // scroll range of 0 and keeps OffsetGraphs from shifting the limits.
    Vmin[w] = Hmin[w] = INT32_MAX;
    Vmax[w] = Hmax[w] = INT32_MIN + 1;
    Vzero[w] = Hzero[w] = SlideV[w] = SlideH[w] = 0;
    WindowFullAlertLevel[w] = 0;
  }
  NewEnvironment = 0;
  FreezeWindows = 0;
  for (plat::Control*& c : Hbutt) c = nullptr;
  Jbutt = 0;
  Charstep = 7;
  Buttonheight = 14;
  // Gives FindGoodIndex a valid window to fall back on before anything has been edited.
  LastEditWindow = OutputWindow = wData;
  LastComputeWindow = wGrammar;
}

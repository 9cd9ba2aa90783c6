#pragma once
// Window indexes: the number of a window names at the same time a window and a
// kind of document. 0 to 13 are document and output windows, 14 to 38 dialogs.
// Below: making the windows, the geometry of text windows (view, visible lines,
// scrolling that follows the selection), placement and growing, and the scrolling
// of graphic windows.

#include "core/return_code.h"
#include "platform/geometry.h"

namespace plat {
struct WindowRecord;
struct Control;
}  // namespace plat

enum WindowIndex : int {
  wGrammar = 0,
  wAlphabet = 1,
  wStartString = 2,
  wMessage = 3,
  wGraphic = 4,
  wTrace = 5,
  wInfo = 6,
  wData = 7,
  wScript = 8,
  wScrap = 9,
  wHelp = 10,
  wNotice = 11,
  wGlossary = 12,
  wInteraction = 13,
  wRandomSequence = 14,
  wTimeAccuracy = 15,
  wTimeBase = 16,
  wBuffer = 17,
  wFindReplace = 18,
  wGraphicSettings = 19,
  wControlPannel = 20,
  wKeyboard = 21,
  wScriptDialog = 22,
  wMetronom = 23,
  wComputationSettings = 24,
  wSettings = 25,
  wPrototypes = 26,
  wPrototypes2 = 27,
  wPrototypes3 = 28,
  wPrototypes4 = 29,
  wPrototypes5 = 30,
  wPrototypes6 = 31,
  wPrototypes7 = 32,
  wMIDIfilter = 33,
  wTickSettings = 34,
  wCsoundInstruments = 35,
  wPrototypes8 = 36,
  wCsoundTables = 37,
  wMIDIorchestra = 38,
};

inline constexpr int WMAX = 39;

inline constexpr bool IsWindowIndex(int w) { return w >= 0 && w < WMAX; }

// Creation, once at start-up: the floating dialogs, the 39 windows with their panels
// and texts; 1, or 0 when a resource is missing or a panel is malformed.
int MakeWindows();
ReturnCode SetUpWindow(int w);                        // font, scroll bars, text, title, view; ABORT for w > 38
void ShowWindowInFront(int w);                 // shows window w and brings it to the front
bool IsActiveInFront(int w);                   // w is the active window, in front and highlighted, its text active
int WindowIndexOf(const plat::WindowRecord* win);   // 0 to 38, or WMAX for any other window
ReturnCode UpdateWindow(int flag, plat::WindowRecord* win);   // an update event of any window

// Text windows.
int SetViewRect(int w);                        // the view and the number of visible lines
int AdjustTextInWindow(int w);                 // the first visible line is the scroll bar's value
int SetVScroll(int w);                         // the scroll bar's maximum from the text's lines
ReturnCode ShowSelect(int mode, int w);               // makes the selection visible (0 back, 2 forwards, 1 else)

// Placement and growing (global coordinates).
ReturnCode AdjustWindow(plat::WindowRecord* record, int w, int top, int left, int bottom, int right);
int MoveScrollBars(int w);
int AdjustWindowContents(int w);               // relayout after a change of size
int MyGrowWindow(int w, plat::Point where);    // the user grows window w; 1 when its size changed

// Scroll bars of text and graphic windows.
ReturnCode vScrollProc(plat::Control* c, int part);   // an arrow or page part held down
ReturnCode hScrollProc(plat::Control* c, int part);
ReturnCode SetMaxControlValues(int w, const plat::Rect& extents);   // scroll ranges of a graphic window
ReturnCode OffsetGraphs(int w, int dh, int dv);       // moves the drawing of a graphic window
ReturnCode AdjustGraph(int redraw, int w, plat::Control* c);        // the drawing follows a scroll bar

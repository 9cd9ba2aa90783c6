#pragma once
// The window table: the fixed properties of the 39 windows, and the per-window
// state of their documents. Every per-window table is indexed by WindowIndex.

#include <cstdint>

#include "core/windows.h"
#include "platform/geometry.h"

namespace plat {
class TextEngine;
struct WindowRecord;
struct Control;
}

inline constexpr int kFileNameSize = 64;   // a document name holds at most 31 characters in titles

// Fixed properties.
extern const char* const WindowName[WMAX];        // internal name, used by scripts and headers
extern const char* const DeftName[WMAX];          // title when no file is attached
extern const char* const DocumentTypeName[WMAX];  // the document kind the window holds
extern const char* const FilePrefix[WMAX];        // "-gr." ...
extern const char* const FileExtension[WMAX];     // ".qmgr" ...
extern const int gFileType[WMAX];                 // file-type index of the open and save dialogs
extern const char IsDialog[WMAX];
extern const char HasFields[WMAX];
extern const char Editable[WMAX];                 // owns a text-engine instance
extern const char NeedSave[WMAX];                 // its text is a document saved to a file
extern const char Adjustable[WMAX];
extern const char OKgrow[WMAX];
extern const char OKhScroll[WMAX];
extern const char OKvScroll[WMAX];
extern const char GrafWindow[WMAX];
extern const char LockedWindow[WMAX];             // read-only output: text left inactive
extern const int Freebottom[WMAX];                // pixels kept free under the text
extern const char WindowUsesThemeBkgd[WMAX];

// Per-window state.
extern plat::WindowRecord* Window[WMAX];          // the window; null until made
extern plat::WindowRecord* gpDialogs[WMAX];       // the dialog record of windows 14 to 38 (the same record)
extern plat::Control* vScroll[WMAX];              // the scroll bars, null for windows without
extern plat::Control* hScroll[WMAX];
extern int linesInFolder[WMAX];                   // text lines that fit in the view
extern int Vmin[WMAX], Vmax[WMAX], Vzero[WMAX];   // extent and origin of a graphic window's drawing
extern int Hmin[WMAX], Hmax[WMAX], Hzero[WMAX];
extern int SlideV[WMAX], SlideH[WMAX];            // scroll offsets already applied to the drawing
extern char WindowFullAlertLevel[WMAX];           // reset to 0 when the window is cleared
extern plat::TextEngine* TEH[WMAX];               // the text of editable windows (null otherwise)
extern char FileName[WMAX][kFileNameSize];        // the document's file name, empty when none
extern int Dirty[WMAX];                           // changed since saved
extern int Created[WMAX];                         // the document has a file
extern int IsHTML[WMAX];                          // stored as HTML
extern int IsText[WMAX];                          // stored as a plain text file
extern int Weird[WMAX];                           // format not settled
// The form in which a window's document was read, which saving it keeps: its line
// end (the eol code of WriteToFile: 0 CR, 1 CR LF, 2 LF) and its character set. A
// document made new, or read as the system writes documents (or as HTML), has the
// system's own form: Mac Roman with CR.
enum class DocumentCharset : int8_t { MacRoman, Utf8, Utf8WithMark, Dos };
struct DocumentForm {
  int eol = 0;
  DocumentCharset charset = DocumentCharset::MacRoman;
  bool Own() const { return eol == 0 && charset == DocumentCharset::MacRoman; }
};
extern DocumentForm ReadForm[WMAX];
extern int16_t TheVRefNum[WMAX];                  // the folder of the window's documents
extern int32_t WindowParID[WMAX];
extern int WindowTextSize[WMAX];                  // 10 unless the settings say otherwise
extern plat::RGBColor CurrentColor[WMAX];         // last colour applied to the window's text
extern int ChangedCoordinates[WMAX];              // moved or resized since the settings were saved
extern int NewEnvironment;                        // a window was resized since the settings were saved
extern int FreezeWindows;                         // loading settings moves and resizes no window

// The button panels of the dialogs (entries 0 to 27: the run switches).
inline constexpr int MAXBUTT = 32;
extern plat::Control* Hbutt[MAXBUTT];
extern int Jbutt;                                 // panel buttons made
extern int Charstep;                              // pixel width of a character when sizing buttons
extern int Buttonheight;                          // 14; 18 while the panels are made on a growing host

extern int LastEditWindow;                        // last edited text window (Data at start)
extern int OutputWindow;                          // where produced items are printed (Data)
extern int LastComputeWindow;
extern int Nw;                                    // the front window, -1 before the first activation

int FindGoodIndex(int w);   // the window whose document w belongs to
int MustBeSaved(int k);     // panel button k is a setting of the settings document

void InitWindowTableState();
// Every window's text engine deleted (TEH all null): what a start-up made again frees
// of the texts.
void ReleaseWindowTexts();

#pragma once
// The text layer: the only way the system reaches the text engine. Texts are
// addressed by window index (refusing windows that are not Editable) or by
// engine instance. The print family appends output and marks the owning
// document changed.

#include <cstdint>
#include <vector>

#include "core/return_code.h"
#include "core/strings.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/text_engine.h"

using TextHandle = plat::TextEngine*;   // an engine instance (TEH[w])

// By window index: 0 and no change for an invalid or non-editable window.
int32_t GetTextLength(int w);
char GetTextChar(int w, int32_t offset);
int32_t LinesInText(int w);
int TextDelete(int w);
int TextCut(int w);
int TextCopy(int w);
int TextPaste(int w);   // 0 also when the text has no room for the clipboard's text
int TextUndo(int w);    // the engine's undo of the last edit (again: redoes it)
int TextUpdate(int w);
int TextClick(int w, const plat::Event& e);

// A window's text holds at most kTextCapacity characters (16 MiB). An insertion that
// would pass it inserts nothing, and TextHasRoom says why (an alert, once until the
// text has room again or its window is cleared: WindowFullAlertLevel) and fails the
// running command.
inline constexpr int64_t kTextCapacity = 16 * 1024 * 1024;
bool TextHasRoom(TextHandle th, int64_t n);   // th can take n more characters at its selection

// By engine instance. TextInsert and TextInsertStyled: 1, 0 when there was no room.
int TextInsert(const char* s, int32_t length, TextHandle th);
// TextInsert of a text whose parts take the styles of runs (starts from the text's
// start, the first at 0): one edit and one undo record for a long output. 1.
int TextInsertStyled(const char* s, int32_t length, const std::vector<plat::StyleRun>& runs, TextHandle th);
// The style that text inserted at the selection takes now.
plat::TextStyle TextTypingStyle(TextHandle th);
int SetSelect(int32_t start, int32_t end, TextHandle th);
int TextGetSelection(int32_t* start, int32_t* end, TextHandle th);
int TextIsSelectionEmpty(TextHandle th);
int SelectBehind(int32_t start, int32_t end, TextHandle th);
int TextDeleteBehind(int w);
ReturnCode Activate(TextHandle th);
int Deactivate(TextHandle th);
int Idle(TextHandle th);
int CalText(TextHandle th);
int DoKey(char c, uint16_t modifiers, TextHandle th);
int32_t GetTextHandleLength(TextHandle th);
const char* WindowTextHandle(TextHandle th);   // the characters, a NUL after the last; read only
// Changes whenever the text does, never back to a value it had (0 without a text).
uint64_t TextRevision(TextHandle th);
int TextScroll(int32_t dh, int32_t dv, TextHandle th);
int TextAutoView(int sw, int on, TextHandle th);
int TextSetStyle(int mode, const plat::TextStyle& style, TextHandle th);
int GetTextStyle(plat::TextStyle* style, int16_t* lineHeight, int16_t* ascent, TextHandle th);
plat::LongRect TextGetViewRect(TextHandle th);
int SetTextViewRect(const plat::Rect& r, TextHandle th);
int SetTextDestRect(const plat::Rect& r, TextHandle th);
int16_t LineHeight(int w);
int32_t LineStartPos(int line, int firstVisible, int w);

// Print family (0 also when the text has no room for s).
int Print(int w, const char* s);
int PrintBehind(int w, const char* s);
int PrintHandle(int w, CStringHandle h);
int PrintHandleBehind(int w, CStringHandle h);
int Println(int w, const char* s);
int PrintBehindln(int w, const char* s);
int PrintHandleln(int w, CStringHandle h);

// Styling: -1 font, size 0 or less, -1 face and colour None keep the current part.
inline constexpr int32_t None = -1;   // a colour value that keeps the current colour
int Reformat(int w, int font, int size, int face, int32_t colour, int redraw, int force);
// WindowTextSize[w] becomes size; a text window's whole text takes that size, the
// selection kept. 1; 0 for w outside the windows or a size below 1.
int SetFontSize(int w, int size);

// The whole text of window w as a string (tests and front ends).
std::string WindowText(int w);

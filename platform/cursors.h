#pragma once
// The cursor, as a state that front ends may show: the arrow, another cursor by
// resource id, or a frame of a busy cursor.

#include <string>

namespace plat {

enum class BusyCursor { Disk, Feet, Wheel };

// The platform's own cursors; the others come from the resource file.
inline constexpr int iBeamCursor = 1;
inline constexpr int crossCursor = 2;
inline constexpr int watchCursor = 4;

void SetArrowCursor();
void SetCursorById(int id);                  // a cursor of the resource file (or the platform's 1, 2, 4)
void SetBusyCursor(BusyCursor c, int frame);
std::string CursorName();                    // "arrow", "cursor 129", "feet 7" ...
bool HasCursor(int id);                      // the platform's or the resource file's

}  // namespace plat

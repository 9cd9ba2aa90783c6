#pragma once
// The cursor, as a state that front ends may show: the arrow, another cursor by
// resource id, or a frame of a busy cursor.

#include <string>

namespace plat {

enum class BusyCursor { Disk, Feet, Wheel };

void SetArrowCursor();
void SetCursorById(int id);                  // a cursor of the resource file (or the platform's 1, 2, 4)
void SetBusyCursor(BusyCursor c, int frame);
std::string CursorName();                    // "arrow", "cursor 129", "feet 7" ...

}  // namespace plat

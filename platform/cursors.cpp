/*
 * Keeps the current cursor as a name in one static string, which the setters overwrite and
 * CursorName copies out; nothing is drawn here.
 */
#include "platform/cursors.h"

#include <cstdint>

#include "platform/resources.h"

namespace plat {
namespace {

std::string& current() {
  static std::string c = "arrow";
  return c;
}

}  // namespace

void SetArrowCursor() { current() = "arrow"; }
void SetCursorById(int id) { current() = "cursor " + std::to_string(id); }

// Called once per object while an item plays: the name is written in place.
void SetBusyCursor(BusyCursor c, int frame) {
  std::string& name = current();
  name.assign(c == BusyCursor::Disk ? "disk " : c == BusyCursor::Feet ? "feet " : "wheel ");
  // A single digit is appended without the temporary string that to_string makes.
  if (frame >= 0 && frame <= 9) name += static_cast<char>('0' + frame);
  else name += std::to_string(frame);
}

std::string CursorName() { return current(); }

bool HasCursor(int id) {
  if (id == iBeamCursor || id == crossCursor || id == watchCursor) return true;
  // The range is checked before the cast, which would turn 65665 into 129.
  return id >= INT16_MIN && id <= INT16_MAX && GetCursorResource(static_cast<int16_t>(id)) != nullptr;
}

}  // namespace plat

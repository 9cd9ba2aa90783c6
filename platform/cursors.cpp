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

void SetBusyCursor(BusyCursor c, int frame) {
  const char* name = c == BusyCursor::Disk ? "disk " : c == BusyCursor::Feet ? "feet " : "wheel ";
  current() = name + std::to_string(frame);
}

std::string CursorName() { return current(); }

bool HasCursor(int id) {
  if (id == iBeamCursor || id == crossCursor || id == watchCursor) return true;
  return id >= INT16_MIN && id <= INT16_MAX && GetCursorResource(static_cast<int16_t>(id)) != nullptr;
}

}  // namespace plat

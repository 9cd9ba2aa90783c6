/*
 * Starts other applications and provides short waits. A signature is first turned into text and
 * then treated like a name: it is looked up in the launch table, and the entry found is passed on
 * to be launched. Names and reasons are Mac Roman in the program and UTF-8 at the platform's
 * calls, hence the conversions.
 */
#include "core/launching.h"

#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/window_table.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "platform/windows.h"

int CallUser(int beeps) {
  (void)beeps;
  // A headless process is always "in front": its prompts reach the responder.
  return 1;
}

ReturnCode WaitABit(int32_t ms) {
  // The monotonic clock, not the process clock: a wait lasts the same whatever the load.
  if (ms > 0) plat::WaitMicroseconds(static_cast<uint64_t>(ms) * 1000u);
  return OK;
}

std::string SignatureText(uint32_t creator) {
  std::string s;
  // Takes the highest byte first: 0x414D4453 gives "AMDS".
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((creator >> shift) & 0xFF);
  return s;
}

int FindApplication(const char* name, plat::LaunchEntry* entry, std::string* why) {
  if (name == nullptr || entry == nullptr) return 0;
  std::string reason;
  const int err = plat::FindLaunchEntry(macroman::ToUtf8(name), entry, &reason);
  if (why != nullptr) *why = reason;
  return err == 0 ? 1 : 0;
}

ReturnCode LaunchAnApplication(const plat::LaunchEntry& entry) {
  plat::SetCursorById(plat::watchCursor);
  std::string why;
  const int err = plat::LaunchProgram(entry, nullptr, &why);
  plat::SetArrowCursor();
  if (err == 0) return 1;
  // Cut after the conversion, when each character is one byte, so none is split.
  const std::string name = macroman::FromUtf8(entry.name).substr(0, 31);
  char text[kMessageSize];
  if (name.empty()) std::snprintf(text, sizeof text, "QM2 is unable to open application with unknown name");
  else std::snprintf(text, sizeof text, "QM2 is unable to open ‘%s’"_mr, name.c_str());
  Alert1(text);
  TellFailure((std::string(text) + ": " + macroman::FromUtf8(why)).c_str());
  return 0;
}

ReturnCode OpenNamedApplication(const char* name) {
  plat::LaunchEntry entry;
  std::string why;
  // A null name fails the lookup too and appears as an empty name in the message.
  if (FindApplication(name, &entry, &why) == 1) return LaunchAnApplication(entry);
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Application '%s' cannot be found. Perhaps you need to add it to the launch table",
                name != nullptr ? name : "");
  ShowMessage(1, wMessage, text);
  if (Window[wMessage] != nullptr) plat::ShowWindow(Window[wMessage]);
  // A table that could not be read says why; otherwise where it was looked for.
  const std::string where = why.empty() ? "(" + plat::LaunchTablePath() + ")" : "(" + why + ")";
  TellFailure((std::string(text) + " " + macroman::FromUtf8(where)).c_str());
  return 0;
}

ReturnCode OpenApplication(uint32_t creator) { return OpenNamedApplication(SignatureText(creator).c_str()); }

ReturnCode LaunchOSXApplication(uint32_t creator) { return OpenApplication(creator); }

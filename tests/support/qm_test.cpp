/*
 * Builds and clears the program's global state around each test. QmTest::SetUp points the platform
 * layer at fresh folders, the test responder and the virtual clock before Restart runs the
 * start-up. TearDown reports the responder's problems, then releases blocks, files and folders.
 * The derived fixtures add one setting each, made before or after the base call as its effect on
 * start-up requires.
 */
#include "tests/support/qm_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/midi_endpoints.h"

void QmTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quelmor-test-XXXXXX";
  // mkdtemp fills in the X's in place. If it fails, sandbox stays empty, which TearDown checks,
  // since gtest runs it even then.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  sandbox = tmpl;
  for (const char* sub : {"config", "tmp", "app", "work"}) std::filesystem::create_directory(sandbox + "/" + sub);
  plat::SetPreferencesRoot(sandbox + "/config");
  plat::SetTemporaryRoot(sandbox + "/tmp");
  plat::SetApplicationFolder(sandbox + "/app");
  plat::SetDefaultFolder(sandbox + "/work");
  plat::SetResponder(&responder);
  plat::UseVirtualClock();
  // A test never reaches the machine's own MIDI system unless it asks for it.
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  Restart();
}

void QmTest::Restart() {
  plat::ReleaseAllBlocks();
  plat::FlushEvents(plat::everyEvent);
  plat::SetButtonDown(false);
  ASSERT_EQ(Inits(), OK);
  InitOn = 0;   // as the start-up does when the event loop begins
  // Tests start with empty Message and Info windows; the lines start-up shows in
  // them are checked by the window tests.
  ShowMessage(0, wMessage, "");
  FlashInfo("");
  TakeFailures();   // a test sees the failures of its own commands only
}

void QmTest::ClickInFrontWindow() {
  // Nw must index a window before Window[Nw] is read below.
  if (!IsWindowIndex(Nw)) QMActivateWindow(-10, wData);
  const plat::Rect content = plat::PortRect(Window[Nw]);
  plat::ClickInWindow(Window[Nw], plat::Point{static_cast<int16_t>(content.bottom / 2),
                                              static_cast<int16_t>(content.right / 2)});
}

std::string QmTest::WindowLines(int w) {
  std::string t = U8(WindowText(w));
  // Swapping single bytes is enough, as no multibyte UTF-8 character contains 0x0D.
  for (char& c : t)
    if (c == '\r') c = '\n';
  return t;
}

void QmTest::TearDown() {
  for (const std::string& p : responder.Problems()) ADD_FAILURE() << "prompt: " << p;
  responder.Clear();
  // The responder is a member of this fixture, so the platform must not keep using its address
  // after the test.
  plat::SetResponder(nullptr);
  plat::ReleaseAllBlocks();
  plat::CloseAllFiles();
  // With an error code, a failed removal is ignored instead of thrown.
  std::error_code ec;
  if (!sandbox.empty()) std::filesystem::remove_all(sandbox, ec);
}

void BoundedHeapTest::SetUp() {
  // Start-up runs in the base SetUp, so the bound must be in place first.
  plat::SetBoundedHeap(kHeap, kTemp);
  QmTest::SetUp();
}

void BoundedHeapTest::TearDown() {
  QmTest::TearDown();
  plat::SetUnboundedHeap();
}

void FixedDateTest::SetUp() {
  QmTest::SetUp();
  const plat::DateTime d{2024, 3, 5, 14, 7, 0, 2};
  plat::SetFixedDateTime(&d);
}

void FixedDateTest::TearDown() {
  plat::SetFixedDateTime(nullptr);
  QmTest::TearDown();
}

std::string MR(const std::string& utf8) { return macroman::FromUtf8(utf8); }
std::string U8(const std::string& mr) { return macroman::ToUtf8(mr); }

std::string Slurp(const std::string& path) {
  std::ostringstream s;
  // A file that can't be opened adds nothing, so it gives the same "" as an empty one.
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

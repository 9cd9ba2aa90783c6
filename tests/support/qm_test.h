#pragma once
// The shared test fixture: every test starts from the defaults that start-up sets,
// on the virtual clock, with a test responder that fails the test on any prompt
// it was not told to expect, and with folders of its own.

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "platform/responder.h"

class QmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs start-up again, e.g. after bounding the heap.
  void Restart();

  // Posts the user's click in the text of the front window (the Data window when none
  // is in front yet), by which a running task is paused.
  static void ClickInFrontWindow();

  // Window w's text as UTF-8, its returns shown as line feeds.
  static std::string WindowLines(int w);

  plat::TestResponder responder;
  // This test's own folder; the preferences, temporary, application and default
  // folders live inside it, never the user's own.
  std::string sandbox;
};

// A fixture whose heap is bounded, so that the reserve and additional memory exist.
class BoundedHeapTest : public QmTest {
 protected:
  static constexpr plat::Size kHeap = 1000000;
  static constexpr plat::Size kTemp = 10000000;
  void SetUp() override;
  void TearDown() override;
};

// A fixture whose clock reads Tuesday 5 March 2024, 14:07, for texts that carry a date.
class FixedDateTest : public QmTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Mac Roman text of a UTF-8 literal, for comparing with the program's strings.
std::string MR(const std::string& utf8);
// UTF-8 text of the program's Mac Roman bytes.
std::string U8(const std::string& macroman);
// The bytes of a file ("" when it can't be read).
std::string Slurp(const std::string& path);

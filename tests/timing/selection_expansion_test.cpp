// The selection commands that expand the selected items or capture their performance.

#include <string>
#include <vector>

#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/strike_mode.h"
#include "core/typing.h"
#include "midi/midi_output.h"
#include "platform/clipboard.h"
#include "soundobjects/stream_capture.h"
#include "tests/timing/play_road_fixture.h"
#include "timing/item_timing.h"
#include "timing/selection_expansion.h"

namespace {

// Runs the selection commands on text placed in the Data window and checks what they leave behind:
// text, selection, clipboard, undo, flags or captured bytes. ShowPeriods rewrites the selected
// items in place and can be undone, ExpandSelection prints its results after the selection, and
// TextToMIDIstream plays the selection into the global Stream instead. Every test starts from a
// small project whose grammar names C4 and D4. Stream, EventState and the other settings are
// globals, so what a test changes has to be put back.
class SelectionCommands : public PlayRoadTest {
 protected:
  void SetUp() override {
    PlayRoadTest::SetUp();
    Project("S --> C4 D4\r");
    ResetControllers = 0;
  }
  void TearDown() override {
    MyDisposeHandle(&Stream.code);
    Stream = MIDIstream{};
    PlayRoadTest::TearDown();
  }
  static std::string Data() { return U8(WindowText(wData)); }
  // Offsets count window characters, yet the tests compare them with std::string sizes; the two
  // agree because the selected texts are plain ASCII.
  static std::pair<int32_t, int32_t> Selected() {
    int32_t start = 0, end = 0;
    TextGetSelection(&start, &end, TEH[wData]);
    return {start, end};
  }
};

TEST_F(SelectionCommands, ShowPeriodsReplacesEachItemAndTheUndoPutsItBack) {
  const std::string text = "[two] {C4 D4 E4, F4 G4}\rC4 _ D4  \rrest";
  Select(text, 0, static_cast<int32_t>(MR(text).size()) - 4);
  plat::PutClipboard(plat::kTextFlavor, "mine");
  EXPECT_EQ(ShowPeriods(wData), OK);
  // Three symbols against two meet on six positions: each of C4 D4 E4 takes 6 / 3 = 2, hence one
  // "_", and each of F4 G4 takes 6 / 2 = 3, hence two.
  const std::string periods = "/1 {*1/1 C4 _ D4 _ E4 _,*3/2 F4 _ _ G4 _ _}\r/1 C4 _ D4  \r";
  EXPECT_EQ(Data(), "[two] " + periods + "rest");
  // The 6 is the length of "[two] ", which is kept in front of the first item and stays selected.
  EXPECT_EQ(Selected(), (std::pair<int32_t, int32_t>{0, static_cast<int32_t>(6 + periods.size())}));
  EXPECT_EQ(LastAction, kExpansionReplaced);
  EXPECT_EQ(UndoWindow, wData);
  // The clipboard is the user's.
  std::string clipboard;
  ASSERT_TRUE(plat::GetClipboard(plat::kTextFlavor, &clipboard));
  EXPECT_EQ(clipboard, "mine");
  // Both items come back.
  EXPECT_EQ(UndoShowPeriods(), 1);
  EXPECT_EQ(Data(), text);
  EXPECT_EQ(LastAction, 0);
  EXPECT_EQ(UndoShowPeriods(), 0);
}

TEST_F(SelectionCommands, ShowPeriodsLeavesWhatItCanNotExpand) {
  // Nothing selected.
  Select("C4 D4\r", 2, 2);
  EXPECT_EQ(ShowPeriods(wData), 0);
  // An expansion refused: the text stays as it was.
  Select("C4 D4\r{E4 F4\r");
  // The refusal concerns the unclosed second item only: the first has already become "/1 C4 D4",
  // so the command returns 0 and still leaves something to undo.
  responder.ExpectAlert("Incorrect polymetric expression(s)");
  EXPECT_EQ(ShowPeriods(wData), 0);
  EXPECT_EQ(Data(), "/1 C4 D4\r{E4 F4\r");
  EXPECT_EQ(UndoShowPeriods(), 1);
  EXPECT_EQ(Data(), "C4 D4\r{E4 F4\r");
  EXPECT_EQ(ShowPeriods(wHelp + 100), 0);
}

TEST_F(SelectionCommands, ExpandSelectionPrintsEachExpansionAfterTheSelection) {
  const std::string text = "{C4 D4 E4, F4 G4}\r/7 C4 D4";
  Select(text + "\rafter", 0, static_cast<int32_t>(text.size()));
  EXPECT_EQ(ExpandSelection(wData), OK);
  // Each item gives two lines, its tokens and then its grid. At /7, two symbols leave a beat of
  // seven incomplete, so the grid adds 7 - 2 = 5 silences.
  const std::string printed =
      "\r/1 {*1/1 C4 D4 E4,*3/2 F4 G4}\r/1 {*1/1 C4 _ D4 _ E4 _,*3/2 F4 _ _ G4 _ _}"
      "\r\r/7 C4 D4\r/7 C4 D4 - - - - -";
  EXPECT_EQ(Data(), text + printed + "\rafter");
  EXPECT_EQ(Selected(), (std::pair<int32_t, int32_t>{static_cast<int32_t>(text.size()),
                                                     static_cast<int32_t>(text.size() + printed.size())}));
  EXPECT_EQ(Data().find("Rescaled"), std::string::npos);
  EXPECT_EQ(U8(WindowText(wMessage)), "Ratio = 7, Prod = 7");
  EXPECT_EQ(ExpandOn, 0);
  // An expansion too large to show on the grid is printed only as its tokens.
  std::string many;
  for (int i = 0; i < 501; ++i) many += "C4 ";
  Select(many);
  EXPECT_EQ(ExpandSelection(wData), OK);
  // One line instead of two, without the trailing space that the loop left after the last C4.
  EXPECT_EQ(Data(), many + "\r/1 " + many.substr(0, many.size() - 1));
  EXPECT_EQ(U8(WindowText(wMessage)), "Ratio = 1, Prod = 1");
  // A stop request ends the command with it.
  Select("C4 D4");
  EventState = ABORT;
  EXPECT_EQ(ExpandSelection(wData), ABORT);
  EventState = NO;
  EXPECT_EQ(Data(), "C4 D4");
}

TEST_F(SelectionCommands, TheCaptureHoldsWhatThePerformanceSent) {
  Select("C4 D4\r");
  EXPECT_EQ(TextToMIDIstream(wData), OK);
  // The controllers of channel 1, then the two notes, dated from the first event.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0, 176},    {0, 7},      {0, 90},     {0, 176},    {0, 10},     {0, 64},  {0, 224},
      {0, 127},    {0, 63},     {0, 208},    {0, 0},      {0, 176},    {0, 1},   {0, 0},
      {0, 176},    {0, 33},     {0, 0},      {0, 144},    {0, 60},     {0, 64},  {1000, 144},
      {1000, 60},  {1000, 0},   {1000, 144}, {1000, 62},  {1000, 64},  {2000, 144}, {2000, 62},
      {2000, 0}};
  // Must be an assertion: with a larger imax the loop would index past the end of expected.
  ASSERT_EQ(Stream.imax, static_cast<int32_t>(expected.size()));
  for (int32_t k = 0; k < Stream.imax; ++k) {
    EXPECT_EQ((*Stream.code)[k].time, expected[static_cast<std::size_t>(k)].first) << k;
    EXPECT_EQ((*Stream.code)[k].byte, expected[static_cast<std::size_t>(k)].second) << k;
  }
  EXPECT_EQ(Stream.pclock, 1);
  EXPECT_EQ(Stream.qclock, 1);
  EXPECT_EQ(ItemCapture, 0);
  EXPECT_EQ(PlaySelectionOn, 0);
  EXPECT_EQ(ShowMessages, 1);
  // Silences send nothing: the stream is left empty.
  Select("- -\r");
  responder.ExpectAlert("No events were captured…");
  EXPECT_EQ(TextToMIDIstream(wData), OK);
  EXPECT_EQ(Stream.imax, 0);
}

TEST_F(SelectionCommands, WhatACaptureRefuses) {
  Select("C4 D4\r", 0, 0);
  responder.ExpectAlert("Selection is empty");
  EXPECT_EQ(TextToMIDIstream(wData), 0);
  Project("S --> X\rX --> C4 D4\r");
  Select("X C4\r");
  responder.ExpectAlert("You can't convert the selection because it contains text that QM2 interprets as variables");
  EXPECT_EQ(TextToMIDIstream(wData), 0);
  // The unusual strike mode is offered for change first.
  StrikeAgainDefault = 0;
  responder.ExpectQuestion("The strike mode setting is ‘Don't strike again NoteOn's’, which is unusual. Change it?", 2);   // Yes
  // The selection still holds the variable X, but no alert is expected: the strike mode question
  // comes before that check, and answering Yes ends the command.
  EXPECT_EQ(TextToMIDIstream(wData), ABORT);
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::StrikeMode));
  EXPECT_TRUE(Log().empty());
}

}  // namespace

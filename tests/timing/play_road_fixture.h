#pragma once
// The whole play road as the play commands take it: a project written into its
// windows, items encoded from text, played by the pipeline to the virtual MIDI back
// end, and what was sent read as the batch command line's --midi-log writes it.

#include <string>
#include <vector>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/encoder.h"
#include "midi/midi_driver.h"
#include "platform/midi_virtual.h"
#include "platform/text_engine.h"
#include "tests/midi/midi_fixture.h"
#include "timing/performance.h"
#include "timing/play_pipeline.h"

class PlayRoadTest : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    // A performance that would ask to be played again is played once.
    NoRepeat = 1;
    TEH[wAlphabet]->SetText("");
    ASSERT_EQ(CompileAlphabet(), OK);
  }
  void TearDown() override {
    MyDisposeHandle(&item_);
    MidiTest::TearDown();
  }

  // A grammar (and its alphabet), compiled.
  void Project(const std::string& grammar, const std::string& alphabet = "") {
    TEH[wAlphabet]->SetText(MR(alphabet));
    TEH[wGrammar]->SetText(MR(grammar));
    ASSERT_EQ(CompileCheck(), OK);
  }

  // The item encoded from text, owned by the fixture.
  TokenArray* Item(const std::string& text) {
    MyDisposeHandle(&item_);
    const std::string mr = MR(text);
    const char* start = mr.c_str();
    const char* end = start + mr.size() - 1;
    int status = 0;
    item_ = Encode(1, 0, 0, &start, &end, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
    return &item_;
  }

  // Text selected in the Data window, from start to end (-1: its end).
  static void Select(const std::string& text, int32_t start = 0, int32_t end = -1) {
    TEH[wData]->SetText(MR(text));
    TEH[wData]->SetSelection(start, end < 0 ? static_cast<int32_t>(MR(text).size()) : end);
  }

  // The notes that were sent, as the --midi-log writes them: NoteOns and their
  // releases only, without the controllers that each channel gets first.
  static std::vector<std::string> Notes() {
    std::vector<std::string> out;
    for (const std::string& line : SentLines()) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && line.compare(colon + 2, 1, "9") == 0) out.push_back(line);
    }
    return out;
  }

  TokenArray item_ = nullptr;
};

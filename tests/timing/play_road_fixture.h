#pragma once
// The whole play road as the play commands take it: a project written into its
// windows, items encoded from text, played by the pipeline to the virtual MIDI back
// end, and what was sent read as the batch command line's --midi-log writes it.

#include <cstdio>
#include <functional>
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
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "midi/midi_driver.h"
#include "platform/midi_virtual.h"
#include "platform/text_engine.h"
#include "tests/midi/midi_fixture.h"
#include "timing/item_reader.h"
#include "timing/performance.h"
#include "timing/play_commands.h"
#include "timing/play_road.h"

class PlayRoadTest : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    plat::vmidi::SetSendObserver([this](const plat::vmidi::SentMessage& m) {
      log_.push_back(LogLine(m));
      if (onSend_) onSend_();
    });
    // A performance that would ask to be played again is played once.
    NoRepeat = 1;
    TEH[wAlphabet]->SetText("");
    ASSERT_EQ(CompileAlphabet(), OK);
  }
  void TearDown() override {
    plat::vmidi::SetSendObserver(nullptr);
    MyDisposeHandle(&item_);
    MidiTest::TearDown();
  }

  // A grammar (and its alphabet), compiled.
  void Project(const std::string& grammar, const std::string& alphabet = "") {
    TEH[wAlphabet]->SetText(MR(alphabet));
    TEH[wGrammar]->SetText(MR(grammar));
    CompiledAl = CompiledGr = 0;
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

  // A line of the --midi-log: the date the message is due, in ms of the driver clock
  // in force when it was sent, and its bytes.
  static std::string LogLine(const plat::vmidi::SentMessage& m) {
    std::string line =
        std::to_string((static_cast<int64_t>(m.timeStamp) - static_cast<int64_t>(ClockZero)) / 1000000) + ":";
    for (uint8_t byte : m.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", byte);
      line += hex;
    }
    return line;
  }

  // What was sent, as the --midi-log writes it.
  const std::vector<std::string>& Log() const { return log_; }
  // The notes of it: NoteOns and their releases, without the controllers that each
  // channel gets first.
  std::vector<std::string> Notes() const {
    std::vector<std::string> out;
    for (const std::string& line : log_) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && line.compare(colon + 2, 1, "9") == 0) out.push_back(line);
    }
    return out;
  }
  void ClearLog() { log_.clear(); }

  TokenArray item_ = nullptr;
  std::vector<std::string> log_;
  std::function<void()> onSend_;   // called after each message is logged
};

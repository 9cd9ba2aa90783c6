#pragma once
// Prototypes of a small alphabet: the terminals a b c (slots 2 to 4) compiled, and
// helpers that give a slot its MIDI code, its Csound score lines and its texts
// the way the loaders and the editor do (blocks through the memory layer).

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/dialog_items.h"
#include "core/memory.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/qm_test.h"

class PrototypeTest : public QmTest {
 protected:
  static constexpr int32_t a = 2, b = 3, c = 4;

  void SetText(int w, const std::string& utf8) { TEH[w]->SetText(MR(utf8)); }
  std::string Trace() { return U8(WindowText(wTrace)); }

  // Compiles the alphabet text; the prototypes are then released to the built-in slots.
  void CompileTerminals(const std::string& text = "a b c\r") {
    SetText(wAlphabet, text);
    ASSERT_EQ(CompileAlphabet(), OK);
  }
  // Compiles the alphabet and gives every terminal and time pattern its slot.
  void MakePrototypes(const std::string& text = "a b c\r") {
    CompileTerminals(text);
    ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  }

  // The MIDI code of slot j, records in delta form.
  void GiveMIDI(int32_t j, const std::vector<MIDIcode>& codes) {
    MyDisposeHandle(&(*pp_MIDIcode)[j]);
    Hdl<MIDIcode> h = GiveSpaceFor<MIDIcode>(static_cast<int64_t>(codes.size()));
    ASSERT_NE(h, nullptr);
    for (std::size_t i = 0; i < codes.size(); ++i) (*h)[i] = codes[i];
    (*pp_MIDIcode)[j] = h;
    (*p_MIDIsize)[j] = static_cast<int32_t>(codes.size());
  }
  // A NoteOn at delay dt and its NoteOff after length ms.
  static std::vector<MIDIcode> Note(int32_t dt, int32_t length, int32_t key = 60, int32_t velocity = 64) {
    return {{dt, 0x90, 0}, {0, key, 0}, {0, velocity, 0}, {length, 0x80, 0}, {0, key, 0}, {0, 0, 0}};
  }

  // Score lines of slot j: (delay from the line before, duration in ms), each with
  // two arguments.
  void GiveScore(int32_t j, const std::vector<std::pair<int32_t, double>>& lines) {
    const int64_t n = static_cast<int64_t>(lines.size());
    Hdl<CsoundScoreLine> score = GiveSpaceFor<CsoundScoreLine>(n);
    Hdl<int32_t> dates = GiveSpaceFor<int32_t>(n);
    ASSERT_TRUE(score != nullptr && dates != nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Hdl<double> args = GiveSpaceFor<double>(2);
      ASSERT_NE(args, nullptr);
      (*args)[0] = 8191.5;
      (*args)[1] = 64.;
      (*score)[i] = CsoundScoreLine{1, lines[i].second, 2, args};
      (*dates)[i] = lines[i].first;
    }
    (*pp_CsoundScore)[j] = score;
    (*pp_CsoundTime)[j] = dates;
    (*p_CsoundSize)[j] = static_cast<int32_t>(n);
  }

  static CStringHandle Text(const std::string& s) {
    CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(s.size()) + 1);
    if (h != nullptr) std::memcpy(*h, s.c_str(), s.size() + 1);
    return h;
  }
  // Everything a slot may own.
  void GiveEverything(int32_t j) {
    GiveMIDI(j, Note(0, 500));
    GiveScore(j, {{0, 400.}, {100, 300.}});
    (*pp_Comment)[j] = Text("a comment");
    (*pp_CsoundScoreText)[j] = Text("i1 0 1\r");
  }

  std::vector<int32_t> Dates(int32_t j) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < (*p_MIDIsize)[j]; ++i) v.push_back((*(*pp_MIDIcode)[j])[i].time);
    return v;
  }

  static std::string FieldText(int w, int item) {
    const plat::DialogItem* it = plat::DialogItemAt(gpDialogs[w], item);
    return it != nullptr ? U8(it->text) : "<none>";
  }
};

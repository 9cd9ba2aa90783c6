// The prototypes document: every prototype with MIDI code or a score written and read
// back as it was, the older forms it reads, and documents refused whole with their
// counts bounded by what they hold.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "platform/responder.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototypes_document.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

class PrototypesDocument : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    TakeFailures();
    MakePrototypes();
  }
  std::string At(const std::string& name) const { return sandbox + "/work/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  int SaveAs(const std::string& name) {
    Created[wPrototypes] = 0;
    plat::Reply chosen;
    chosen.path = At(name);
    responder.Expect(plat::PromptKind::SaveFile, "", chosen);
    return SaveObjectPrototypes();
  }
  int Load(const std::string& name) {
    std::snprintf(FileName[wPrototypes], sizeof FileName[wPrototypes], "%s", name.c_str());
    TheVRefNum[wPrototypes] = plat::kVolume;
    WindowParID[wPrototypes] = plat::FolderID(sandbox + "/work");
    return LoadObjectPrototypes(/*needalphabet=*/1, /*keepname=*/1);
  }
  // The document's lines after its two header lines.
  std::vector<std::string> Body(const std::string& name) const {
    std::vector<std::string> lines;
    std::string line;
    for (char c : Slurp(At(name))) {
      if (c == '\r') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return std::vector<std::string>(lines.begin() + std::min<std::size_t>(2, lines.size()), lines.end());
  }
  static std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r";
    return s;
  }
  std::string CorruptAlert(const std::string& name) { return "File ‘" + name + "’ may be corrupted or in some unknown format"; }

  // Prototype a: one NoteOn at 1 ms, no dilation controller, no comment. Prototype b:
  // a note, a pivot at a position, a score, a comment. c has nothing and is not written.
  void GiveTwoPrototypes() {
    GiveMIDI(a, {{1, 144, 0}, {0, 60, 0}, {0, 64, 0}});
    (*p_Type)[a] = 1;
    (*p_AlphaCtrlNr)[a] = -1;
    (*p_Tref)[a] = 500;
    (*p_PostRoll)[a] = 500;
    GiveMIDI(b, Note(10, 490, 62, 80));
    (*(*pp_MIDIcode)[b])[4].sequence = 2;
    (*p_Type)[b] = 5;
    (*p_PivType)[b] = 7;
    (*p_PivPos)[b] = 12.5f;
    (*p_PreRoll)[b] = -20;
    (*p_Tpict)[b] = 100;
    (*pp_CsoundScoreText)[b] = Text("i1 0 1\r");
    (*pp_Comment)[b] = Text("two lines,\ronly one");
    (*p_ObjectColor)[b] = plat::RGBColor{1, 2, 3};
  }
};

TEST_F(PrototypesDocument, WhatIsSavedComesBackAndIsSavedTheSame) {
  GiveTwoPrototypes();
  int lengthening = 0;
  ASSERT_EQ(CompileObjectScore(b, &lengthening), OK);
  ASSERT_EQ(SaveAs("-mi.t"), 1) << Trace();
  EXPECT_EQ(Created[wPrototypes], 1);
  EXPECT_EQ(FileName[wPrototypes], std::string("-mi.t"));
  const std::vector<std::string> body = Body("-mi.t");
  ASSERT_GE(body.size(), 6u);
  // The click, the instruments document, the terminals; then a's block.
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 7),
            (std::vector<std::string>{"84", "1", "64", "", "5", "<HTML>a</HTML>", "1"}));
  const std::size_t blockA = 5;
  EXPECT_EQ(body[blockA + 30], "255");   // no dilation controller
  const std::size_t blockB = static_cast<std::size_t>(std::find(body.begin(), body.end(), "<HTML>b</HTML>") - body.begin());
  ASSERT_LT(blockB, body.size());
  // Pivot at a position: position 18 on, positions 0 to 5 off.
  EXPECT_EQ(body[blockB + 6].substr(0, 6) + body[blockB + 6].substr(18), "00000010");
  // a's code: the count, three dates x 256 + bytes, three sequence numbers, no comment.
  const auto code = std::find(body.begin(), body.end(), "_endCsoundScore_");
  ASSERT_NE(code, body.end());
  EXPECT_EQ(std::vector<std::string>(code + 1, code + 9),
            (std::vector<std::string>{"3", "400", "316", "320", "0", "0", "0", "[Comment on this prototype]"}));
  EXPECT_EQ(std::count(body.begin(), body.end(), "<HTML>c</HTML>"), 0);
  EXPECT_EQ(std::count(body.begin(), body.end(), "<HTML>two lines,<BR>only one</HTML>"), 1);
  EXPECT_EQ(body[body.size() - 3], "DATA:");
  EXPECT_EQ(body.back(), "_endSoundObjectFile_");

  // Read back into a store reset meanwhile.
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  (*p_Dur)[c] = 777;
  ASSERT_EQ(Load("-mi.t"), 1) << Trace();
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ((*p_AlphaCtrlNr)[a], -1);
  EXPECT_EQ((*p_Tref)[a], 500);
  EXPECT_EQ((*pp_Comment)[a], nullptr);   // the placeholder is no comment
  EXPECT_EQ((*p_PivType)[b], 7);
  EXPECT_FLOAT_EQ((*p_PivPos)[b], 12.5f);
  EXPECT_EQ((*p_PreRoll)[b], -20);
  EXPECT_EQ((*p_Tpict)[b], 100);
  EXPECT_EQ((*(*pp_MIDIcode)[b])[4].sequence, 2);
  EXPECT_EQ((*p_ObjectColor)[b], (plat::RGBColor{1, 2, 3}));
  ASSERT_NE((*pp_CsoundScoreText)[b], nullptr);
  EXPECT_EQ(std::string(*(*pp_CsoundScoreText)[b]), "i1 0 1\r");
  EXPECT_EQ((*p_CsoundSize)[b], 1);   // compiled as it was read
  ASSERT_NE((*pp_Comment)[b], nullptr);
  EXPECT_EQ(std::string(*(*pp_Comment)[b]), "two lines,\ronly one");
  EXPECT_EQ((*p_MIDIsize)[c], 0);
  EXPECT_NE((*p_Dur)[c], 777);   // absent: reset
  EXPECT_EQ(ObjectMode + ObjectTry, 2);

  ASSERT_EQ(SaveAs("-mi.u"), 1);
  const std::vector<std::string> again = Body("-mi.u");
  ASSERT_EQ(again.size(), body.size());
  for (std::size_t i = 0; i < body.size(); ++i) EXPECT_EQ(again[i], body[i]) << "line " << i;
}

TEST_F(PrototypesDocument, OlderFormsAndNewTerminals) {
  GiveTwoPrototypes();
  MyDisposeHandle(&(*pp_CsoundScoreText)[b]);
  ASSERT_EQ(SaveAs("-mi.t"), 1);
  std::vector<std::string> body = Body("-mi.t");
  // Version 17 ("QM2.8.0") has neither the velocity flag nor the colours: the two flags are 1.
  const std::size_t blockA = 5, okMap = blockA + 36;
  std::vector<std::string> old(body.begin(), body.end());
  old[okMap] = "0";
  const auto drop = [&old](std::size_t from, std::size_t n) { old.erase(old.begin() + from, old.begin() + from + n); };
  // b's block first (later lines), then a's.
  const std::size_t blockB = static_cast<std::size_t>(std::find(old.begin(), old.end(), "<HTML>b</HTML>") - old.begin());
  drop(blockB + 50, 3);
  drop(blockB + 37, 1);
  drop(blockA + 50, 3);
  drop(blockA + 37, 1);
  const std::size_t blockB2 = blockB - 4;
  // A third prototype named in the document and not in the alphabet becomes a terminal.
  std::vector<std::string> d(old.begin() + blockA, old.begin() + blockB2);
  d[0] = "<HTML>d</HTML>";
  old.insert(old.begin() + blockB2, d.begin(), d.end());
  Put("-mi.old", "// Quelmor version QM2.8.0\r// Object Prototypes file saved as '-mi.old'. Date: then\r" + Join(old));
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  ASSERT_EQ(Load("-mi.old"), 1) << Trace();
  EXPECT_EQ((*p_OkMap)[a], 1);
  EXPECT_EQ((*p_OkVelocity)[a], 1);
  EXPECT_EQ((*p_ObjectColor)[a], (plat::RGBColor{65535, 65535, 65535}));
  ASSERT_EQ(Jvok, 6);
  EXPECT_EQ(std::string(PrototypeName(5)), "d");
  EXPECT_EQ(Dates(5), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_NE(U8(WindowText(wAlphabet)).find("\rd "), std::string::npos);
}

TEST_F(PrototypesDocument, ABrokenDocumentIsRefusedWhole) {
  GiveTwoPrototypes();
  MyDisposeHandle(&(*pp_CsoundScoreText)[b]);
  ASSERT_EQ(SaveAs("-mi.t"), 1);
  const std::vector<std::string> body = Body("-mi.t");
  const std::string header = "// Quelmor version QM2.9.8\r// Object Prototypes file saved as '-mi.x'. Date: now\r";
  const std::size_t count =
      static_cast<std::size_t>(std::find(body.begin(), body.end(), "_endCsoundScore_") - body.begin()) + 1;
  const struct {
    const char* what;
    std::size_t line;
    std::string text;
  } cases[] = {
      {"a count of records beyond the lines the document holds", count, "2000000000"},
      {"a negative count", count, "-3"},
      {"a date that is no number", count + 1, "4x0"},
      {"dates that go back", count + 2, "0"},
      {"a key outside 0..127", 0, "300"},
      {"a mode outside the modes", 5 + 12, "7"},
      {"a document cut short", body.size() - 1, ""},
  };
  for (const auto& k : cases) {
    std::vector<std::string> lines = body;
    if (k.text.empty()) lines.resize(count + 3);
    else lines[k.line] = k.text;
    Put("-mi.x", header + Join(lines));
    responder.ExpectAlert(CorruptAlert("-mi.x"));
    EXPECT_EQ(Load("-mi.x"), 0) << k.what;
  }
}

}  // namespace

// The grammar, alphabet and glossary loaders, and the documents a project's header lines bring.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "midi/midi_programs.h"
#include "platform/windows.h"
#include "tests/core/document_fixture.h"

namespace {

class DocumentLoaders : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    TakeFailures();
  }
  static std::string Text(int w) { return U8(WindowText(w)); }
  // A document as the system saves it: its header, then its text.
  void PutDocument(const char* window, const std::string& name, const std::string& text) const {
    Put(name, Header(window, name) + text);
  }
  // Loads the grammar file of that name, as the open command does.
  int Grammar(const std::string& name) {
    plat::FSSpec spec = Spec(name);
    int16_t ref = -1;
    if (MyOpen(&spec, plat::fsRdPerm, &ref) != 0) return -100;
    return LoadGrammar(&spec, ref);
  }
  static std::vector<std::string> Failures() {
    std::vector<std::string> out;
    for (const std::string& f : TakeFailures()) out.push_back(U8(f));
    return out;
  }
  static plat::Reply Cancel() {
    plat::Reply r;
    r.cancelled = true;
    return r;
  }
};

TEST_F(DocumentLoaders, AGrammarWithoutLinksLoadsOnlyItself) {
  CompiledAl = CompiledPt = 1;
  PutDocument("Grammar", "-gr.plain", "S --> a b\r");
  EXPECT_EQ(Grammar("-gr.plain"), 1);
  EXPECT_EQ(Text(wGrammar), "S --> a b\r");
  EXPECT_EQ(FileName[wGrammar], std::string("-gr.plain"));
  EXPECT_EQ(plat::GetWTitle(Window[wGrammar]), "-gr.plain");
  EXPECT_EQ(Created[wGrammar], 1);
  EXPECT_EQ(Dirty[wGrammar], 0);
  EXPECT_EQ(CompiledAl, 0);
  EXPECT_EQ(CompiledPt, 0);
  for (const int w : {wAlphabet, wGlossary, wInteraction, wSettings, wTimeBase}) EXPECT_EQ(FileName[w][0], '\0') << w;
  EXPECT_EQ(Text(wTrace), "");
  EXPECT_TRUE(Failures().empty());
}

TEST_F(DocumentLoaders, AGrammarBringsTheDocumentsItNames) {
  // The grammar lies in a folder of its own: the documents it names are looked for there.
  std::filesystem::create_directory(At("song"));
  PutDocument("Grammar", "song/-gr.song",
              "-ho.song\r-gl.song\r-in.song\r-se.song\r-tb.song\r-md.song\r-or.song\rS --> X\r");
  Put("song/-tb.song", "x\r");
  const std::string header = "// Quelmor version QM2.9.8\r// File saved as 'x'.\r";
  Put("song/-md.song", header + "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r0\r");
  std::string orchestra = header + "16\r";
  for (int ch = 1; ch <= 16; ++ch) orchestra += ch == 3 ? "20 Reed Organ\r" : "0 none\r";
  Put("song/-or.song", orchestra);
  plat::FSSpec settings;
  plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(At("song")), "-se.song", &settings);
  FileNameBuffer settingsName = "-se.song";
  Quantization = 33;
  Interactive = 1;
  SetButtons(1);
  ASSERT_EQ(SaveSettings(0, 1, settingsName, &settings), 1);
  Quantization = 10;
  FileName[wSettings][0] = '\0';
  Created[wSettings] = 0;
  Interactive = 1;
  plat::FSSpec spec;
  ASSERT_EQ(plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(At("song")), "-gr.song", &spec), 0);
  int16_t ref = -1;
  ASSERT_EQ(MyOpen(&spec, plat::fsRdPerm, &ref), 0);
  // The interaction that is not there is looked for by the user, who gives up.
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "Select a file:", cancel);
  // The time base is no time-base document: its first line names no version this one
  // knows, and the user does not read it.
  responder.ExpectQuestion("Try to read it anyway (risky)", 1);
  responder.ExpectAlert("Error reading ‘-tb.song’ time base file…");
  // The grammar's result is the settings'.
  EXPECT_EQ(LoadGrammar(&spec, ref), 1);
  EXPECT_EQ(Text(wGrammar), "-ho.song\r-gl.song\r-in.song\r-se.song\r-tb.song\r-md.song\r-or.song\rS --> X\r");
  for (const int w : {wAlphabet, wGlossary, wInteraction, wTimeBase, wKeyboard, wSettings, wPrototypes,
                      wCsoundInstruments, wMIDIorchestra}) {
    EXPECT_EQ(WindowParID[w], spec.parID) << w;
  }
  // The alphabet and the glossary are named, to be read when they are needed.
  EXPECT_EQ(FileName[wAlphabet], std::string("-ho.song"));
  EXPECT_EQ(FileName[wGlossary], std::string("-gl.song"));
  EXPECT_EQ(LoadedGl, 0);
  EXPECT_EQ(Text(wAlphabet), "");
  // The settings, the driver settings and the orchestra are read from the grammar's folder.
  EXPECT_EQ(Quantization, 33);
  EXPECT_EQ(FileName[wSettings], std::string("-se.song"));
  EXPECT_EQ(Created[wSettings], 1);
  EXPECT_EQ(FileName[wBuffer], std::string("-md.song"));
  EXPECT_EQ(FileName[wMIDIorchestra], std::string("-or.song"));
  EXPECT_EQ(CurrentMIDIprogram[3], 20);
  // Every document that could not be read is told, and the load went on.
  const char* const told[] = {
      "‘-in.song’ was not loaded: the interaction document was not found, and the ‘Interactive’ switch was turned off",
      "Error reading ‘-tb.song’ time base file… no version line",
  };
  EXPECT_EQ(Text(wTrace), std::string("‘-in.song’ was not loaded: the interaction document was not found, and the "
                                      "‘Interactive’ switch was turned off\r"));
  const std::vector<std::string> failures = Failures();
  EXPECT_EQ(failures, std::vector<std::string>(std::begin(told), std::end(told)));
  // The interaction that could not be had is switched off; its name stays linked.
  EXPECT_EQ(Interactive, 0);
  EXPECT_EQ(FileName[wTimeBase][0], '\0');
}

TEST_F(DocumentLoaders, AGrammarThatCantBeReadIsForgotten) {
  Put("-gr.x", "S --> a\r");
  plat::FSSpec spec = Spec("-gr.x");
  responder.ExpectAlert("Can't read ‘-gr.x’… (no data)");
  EXPECT_EQ(LoadGrammar(&spec, -1), 0);
  EXPECT_EQ(FileName[wGrammar][0], '\0');
  EXPECT_EQ(Created[wGrammar], 0);
  // A name too long for a document is refused before anything is cleared.
  TEH[wGrammar]->SetText("S --> b\r");
  const std::string name = "-gr." + std::string(30, 'n');
  Put(name, "S --> a\r");
  plat::FSSpec long_spec = Spec(name);
  int16_t ref = -1;
  ASSERT_EQ(MyOpen(&long_spec, plat::fsRdPerm, &ref), 0);
  responder.ExpectAlert("can't be used: a document name has at most 31 characters");
  EXPECT_EQ(LoadGrammar(&long_spec, ref), 0);
  EXPECT_EQ(Text(wGrammar), "S --> b\r");
}

TEST_F(DocumentLoaders, TheAlphabetComesFromTheDataOrElseTheGrammar) {
  // Nothing names one: nothing to load.
  EXPECT_EQ(LoadAlphabet(-1, nullptr), 1);
  EXPECT_EQ(Text(wAlphabet), "");
  PutDocument("Alphabet", "-ho.data", "-kb.<keyboard file>\ra b\r");
  PutDocument("Alphabet", "-ho.gram", "c d\r");
  SetText(wGrammar, "-ho.gram\rS --> c\r");
  SetText(wData, "-ho.data\ra b\r");
  EXPECT_EQ(LoadAlphabet(-1, nullptr), 1);
  EXPECT_EQ(Text(wAlphabet), "-kb.<keyboard file>\ra b\r");
  EXPECT_EQ(FileName[wAlphabet], std::string("-ho.data"));
  EXPECT_EQ(Created[wAlphabet], 1);
  EXPECT_EQ(LoadOn, 0);
  SetText(wData, "a b\r");
  EXPECT_EQ(LoadAlphabet(-1, nullptr), 1);
  EXPECT_EQ(Text(wAlphabet), "c d\r");
}

TEST_F(DocumentLoaders, ALocatedAlphabetOfAnotherNameIsNamedEverywhere) {
  PutDocument("Alphabet", "-ho.found", "a b\r");
  SetText(wGrammar, "-ho.lost\rS --> a\r");
  SetText(wData, "-ho.lost\ra\r");
  plat::Reply chosen;
  chosen.path = At("-ho.found");
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectQuestion("Changing alphabet file", 1);
  EXPECT_EQ(LoadAlphabet(wGrammar, nullptr), 1);
  EXPECT_EQ(Text(wAlphabet), "a b\r");
  EXPECT_EQ(Text(wGrammar), "-ho.found\rS --> a\r");
  EXPECT_EQ(Text(wData), "-ho.found\ra\r");
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(Dirty[wData], 1);

  // Cancelling the dialog forgets the name, and what led to it.
  SetText(wGrammar, "-ho.lost\rS --> a\r");
  responder.Expect(plat::PromptKind::OpenFile, "", Cancel());
  EXPECT_EQ(LoadAlphabet(wGrammar, nullptr), 0);
  EXPECT_EQ(Text(wMessage), "Find ‘-ho.lost’ or other alphabet file");
  EXPECT_EQ(FileName[wAlphabet][0], '\0');
  EXPECT_EQ(Text(wGrammar), "S --> a\r");
  // Cancelling the question gives up.
  SetText(wGrammar, "-ho.lost\rS --> a\r");
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectQuestion("Changing alphabet file", 3);
  EXPECT_EQ(LoadAlphabet(wGrammar, nullptr), ABORT);
  EXPECT_EQ(Text(wGrammar), "-ho.lost\rS --> a\r");
}

TEST_F(DocumentLoaders, AHeaderLineNamesOnlyAFileOfTheFolder) {
  Put("../x", "a b\r");
  SetText(wAlphabet, "c d\r");
  SetText(wGrammar, "-ho.:../x\r-gl.:../y\rS --> a\r");
  responder.ExpectAlert("‘../x’ is not a plain file name");
  EXPECT_EQ(LoadAlphabet(wGrammar, nullptr), ABORT);
  EXPECT_EQ(Text(wAlphabet), "c d\r");
  EXPECT_EQ(FileName[wAlphabet][0], '\0');
  // Nor is the glossary looked for outside, nor offered in its place.
  GetGlName(wGrammar);
  responder.ExpectAlert("‘../y’ is not a plain file name");
  EXPECT_EQ(LoadGlossary(0, 0), 0);
  EXPECT_EQ(LoadedGl, 0);
  // A name too long to be a document's is told where a grammar is loaded, not passed over in silence.
  const std::string name = "-ho." + std::string(30, 'a');
  PutDocument("Grammar", "-gr.long", name + "\rS --> a\r");
  responder.ExpectAlert("‘" + name + "’ can't be used: a document name has at most 31 characters");
  EXPECT_EQ(Grammar("-gr.long"), 1);
  EXPECT_EQ(FileName[wAlphabet][0], '\0');
}

TEST_F(DocumentLoaders, AnAlphabetReplacedIsSavedUnderItsOwnName) {
  // The alphabet in the window was changed; the grammar now names another one.
  PutDocument("Alphabet", "-ho.old", "a\r");
  PutDocument("Alphabet", "-ho.new", "x y\r");
  SetText(wAlphabet, "a b\r");
  std::snprintf(FileName[wAlphabet], sizeof FileName[wAlphabet], "-ho.old");
  Created[wAlphabet] = Dirty[wAlphabet] = 1;
  SetText(wGrammar, "-ho.new\rS --> x\r");
  responder.ExpectQuestion("Save changes for “-ho.old”", 1);
  EXPECT_EQ(LoadAlphabet(wGrammar, nullptr), 1);
  // The changes went into their own file; the other one was read, untouched.
  EXPECT_EQ(Slurp("-ho.old"), Header("Alphabet", "-ho.old") + "a b\r");
  EXPECT_EQ(Slurp("-ho.new"), Header("Alphabet", "-ho.new") + "x y\r");
  EXPECT_EQ(Text(wAlphabet), "x y\r");
  EXPECT_EQ(FileName[wAlphabet], std::string("-ho.new"));
}

TEST_F(DocumentLoaders, TheGlossaryIsReadIntoItsWindow) {
  PutDocument("Glossary", "-gl.words", "Define X a\r");
  std::snprintf(FileName[wGlossary], sizeof FileName[wGlossary], "-gl.words");
  EXPECT_EQ(LoadGlossary(0, 1), 1);
  EXPECT_EQ(Text(wGlossary), "Define X a\r");
  EXPECT_EQ(LoadedGl, 1);
  EXPECT_EQ(CompiledGl, 0);
  EXPECT_EQ(Created[wGlossary], 1);
  EXPECT_EQ(Dirty[wGlossary], 0);
  EXPECT_EQ(Nw, wGlossary);
  EXPECT_EQ(LoadOn, 0);
  // A glossary that is not there: the user may locate it; cancelled, nothing is loaded.
  LoadedGl = 0;
  std::snprintf(FileName[wGlossary], sizeof FileName[wGlossary], "-gl.gone");
  responder.Expect(plat::PromptKind::OpenFile, "", Cancel());
  EXPECT_EQ(LoadGlossary(0, 0), 0);
  EXPECT_EQ(Text(wMessage), "Locate ‘-gl.gone’ or other glossary file");
  EXPECT_EQ(LoadedGl, 0);
  EXPECT_EQ(Text(wGlossary), "");
  // A file located under a name too long for a document is refused as the save dialog would.
  const std::string name = "-gl." + std::string(30, 'w');
  PutDocument("Glossary", name, "Define X b\r");
  plat::Reply chosen;
  chosen.path = At(name);
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectAlert("can't be used: a document name has at most 31 characters");
  EXPECT_EQ(LoadGlossary(0, 0), 0);
  EXPECT_EQ(LoadedGl, 0);
  EXPECT_EQ(FileName[wGlossary], std::string("-gl.gone"));
}

}  // namespace

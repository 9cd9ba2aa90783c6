#include <cstdio>
#include <string>

#include "core/document_windows.h"
#include "core/keyboard_tokens.h"
#include "core/text_layer.h"
#include "grammar/compiled_grammar.h"
#include "grammar/production.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "tests/core/document_fixture.h"

namespace {

using DocumentWindows = DocumentTest;

std::string Text(int w) { return U8(WindowText(w)); }

void Name(int w, const char* name) { std::snprintf(FileName[w], sizeof FileName[w], "%s", name); }

std::string MenuItem(int16_t menu, int item) { return U8(plat::GetMenuItemText(plat::GetMenuHandle(menu), item)); }

TEST_F(DocumentWindows, DefaultContentsAndEmptiness) {
  ASSERT_EQ(ClearWindow(1, wGrammar), 1);
  EXPECT_EQ(IsEmpty(wGrammar), 1);
  // The whole default text is selected.
  EXPECT_EQ(TEH[wGrammar]->SelStart(), 0);
  EXPECT_EQ(TEH[wGrammar]->SelEnd(), GetTextLength(wGrammar));
  TEH[wGrammar]->SetSelection(0, 0);
  TextInsert("S --> a\r", 8, TEH[wGrammar]);
  EXPECT_EQ(IsEmpty(wGrammar), 0);
  // The answer is kept only while the text stays as it was.
  ASSERT_TRUE(TEH[wGrammar]->Undo());
  EXPECT_EQ(IsEmpty(wGrammar), 1);

  ASSERT_EQ(ClearWindow(1, wScript), 1);
  EXPECT_EQ(IsEmpty(wScript), 1);
  // The first line "QM2 script" stays out of the selection.
  EXPECT_EQ(TEH[wScript]->SelStart(), 11);
  EXPECT_EQ(TEH[wScript]->SelEnd(), GetTextLength(wScript));
  EXPECT_EQ(Text(wScript).substr(0, 11), "QM2 script\r");

  // Clearing the data starts the count of items again.
  ItemNumber = 12;
  ASSERT_EQ(ClearWindow(1, wData), 1);
  EXPECT_EQ(ItemNumber, 0);

  EXPECT_EQ(IsEmpty(wGraphic), 0);
  EXPECT_EQ(ClearWindow(1, WMAX), 0);
}

TEST_F(DocumentWindows, ClearingAsksToSaveFirst) {
  SetText(wData, "kept\r");
  Dirty[wData] = 1;
  responder.ExpectQuestion("Save changes", 3);   // Cancel
  EXPECT_EQ(ClearWindow(1, wData), ABORT);
  EXPECT_EQ(Text(wData), "kept\r");
  EXPECT_EQ(Dirty[wData], 1);
}

TEST_F(DocumentWindows, HeaderLinesArePutReplacedAndRemoved) {
  ClearWindow(1, wGrammar);
  CompiledGr = 1;
  // Into an empty grammar: the placeholder gives way, the grammar stays unchanged.
  PutFirstLine(wGrammar, "-ho.abc", "-ho.");
  EXPECT_EQ(Text(wGrammar).substr(0, 8), "-ho.abc\r");
  EXPECT_EQ(Dirty[wGrammar], 0);
  PutFirstLine(wGrammar, "abc", "-ho.");
  EXPECT_EQ(Text(wGrammar).substr(0, 9), "-ho.:abc\r");
  const std::string before = Text(wGrammar);
  PutFirstLine(wGrammar, "abc", "-ho.");
  EXPECT_EQ(Text(wGrammar), before);

  // Into a grammar with rules: changed, but still compiled.
  SetText(wGrammar, "-ho.:abc\r-in.<interactive code file>\rS --> x\r");
  TEH[wGrammar]->SetSelection(GetTextLength(wGrammar), GetTextLength(wGrammar));
  CompiledGr = 1;
  const int32_t caret = GetTextLength(wGrammar);
  PutFirstLine(wGrammar, "-ho.longer-name", "-ho.");
  EXPECT_EQ(Text(wGrammar), "-ho.longer-name\r-in.<interactive code file>\rS --> x\r");
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(TEH[wGrammar]->SelStart(), caret + 7);   // the caret keeps its place in the text
  // A kind without a line yet gets one on top.
  PutFirstLine(wData, "-kb.keys", "-kb.");
  EXPECT_EQ(Text(wData).substr(0, 9), "-kb.keys\r");

  // Removing never takes a placeholder.
  RemoveFirstLine(wGrammar, "-ho.");
  EXPECT_EQ(Text(wGrammar).find("-ho."), std::string::npos);
  const std::string placeholders = Text(wGrammar);
  RemoveFirstLine(wGrammar, "-in.");
  EXPECT_EQ(Text(wGrammar), placeholders);
}

TEST_F(DocumentWindows, NamesTravelToTheTextsThatLinkThem) {
  ClearWindow(1, wGrammar);
  ClearWindow(1, wData);
  ClearWindow(1, wAlphabet);
  Name(wAlphabet, "-ho.abc");
  TellOthersMyName(wAlphabet);
  char name[kFileNameSize];
  ASSERT_EQ(GetLinkedFileName(wGrammar, wAlphabet, name), 1);
  EXPECT_STREQ(name, "-ho.abc");
  ASSERT_EQ(GetLinkedFileName(wData, wAlphabet, name), 1);
  Name(wCsoundInstruments, "-cs.orc");
  TellOthersMyName(wCsoundInstruments);
  EXPECT_EQ(GetLinkedFileName(wAlphabet, wCsoundInstruments, name), 1);
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wPrototypes], 44)), "-cs.orc");

  ForgetFileName(wAlphabet);
  EXPECT_EQ(GetLinkedFileName(wGrammar, wAlphabet, name), 0);
  EXPECT_EQ(GetLinkedFileName(wData, wAlphabet, name), 0);
  EXPECT_EQ(Text(wGrammar).find("-ho."), std::string::npos);   // the placeholder had given way to the name
  EXPECT_NE(Text(wGrammar).find("-in.<interactive code file>"), std::string::npos);
  ForgetFileName(wCsoundInstruments);
  EXPECT_EQ(GetLinkedFileName(wAlphabet, wCsoundInstruments, name), 0);
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wPrototypes], 44)), "[no file]");
}

TEST_F(DocumentWindows, LinkedNamesAreReadUpToTheDashes) {
  SetText(wData,
          "\r-ho.<alphabet>\r-ho.a-name-of-thirty-two-characters\r-ho.:short /* a note */\r-gl.gloss\r--\r-in.late\r");
  char name[kFileNameSize];
  ASSERT_EQ(GetLinkedFileName(wData, wAlphabet, name), 1);
  EXPECT_STREQ(name, "short");
  ASSERT_EQ(GetLinkedFileName(wData, wGlossary, name), 1);
  EXPECT_STREQ(name, "-gl.gloss");
  EXPECT_EQ(GetLinkedFileName(wData, wInteraction, name), 0);   // after "--"
  EXPECT_EQ(GetLinkedFileName(wGraphic, wAlphabet, name), 0);
  EXPECT_EQ(GetLinkedFileName(wData, wGraphic, name), 0);       // a kind without prefix
  EXPECT_EQ(GetAlphaName(wData), 1);
  EXPECT_STREQ(FileName[wAlphabet], "short");
  EXPECT_EQ(GetGlName(wData), 1);
  EXPECT_STREQ(FileName[wGlossary], "-gl.gloss");
  // The names are read again after an edit, even one that keeps the text's length,
  // and each text gives its own.
  const int32_t at = static_cast<int32_t>(WindowText(wData).find("short"));
  SelectBehind(at, at + 5, TEH[wData]);
  TextInsert("other", 5, TEH[wData]);
  ASSERT_EQ(GetLinkedFileName(wData, wAlphabet, name), 1);
  EXPECT_STREQ(name, "other");
  SetText(wGrammar, "-ho.:third\r");
  ASSERT_EQ(GetLinkedFileName(wGrammar, wAlphabet, name), 1);
  EXPECT_STREQ(name, "third");
  ASSERT_EQ(GetLinkedFileName(wData, wAlphabet, name), 1);
  EXPECT_STREQ(name, "other");
}

TEST_F(DocumentWindows, TitlesAndMenuEntriesFollowTheFileName) {
  Name(wGrammar, "-gr.song");
  SetName(wGrammar, 0, 0);
  EXPECT_EQ(plat::GetWTitle(Window[wGrammar]), "-gr.song");
  EXPECT_EQ(MenuItem(136, 1), " -gr.song");
  ForgetFileName(wGrammar);
  EXPECT_EQ(plat::GetWTitle(Window[wGrammar]), "New Grammar");
  EXPECT_EQ(MenuItem(136, 1), " Grammar");
  Name(wMIDIorchestra, "-or.band");
  SetName(wMIDIorchestra, 1, 0);
  EXPECT_EQ(MenuItem(135, 10), " -or.band");
  // The Trace keeps its title; the settings name the save item of the File menu.
  Name(wTrace, "-tr.x");
  SetName(wTrace, 0, 0);
  EXPECT_EQ(plat::GetWTitle(Window[wTrace]), "Trace");
  Name(wSettings, "-se.mine");
  Created[wSettings] = 1;
  SetName(wSettings, 0, 0);
  EXPECT_EQ(MenuItem(129, 13), "Save ‘-se.mine’");
  Created[wSettings] = 0;
  SetName(wSettings, 0, 0);
  EXPECT_EQ(MenuItem(129, 13), "Save settings");
}

TEST_F(DocumentWindows, ChangedFlags) {
  EXPECT_EQ(NeedSave[wSettings], 0);
  UpdateDirty(1, wSettings);
  EXPECT_EQ(Dirty[wSettings], 1);
  CompiledGr = CompiledGl = 1;
  UpdateDirty(1, wAlphabet);
  EXPECT_EQ(Dirty[wAlphabet], 1);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompiledGl, 0);
  // Without force, an untouched text is not a change; a prototype page counts as the prototypes.
  UpdateDirty(0, wData);
  EXPECT_EQ(Dirty[wData], 0);
  UpdateDirty(0, wPrototypes3);
  EXPECT_EQ(Dirty[wPrototypes], 1);
  UpdateDirty(1, wMessage);
  EXPECT_EQ(Dirty[wMessage], 0);   // locked output is never changed
}

int loaded = 0;
int CountingLoader(int16_t refnum, int) {
  ++loaded;
  CloseMe(&refnum);
  return 1;
}

TEST_F(DocumentWindows, LinkedDocumentsAreLoadedWhenTheirNameChanges) {
  Put("-or.band", "// Quelmor version QM2.9.8\r");
  SetText(wData, "-or.band\r");
  loaded = 0;
  EXPECT_EQ(GetFileNameAndLoadIt(wMIDIorchestra, wData, CountingLoader), 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(plat::GetWTitle(Window[wMIDIorchestra]), "-or.band");
  EXPECT_EQ(GetFileNameAndLoadIt(wMIDIorchestra, wData, CountingLoader), 0);   // unchanged
  EXPECT_EQ(loaded, 1);
  // A name that is not beside the document: the user is asked to locate it.
  SetText(wData, "-or.gone\r");
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  EXPECT_EQ(GetFileNameAndLoadIt(wMIDIorchestra, wData, CountingLoader), ABORT);
  EXPECT_EQ(loaded, 1);

  // Tokens without a keyboard named in the alphabet.
  SetText(wAlphabet, "a b\r");
  Token = 1;
  responder.ExpectAlert("You can't use tokens (‘Misc’ menu) unless you define ‘-kb.’ file in alphabet");
  EXPECT_EQ(GetKbName(wAlphabet), ABORT);
  EXPECT_EQ(Token, 0);
}

}  // namespace

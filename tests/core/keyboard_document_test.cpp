// The keyboard document: the 52 tokens written as HTML fragments and read back, and
// the documents refused whole.

#include <string>
#include <vector>

#include "core/keyboard_document.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "tests/core/document_fixture.h"

namespace {

// Sets tokens through the globals, saves or loads a document, then compares the tokens, the layout
// and the per-window file state with what was there before.
class KeyboardDocument : public DocumentTest {
 protected:
  // Drops the failures recorded during the base set-up, so that later checks on the first failure
  // or their number concern the test alone.
  void SetUp() override {
    DocumentTest::SetUp();
    TakeFailures();
  }
  static std::vector<std::string> Tokens() {
    std::vector<std::string> t;
    for (int i = 0; i < kTokenCount; ++i) t.push_back(*(*p_Token)[i]);
    return t;
  }
  // Every token set, and shown in the Keyboard window as the user would see it.
  static void SetTokens(const std::vector<std::string>& tokens) {
    // The vector must hold at least kTokenCount strings, since the index is not checked.
    for (int i = 0; i < kTokenCount; ++i) MystrcpyStringToHandle(&(*p_Token)[i], tokens[static_cast<std::size_t>(i)].c_str());
    SetKeyboard();
  }
  // Gives "t0", "t1" and so on for the prefix "t". Each token differs, so one restored to the
  // wrong key shows, and a new prefix tells loaded tokens from stale ones.
  static std::vector<std::string> Made(const std::string& prefix) {
    std::vector<std::string> t;
    for (int i = 0; i < kTokenCount; ++i) t.push_back(prefix + std::to_string(i));
    return t;
  }
  // LoadKeyboard receives only the file reference, so the name goes into the table first. A file
  // that cannot be opened gives -100, which cannot be mistaken for the loader's 0 or 1.
  int Load(const std::string& name) {
    std::snprintf(FileName[wKeyboard], sizeof FileName[wKeyboard], "%s", name.c_str());
    const int16_t ref = Open(name);
    return ref == -1 ? -100 : LoadKeyboard(ref);
  }
  // A document of these token lines and layout.
  static std::string Document(int count, const std::vector<std::string>& lines, const std::string& type) {
    // The count is passed apart from the lines so that a test can make them disagree. The layout
    // type follows the tokens, then four 1s, four 0s and an empty line.
    std::string doc = Header("Keyboard", "-kb.t") + std::to_string(count) + "\r";
    for (const std::string& l : lines) doc += l + "\r";
    return doc + type + "\r1\r1\r1\r1\r0\r0\r0\r0\r\r";
  }
};

TEST_F(KeyboardDocument, TheTokensComeBackWithTheirSpecialCharacters) {
  std::vector<std::string> tokens = Made("t");
  tokens[0] = MR("a&b");
  tokens[1] = MR("<é>");
  tokens[25] = "x y";
  tokens[51] = MR("“q”");
  KeyboardType = 0;   // the fields show the tokens by the layout
  SetTokens(tokens);
  plat::Reply chosen;
  chosen.path = At("-kb.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  plat::FSSpec spec;
  ASSERT_EQ(SaveKeyboard(&spec), 1);
  EXPECT_EQ(FileName[wKeyboard], std::string("-kb.t"));
  EXPECT_EQ(Created[wKeyboard], 1);
  const std::string doc = Slurp("-kb.t");
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // document begins with the given text.
  EXPECT_EQ(doc.rfind(Header("Keyboard", "-kb.t") + "52\r<HTML>a&amp;b</HTML>\r<HTML>&lt;&eacute;&gt;</HTML>\r", 0), 0u)
      << doc;
  // The tail is 27 characters: 8 for the closing tag and its CR, 18 for nine digits with their
  // CRs, and 1 for the last CR. The first digit is the layout type, 0 here.
  EXPECT_EQ(doc.substr(doc.size() - 27), "</HTML>\r0\r1\r1\r1\r1\r0\r0\r0\r0\r\r");

  // Changed, then read back: every token and the layout.
  KeyboardType = 1;
  // Tokens and layout are all overwritten, so the comparison after loading cannot pass on
  // leftovers.
  SetTokens(Made("u"));
  EXPECT_EQ(Load("-kb.t"), 1);
  EXPECT_EQ(Tokens(), tokens);
  EXPECT_EQ(KeyboardType, 0);
  EXPECT_EQ(Created[wKeyboard], 1);
  EXPECT_EQ(LoadOn, 0);

  // Saved again in place: the same document.
  ASSERT_EQ(SaveKeyboard(&spec), 1);
  EXPECT_EQ(Slurp("-kb.t"), doc);
}

TEST_F(KeyboardDocument, AnEntityBetweenTheTagsIsItsCharacter) {
  std::vector<std::string> lines(kTokenCount, "<HTML>k</HTML>");
  lines[3] = "<HTML>&#38;</HTML>";
  lines[4] = "<HTML>&amp;&lt;</HTML>";
  lines[5] = "// a comment is no token";   // read as it stands
  Put("-kb.t", Document(kTokenCount, lines, "1"));
  EXPECT_EQ(Load("-kb.t"), 1);
  EXPECT_EQ(U8(*(*p_Token)[3]), "&");
  EXPECT_EQ(U8(*(*p_Token)[4]), "&<");
  EXPECT_EQ(U8(*(*p_Token)[5]), "// a comment is no token");
  // Fewer tokens than keys: the others stay.
  SetTokens(Made("v"));
  // The count says 2, so the layout is read straight after the second token, and tokens 2 to 51
  // keep their "v" values.
  Put("-kb.t", Document(2, {"<HTML>p</HTML>", "<HTML>q</HTML>"}, "1"));
  EXPECT_EQ(Load("-kb.t"), 1);
  std::vector<std::string> expected = Made("v");
  expected[0] = "p";
  expected[1] = "q";
  EXPECT_EQ(Tokens(), expected);
}

TEST_F(KeyboardDocument, ARefusedDocumentChangesNoToken) {
  const std::vector<std::string> lines(kTokenCount, "<HTML>k</HTML>");
  std::vector<std::string> more = lines;
  more.push_back("<HTML>k</HTML>");
  std::vector<std::string> empty = lines;
  empty[7] = "<HTML></HTML>";
  std::vector<std::string> longer = lines;
  longer[9] = "<HTML>" + std::string(256, 'w') + "</HTML>";
  const std::string whole = Document(kTokenCount, lines, "1");
  // In order: more tokens than keys, an empty token, one of 256 characters, a layout type other
  // than 0 or 1, a negative count, a text cut before the last token, one cut before the count, and
  // an empty file. The search for a token line followed by "1" can only hit the last token, as the
  // others are followed by another tag.
  const struct {
    std::string doc;
    const char* alert;
  } cases[] = {
      {Document(53, more, "1"), "This version of QM2 can't read selected ‘-kb.’ file"},
      {Document(kTokenCount, empty, "1"), "Error reading ‘-kb.t’ keyboard file…"},
      {Document(kTokenCount, longer, "1"), "Error reading ‘-kb.t’ keyboard file…"},
      {Document(kTokenCount, lines, "2"), "Error reading ‘-kb.t’ keyboard file…"},
      {Document(-1, lines, "1"), "Error reading ‘-kb.t’ keyboard file…"},
      {whole.substr(0, whole.find("<HTML>k</HTML>\r1\r")), "Error reading ‘-kb.t’ keyboard file…"},
      {whole.substr(0, whole.find("52\r")), "Error reading ‘-kb.t’ keyboard file…"},
      {"", "Error reading ‘-kb.t’ keyboard file…"},
  };
  // Set once, before the loop: each refusal must leave these values intact for the next case as
  // well. Only the file name is set anew, by Load, because a refusal clears it.
  SetTokens(Made("w"));
  KeyboardType = 0;
  for (const auto& c : cases) {
    Put("-kb.t", c.doc);
    responder.ExpectAlert(c.alert);
    EXPECT_EQ(Load("-kb.t"), 0) << c.doc.size();
    EXPECT_EQ(Tokens(), Made("w"));
    EXPECT_EQ(KeyboardType, 0);
    EXPECT_EQ(FileName[wKeyboard], std::string());   // forgotten
    EXPECT_EQ(Created[wKeyboard], 0);
    EXPECT_EQ(LoadOn, 0);
    EXPECT_TRUE(responder.Problems().empty()) << c.doc.size();
    responder.Clear();
  }
  // The failures of all the loads have piled up, so the front one belongs to the first case, the
  // 53 tokens.
  EXPECT_EQ(U8(TakeFailures().front()), "This version of QM2 can't read selected ‘-kb.’ file");
  // A newer version is read only when the user says so.
  Put("-kb.t", "// Quelmor version QM3.0" + whole.substr(whole.find('\r')));
  // Answer 1 declines, so the load returns 0 and the tokens stay.
  responder.ExpectQuestion(
      "File ‘-kb.t’ was created with a version of QM2 more recent than QM2.9.8. Try to read it anyway (risky)", 1);
  EXPECT_EQ(Load("-kb.t"), 0);
  EXPECT_EQ(Tokens(), Made("w"));
}

TEST_F(KeyboardDocument, SavingKeepsTheFormerDocumentWhenAWriteFails) {
  plat::Reply chosen;
  chosen.path = At("-kb.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  plat::FSSpec spec;
  // The first save names and creates the file, so the second one writes to it without asking for a
  // place.
  ASSERT_EQ(SaveKeyboard(&spec), 1);
  const std::string former = Slurp("-kb.t");
  // New tokens make the second document differ from the first, so finding the former content
  // afterwards proves that the failed save did not touch it.
  SetTokens(Made("z"));
  plat::FailWritesAfter(50);
  responder.ExpectAlert("Error saving ‘-kb.t’");
  EXPECT_EQ(SaveKeyboard(&spec), 0);
  // Lifts the limit again, so that the simulated failure does not reach later writes.
  plat::FailWritesAfter(-1);
  EXPECT_EQ(Slurp("-kb.t"), former);
  EXPECT_EQ(SaveOn, 0);
  EXPECT_EQ(TakeFailures().size(), 1u);
}

}  // namespace

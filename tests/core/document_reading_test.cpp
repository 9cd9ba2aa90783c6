#include <string>
#include <vector>

#include "core/document_io.h"
#include "core/document_saves.h"
#include "core/file_dialogs.h"
#include "core/replaced_characters.h"
#include "tests/core/document_fixture.h"

namespace {

class DocumentReading : public DocumentTest {
 protected:
  // Reads the bytes, written to a file, into window w emptied first.
  std::string ReadBack(const std::string& bytes, int w = wData) {
    Put("r.qmda", bytes);
    TEH[w]->SetText("");
    int16_t ref = Open("r.qmda");
    EXPECT_NE(ref, -1);
    EXPECT_EQ(ReadFile(w, ref), OK);
    CloseMe(&ref);
    return WindowText(w);
  }

  // The four forms a text window is saved in.
  struct Format {
    const char* name;
    int html, plain;
  };
  static constexpr Format kFormats[] = {{"own", 0, 0}, {"HTML", 1, 0}, {"text", 0, 1}, {"standard HTML", 1, 1}};

  // The text saved from the Grammar window in format f, then loaded back into it with
  // its HTML flag cleared, so that the form is found from the file: the load's result.
  int SaveAndLoad(const std::string& text, const Format& f) {
    SetText(wGrammar, text);
    IsHTML[wGrammar] = f.html;
    IsText[wGrammar] = f.plain;
    Save(wGrammar, "g.qmgr");
    IsHTML[wGrammar] = 0;
    return Load(wGrammar, "g.qmgr");
  }
};

TEST_F(DocumentReading, EveryLineEndReadsAsReturn) {
  const std::string cr = "S --> a b\r\rA --> c\r";
  EXPECT_EQ(ReadBack(cr), cr);
  EXPECT_EQ(ReadBack("S --> a b\r\n\r\nA --> c\r\n"), cr);
  EXPECT_EQ(ReadBack("S --> a b\n\nA --> c\n"), cr);
  // A file that mixes them, and one that begins with an empty Unix line.
  EXPECT_EQ(ReadBack("S --> a b\r\n\nA --> c\r"), cr);
  EXPECT_EQ(ReadBack("\nx\n"), "\rx\r");
  EXPECT_EQ(IsHTML[wData], 0);
}

TEST_F(DocumentReading, CharacterSetsOfOtherSystems) {
  // DOS line ends bring the DOS character set: é è à ç (code page 437).
  EXPECT_EQ(ReadBack("caf\x82 \x8A \x85 \x87\r\n"), MR("café è à ç\r"));
  // UTF-8, with or without its mark, whatever the line ends.
  EXPECT_EQ(ReadBack("caf\xC3\xA9 \xE2\x80\xA6\r\n"), MR("café …\r"));
  EXPECT_EQ(ReadBack("\xEF\xBB\xBFnote \xC3\xA0\n"), MR("note à\r"));
  EXPECT_EQ(ReadBack("\xEF\xBB\xBF"), "");
  // Mac Roman stays Mac Roman, with its own line ends or Unix ones.
  EXPECT_EQ(ReadBack(MR("“été” …\r")), MR("“été” …\r"));
  EXPECT_EQ(ReadBack(MR("“été” …\n")), MR("“été” …\r"));
}

TEST_F(DocumentReading, CharactersTheTextCantHoldAreMarkedAndNamed) {
  // Two characters without a Mac Roman form: each is marked, and a line that holds
  // one is refused with the code point it stood for.
  responder.ExpectAlert(
      "2 character(s) of the Grammar document have no form in this program's character set: the lines that hold "
      "them can't be compiled, and saving over its file would lose them");
  const std::string text = ReadBack("S --> \xE4\xB8\xAD a\nS --> b \xE2\x98\x83\n", wGrammar);
  EXPECT_EQ(text, "S --> \x1A a\rS --> b \x1A\r");
  EXPECT_FALSE(RefuseReplacedLine(wGrammar, 0, "S --> a"));
  EXPECT_EQ(WindowText(wTrace), "");
  EXPECT_TRUE(RefuseReplacedLine(wGrammar, 11, "S --> b \x1A"));
  EXPECT_TRUE(RefuseReplacedLine(wGrammar, 0, "S --> \x1A a"));
  const std::string named =
      "\rCan't compile this line: character U+2603 has no form in this program's character set and was replaced "
      "when the document was read\r??? S --> b \x1A\r"
      "\rCan't compile this line: character U+4E2D has no form in this program's character set and was replaced "
      "when the document was read\r??? S --> \x1A a\r";
  EXPECT_EQ(WindowText(wTrace), named);
  // Once a mark is gone, which is which can't be told: the line is refused all the same.
  TEH[wGrammar]->SetSelection(6, 7);
  TEH[wGrammar]->Delete();
  EXPECT_EQ(ReplacedCharacter(wGrammar, 0), 0u);
  EXPECT_TRUE(RefuseReplacedLine(wGrammar, 10, "S --> b \x1A"));
  EXPECT_EQ(WindowText(wTrace),
            named + "\rCan't compile this line: it holds a character that has no form in this program's character "
                    "set, replaced when the document was read\r??? S --> b \x1A\r");
  // The mark is saved as it stands, and read back as a mark.
  SetText(wData, "a \x1A b\r");
  Save(wData, "m.qmda");
  ASSERT_EQ(Load(wData, "m.qmda"), OK);
  EXPECT_EQ(WindowText(wData), "a \x1A b\r");
}

TEST_F(DocumentReading, ReferencesTheTextCantHoldAreMarkedAndNamed) {
  // A UTF-8 page: its own character and its references are told together, each
  // named where it stands.
  responder.ExpectAlert(
      "3 character(s) of the Grammar document have no form in this program's character set: the lines that hold "
      "them can't be compiled, and saving over its file would lose them");
  const std::string text =
      ReadBack("<html><body>S --&gt; &#20013; a<BR>S --&gt; \xE2\x98\x83 &#x1F3B5; &#8224;</body></html>\n",
               wGrammar);
  EXPECT_EQ(text, MR("S --> \x1A a\rS --> \x1A \x1A †\r"));
  EXPECT_EQ(IsHTML[wGrammar], 1);
  EXPECT_TRUE(RefuseReplacedLine(wGrammar, 10, MR("S --> \x1A \x1A †").c_str()));
  EXPECT_TRUE(RefuseReplacedLine(wGrammar, 0, "S --> \x1A a"));
  EXPECT_EQ(WindowText(wTrace),
            MR("\rCan't compile this line: character U+2603 has no form in this program's character set and was "
               "replaced when the document was read\r??? S --> \x1A \x1A †\r"
               "\rCan't compile this line: character U+4E2D has no form in this program's character set and was "
               "replaced when the document was read\r??? S --> \x1A a\r"));
  EXPECT_EQ(ReplacedCharacter(wGrammar, 2), char32_t{0x1F3B5});
  // A Mac Roman page: its references alone.
  responder.ExpectAlert(
      "1 character(s) of the Data document have no form in this program's character set: the lines that hold "
      "them can't be compiled, and saving over its file would lose them");
  EXPECT_EQ(ReadBack("<HTML>caf&eacute; &#1234;</HTML>\r"), MR("café \x1A\r"));
  EXPECT_EQ(ReplacedCharacter(wData, 0), char32_t{0x4D2});
}

TEST_F(DocumentReading, OnlyAnHTMLPageIsReadAsHTML) {
  // A plain grammar may hold entities and tags of its own: it keeps its lines.
  const std::string plain = "S --> a &x; b\r// see </b> and &#65;\rA --> c\r";
  EXPECT_EQ(ReadBack(plain), plain);
  EXPECT_EQ(IsHTML[wData], 0);
  // A page: its head goes, its text comes back with its breaks.
  EXPECT_EQ(ReadBack(
                     "  \r\n<html><head><title>x</title></head><body>\r\n"
                     "S --&gt; a<BR>\r\nA --&gt; c&eacute;<P>end &#138;</body></html>\r\n"),
            MR("S --> a\rA --> cé\r\rend …\r"));
  EXPECT_EQ(IsHTML[wData], 1);
  // The Scrap window asks first; No reads the page as it is.
  responder.ExpectQuestion("Interpret HTML", 2);
  EXPECT_EQ(ReadBack("<HTML>a<BR>b</HTML>\r", wScrap), "<HTML>a<BR>b</HTML>\r");
  EXPECT_EQ(IsHTML[wScrap], 0);
  responder.ExpectQuestion("Interpret HTML", 1);
  EXPECT_EQ(ReadBack("<HTML>a<BR>b</HTML>\r", wScrap), "a\rb\r");
}

TEST_F(DocumentReading, EachFormatComesBackAsItWasSaved) {
  // Leading blanks, the ellipsis, accented letters and the HTML specials.
  const std::string text = MR("S --> a… b\r   indented  line\r\r\r\"q\" & <t> `x` é\r\tlast\r");
  for (const Format& f : kFormats) {
    ASSERT_EQ(SaveAndLoad(text, f), OK) << f.name;
    EXPECT_EQ(IsHTML[wGrammar], f.html) << f.name;
    std::string expected = text;
    // HTML has no tab: it comes back as a blank.
    if (f.html) expected = MR("S --> a… b\r   indented  line\r\r\r\"q\" & <t> `x` é\r last\r");
    EXPECT_EQ(U8(WindowText(wGrammar)), U8(expected)) << f.name;
  }
  // Lines long enough to be broken in HTML come back whole.
  const std::string longLine = std::string(100, 'a') + " " + std::string(100, 'b') + " c\r";
  SetText(wGrammar, longLine + longLine);
  IsHTML[wGrammar] = 1;
  Save(wGrammar, "g.qmgr");
  ASSERT_EQ(Load(wGrammar, "g.qmgr"), OK);
  EXPECT_EQ(WindowText(wGrammar), longLine + longLine);
}

TEST_F(DocumentReading, EveryCharacterComesBackThroughEachFormat) {
  // One line per character, between two letters so that white space is inside a line.
  std::string text;
  for (int c = 1; c < 256; ++c) text += std::string("a") + static_cast<char>(c) + "b\r";
  for (const Format& f : kFormats) {
    ASSERT_EQ(SaveAndLoad(text, f), OK) << f.name;
    const std::string back = WindowText(wGrammar);
    // Only line ends and white space take the form the format gives them: a line feed
    // is a line end in any text; HTML has no tab, and its line breaks are returns.
    std::string expected;
    for (int c = 1; c < 256; ++c) {
      char k = static_cast<char>(c);
      if (k == '\n' || (f.html && (k == '\v' || k == '\f'))) k = '\r';
      if (f.html && k == '\t') k = ' ';
      expected += std::string("a") + k + "b\r";
    }
    ASSERT_EQ(back.size(), expected.size()) << f.name << ": " << U8(back);
    for (std::size_t i = 0; i < back.size(); i += 4)
      EXPECT_EQ(U8(back.substr(i, 4)), U8(expected.substr(i, 4))) << f.name << ", character " << i / 4 + 1;
  }
}

TEST_F(DocumentReading, AFailedReadKeepsWhatWasRead) {
  SetText(wData, "before\r");
  EXPECT_EQ(ReadFile(wGraphic, 1), NO);   // not a text window
  // Nor is one that is not editable, even given a text of its own.
  {
    Put("r.qmda", "words\r");
    int16_t ref = Open("r.qmda");
    plat::TextEngine text(plat::LongRect{0, 0, 100, 100}, plat::LongRect{0, 0, 100, 100});
    TEH[wGraphic] = &text;
    EXPECT_EQ(ReadFile(wGraphic, ref), NO);
    TEH[wGraphic] = nullptr;
    EXPECT_EQ(text.Length(), 0);
    CloseMe(&ref);
  }
  EXPECT_EQ(ReadFile(wData, -1), NO);
  // A reference that no longer reads: the read error is reported, the text stays.
  int16_t ref = Open("none", true);
  int16_t closed = ref;
  CloseMe(&closed);
  TEH[wData]->SetSelection(7, 7);
  EXPECT_EQ(ReadFile(wData, ref), NO);
  EXPECT_EQ(WindowText(wData), "before\r");
  EXPECT_NE(WindowText(wMessage), "");
}

}  // namespace

// Templates: their lines read and written, the template of an item, the section of
// the Grammar window, and the match of an item with a template.

#include <string>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/production.h"
#include "grammar/templates.h"
#include "tests/grammar/grammar_fixture.h"
#include "tests/grammar/token_dump.h"

namespace {

class Templates : public GrammarTest {
 protected:
  // The template on the line after "TEMPLATES:" of a section holding line.
  std::string Read(const std::string& line, int32_t* p_number = nullptr) {
    TEH[wGrammar]->SetText(MR("TEMPLATES:\r" + line + "\r------------\r"));
    int32_t next = -1, number = -1;
    TokenArray* t = Own(nullptr);
    const int r = ReadTemplate(wGrammar, 11, &next, t, &number);
    if (p_number != nullptr) *p_number = number;
    if (r != 1) return "result " + std::to_string(r);
    EXPECT_EQ(next, 12 + static_cast<int32_t>(MR(line).size()));
    return Dump(*t);
  }
};

TEST_F(Templates, ALineReadBackAndWrittenAgain) {
  const struct {
    const char* line;     // as WriteTemplate writes it
    const char* tokens;
  } cases[] = {
      {"[3] *1/1 {__,__}", "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T0:12 T3:0 T3:0 T0:14 T3:0 T3:0 T0:13"},
      {"[4] *1/2 __", "T0:21 T1:0 T1:1 T0:11 T1:0 T1:2 T3:0 T3:0"},
      {"[5] *1/1 (@0 __)(@1 )", "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T0:8 T2:0 T3:0 T3:0 T0:9 T0:8 T2:1 T0:9"},
      {"[6] *1/1 _ _tempo(2/3)_", "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T3:0 T43:2 T43:3 T3:0"},
      {"[7] *1/1 3000000000 _", "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T1:1 T1:852516352 T3:0"},
  };
  for (const auto& c : cases) {
    int32_t number = 0;
    EXPECT_EQ(Read(c.line, &number), c.tokens) << c.line;
    TokenArray* t = Own(nullptr);
    int32_t next = 0;
    ASSERT_EQ(ReadTemplate(wGrammar, 11, &next, t, &number), 1);
    EXPECT_EQ(U8(TemplateText(*t, number)), std::string(c.line) + "\r") << c.line;
  }
  EXPECT_EQ(Read("[x3] __", nullptr), "T3:0 T3:0");
  int32_t number = 0;
  Read("[x3] __", &number);
  EXPECT_EQ(number, 3);   // a character that is no digit counts as 0
  // A line beginning with '-' ends the section; so does the end of the text.
  EXPECT_EQ(Read("------------"), "result 0");
  TokenArray* t = Own(nullptr);
  int32_t next = 0;
  EXPECT_EQ(ReadTemplate(wGrammar, GetTextLength(wGrammar), &next, t, &number), 0);
  // A marker without its number ends the template.
  EXPECT_EQ(Read("[1] (@x __)"), "result 0");
}

TEST_F(Templates, WrittenAtTheSelection) {
  TEH[wGrammar]->SetText("TEMPLATES:\r------------\r");
  TEH[wGrammar]->SetSelection(11, 11);
  ItemNumber = 3;
  TokenArray* t = Work("{_ _, _ _}");
  Gram.hastemplates = 0;
  EXPECT_EQ(WriteTemplate(wGrammar, t), OK);
  ItemNumber = 0;
  EXPECT_EQ(WindowLines(wGrammar), "TEMPLATES:\n[3] *1/1 {__,__}\n------------\n");
  EXPECT_EQ(Gram.hastemplates, 1);
}

TEST_F(Templates, TheTemplateOfAnItem) {
  // The scale signs of the head go; every sound symbol becomes "_".
  TokenArray* t = Work("*2 a b /2 c {- x}");
  EXPECT_EQ(MakeTemplate(t), OK);
  EXPECT_EQ(Dump(*t), "T3:0 T3:0 T0:11 T1:0 T1:2 T3:0 T0:12 T3:0 T3:0 T0:13");
  EXPECT_EQ(U8(TemplateText(*t, 1)), "[1] *1/1 __/2 _{__}\r");
  // A speed in the head keeps its place, and the default scale goes before it.
  t = Work("/2 *3 a");
  EXPECT_EQ(ClearMarkers(t), OK);
  EXPECT_EQ(Dump(*t), "T0:11 T1:0 T1:2 T0:21 T1:0 T1:3 T3:2");
  t = Work("2 + *3 a *4 b");
  EXPECT_EQ(ClearMarkers(t), OK);
  EXPECT_EQ(Text(*t), "T1:0 T1:2 T0:3 a T0:21 T1:0 T1:4 b");
}

TEST_F(Templates, TheSectionIsMadeOnceAndEmptied) {
  const struct {
    const char* before;
    const char* after;
    int32_t selection;   // the templates are written there
  } cases[] = {
      {"S --> a\r", "S --> a\n------------\nTEMPLATES:\n------------\n\n", 32},
      {"S --> a\r-----\rA --> b\r-----\r", "S --> a\n-----\nA --> b\n-----\nTEMPLATES:\n------------\n\n", 39},
      {"S --> a\rDATA:\rx\r", "S --> a\n\n------------\nTEMPLATES:\n------------\nDATA:\nx\n", 33},
      {"S --> a\r------------\rTEMPLATES:\r[1] *1/1 _\r[2] *1/1 __\r------------\r\rCOMMENT:\rx\r",
       "S --> a\n------------\nTEMPLATES:\n------------\n\nCOMMENT:\nx\n", 32},
      {"", "TEMPLATES:\n------------\n", 11},
  };
  for (const auto& c : cases) {
    TEH[wGrammar]->SetText(MR(c.before));
    EXPECT_EQ(DeleteTemplates(), OK);
    EXPECT_EQ(WindowLines(wGrammar), c.after) << c.before;
    int32_t start = -1, end = -1;
    TextGetSelection(&start, &end, TEH[wGrammar]);
    EXPECT_EQ(start, c.selection) << c.before;
    EXPECT_EQ(end, c.selection) << c.before;
    // Emptied again, the text stays as it is.
    EXPECT_EQ(DeleteTemplates(), OK);
    EXPECT_EQ(WindowLines(wGrammar), c.after) << c.before;
  }
}

TEST_F(Templates, AnItemFitsATemplate) {
  const struct {
    const char* item;
    const char* line;
    int fits;
    const char* filled;   // the template afterwards
  } cases[] = {
      {"a b c", "*1/1 ___", 1, "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T3:2 T3:3 T3:4"},
      {"a b", "*1/1 ___", 0, ""},
      {"a b c", "*1/1 __", 0, ""},
      {"{a b, c}", "*1/1 {__,_}", 1, "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T0:12 T3:2 T3:3 T0:14 T3:4 T0:13"},
      {"{a b, c}", "*1/1 {_,__}", 0, ""},
      {"/2 a b", "*1/1 __", 0, ""},
      {"/2 a b", "*1/2 __", 1, "T0:21 T1:0 T1:1 T0:11 T1:0 T1:2 T3:2 T3:3"},
  };
  for (const auto& c : cases) {
    Read(c.line);
    TokenArray* t = Own(nullptr);
    int32_t next = 0, number = 0;
    ASSERT_EQ(ReadTemplate(wGrammar, 11, &next, t, &number), 1);
    EXPECT_EQ(MatchTemplate(Work(c.item), t), c.fits) << c.item << " / " << c.line;
    if (c.fits) {
      EXPECT_EQ(Dump(*t), c.filled) << c.item << " / " << c.line;
    }
  }
  // A template in period notation is expanded first: "_._" is two beats of one symbol.
  Read("*1/1 _._");
  TokenArray* t = Own(nullptr);
  int32_t next = 0, number = 0;
  ASSERT_EQ(ReadTemplate(wGrammar, 11, &next, t, &number), 1);
  EXPECT_EQ(MatchTemplate(Work("a b"), t), 1);
  EXPECT_EQ(MatchTemplate(Work("a b c"), t), 0);
}

}  // namespace

namespace {

class TemplateNames : public MirrorAlphabetTest {};

TEST_F(TemplateNames, HomomorphismsAndTimePatternsByName) {
  const std::string line = "[2] *1/1  mirror _ t1 _";
  TEH[wGrammar]->SetText(MR("TEMPLATES:\r" + line + "\r------------\r"));
  TokenArray t = nullptr;
  int32_t next = 0, number = 0;
  ASSERT_EQ(ReadTemplate(wGrammar, 11, &next, &t, &number), 1);
  EXPECT_EQ(Dump(t), "T0:21 T1:0 T1:1 T0:11 T1:0 T1:1 T5:0 T3:0 T9:0 T3:0");
  EXPECT_EQ(U8(TemplateText(t, number)), line + "\r");
  MyDisposeHandle(&t);
}

}  // namespace

#include <string>
#include <vector>

#include "core/document_loaders.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/item_printer.h"
#include "platform/text_engine.h"
#include "tests/support/qm_test.h"
#include "tests/timing/play_road_fixture.h"
#include "timing/item_reader.h"
#include "timing/play_commands.h"
#include "timing/play_road.h"

namespace {

using PlayPipeline = QmTest;

struct Paragraph {
  int result;
  std::string text;
  int32_t pos;
};

Paragraph Read(const std::string& window, int strip, int multiline, int32_t from = 0, int32_t bufferSize = 3) {
  TEH[wData]->SetText(MR(window));
  CStringHandle buffer = reinterpret_cast<CStringHandle>(GiveSpace(bufferSize));
  int32_t pos = from;
  const int r = ReadToBuff(strip, multiline, wData, &pos, static_cast<int32_t>(MR(window).size()), &buffer);
  Paragraph p{r, r == 1 ? U8(*buffer) : std::string(), pos};
  MyDisposeHandle(&buffer);
  return p;
}

TEST_F(PlayPipeline, ReadToBuffCopiesOneParagraph) {
  struct Case {
    const char* window;
    int strip, multiline;
    int result;
    const char* text;
    int32_t pos;
  } cases[] = {
      {"a /*b*/ c\rd", 1, 0, 1, "a  c", 10},
      {"a /*b*/ c\rd", 0, 0, 1, "a /*b*/ c", 10},
      {"\r\r\r", 1, 0, 1, "", 3},
      {"\r\rab  \rc", 1, 0, 1, "ab", 7},
      {"a ¬\rb\rc", 1, 0, 1, "a  b", 6},
      {"a\rb [x]\rc", 1, 1, 1, "ab", 4},
      {"a\r\nb", 1, 0, 1, "a", 2},
      {"x /* to the end", 1, 0, 1, "x", 15},
  };
  for (const Case& c : cases) {
    const Paragraph p = Read(c.window, c.strip, c.multiline);
    EXPECT_EQ(p.result, c.result) << c.window;
    EXPECT_EQ(p.text, c.text) << c.window;
    EXPECT_EQ(p.pos, c.pos) << c.window;
  }
  // Nothing left, and a buffer too small to hold anything.
  EXPECT_EQ(Read("abc", 1, 0, 3).result, 0);
  EXPECT_EQ(Read("abc", 1, 0, 0, 2).result, ABORT);
  // The buffer grows to the paragraph.
  const std::string long_line(5000, 'z');
  EXPECT_EQ(Read(long_line + "\r", 1, 0).text, long_line);
}

TEST_F(PlayPipeline, AnItemThatHoldsAReplacedCharacterIsNotEncoded) {
  // The character was lost when the text was read: a '?' in its place would be a wildcard.
  TEH[wData]->SetText("a \x1A b\r");
  TEH[wData]->SetSelection(0, 6);
  TokenArray item = nullptr;
  EXPECT_EQ(SelectionToBuffer(1, 0, wData, &item, nullptr), 0);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(WindowText(wTrace),
            "\rCan't compile this line: it holds a character that has no form in this program's character set, "
            "replaced when the document was read\r??? a \x1A b\r");
  // A failure of the command too, told without the echo of the line.
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't compile this line: it holds a character that has no form "
                                                     "in this program's character set, replaced when the document "
                                                     "was read"});
}

}  // namespace

namespace {

// The play road's first pass: the glossary variables of an item derived through the glossary grammar.
class GlossaryPass : public PlayRoadTest {
 protected:
  void SetUp() override {
    PlayRoadTest::SetUp();
    ResetControllers = 0;
    TEH[wGlossary]->SetText("Define X C4 D4\rY --> E4 X\r");
    LoadedGl = 1;
    Project("S --> X Y\r");
    ASSERT_NE(GlossGram.p_subgram, nullptr);
  }
  std::string Printed() {
    TEH[wData]->SetText("");
    TokenArray scratch = nullptr;
    EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 0, stdout, wData, &scratch, &item_), OK);
    MyDisposeHandle(&scratch);
    return U8(WindowText(wData));
  }
};

TEST_F(GlossaryPass, DerivesTheItemOnceAndGivesItBackAfterwards) {
  // Played from a selection the item is left as the passes made it: derived once (the
  // X that Y brings stays), then expanded.
  PlaySelectionOn = 1;
  EXPECT_EQ(PlayBuffer1(Item("X Y F4"), 0), OK);
  EXPECT_EQ(Printed(), "/1 C4 D4 E4 F4");
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00",
                                                "2700: 90 40 40", "3700: 90 40 00", "3700: 90 41 40", "4700: 90 41 00"}));
  // A produced item is given back as it came.
  PlaySelectionOn = 0;
  EXPECT_EQ(PlayBuffer1(Item("X Y F4"), 0), OK);
  EXPECT_EQ(Printed(), "X Y F4");
  // Drawing only: no glossary pass, nothing sent.
  ClearLog();
  PlaySelectionOn = 1;
  EXPECT_EQ(PlayBuffer1(Item("X Y F4 G4"), 1), OK);
  EXPECT_EQ(Printed(), "/1 F4 G4");
  EXPECT_TRUE(Log().empty());
  PlaySelectionOn = 0;
  // The display, the messages and the buffer limit of the pass are its own.
  EXPECT_EQ(DisplayProduce, 0);
  EXPECT_EQ(ShowMessages, 1);
}

TEST_F(GlossaryPass, AGlossaryThatDoesNotCompileStopsTheItem) {
  TEH[wGlossary]->SetText("Define X C4\rDefine X D4\r");
  CompiledGl = 0;
  PlaySelectionOn = 1;
  EXPECT_EQ(PlayBuffer1(Item("X Y"), 0), ABORT);
  EXPECT_EQ(Printed(), "X Y");
  EXPECT_TRUE(Log().empty());
  PlaySelectionOn = 0;
  // A performance under way refuses another item.
  SoundOn = 1;
  EXPECT_EQ(PlayBuffer(Item("X Y"), 0), 0);
  SoundOn = 0;
}

}  // namespace

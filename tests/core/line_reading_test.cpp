/*
 * Exercises the two line readers on the grammar window: ReadLine, which hands back each line in a
 * block it allocates or reuses, and ReadLine1, which fills a buffer given by the caller. The
 * fixture loads a text with a chosen line end, then calls a reader repeatedly with the same
 * position until it stops returning 1. Expected lines are written in UTF-8, so what is read is
 * converted back before comparing. Further tests check positions, refused windows, a failed
 * allocation and lines longer than the buffer.
 */
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

class LineReading : public QmTest {
 protected:
  // Puts text (UTF-8, "\r" marking line ends) into the grammar window with the given line end.
  void Put(const std::string& text, const std::string& lineEnd) {
    // The text is converted first and the line ends are replaced afterwards, so each case can be
    // written once with "\r" and run with all three line ends.
    std::string mr = MR(text);
    std::string out;
    for (char c : mr) out += c == '\r' ? lineEnd : std::string(1, c);
    TEH[wGrammar]->SetText(out);
  }

  std::vector<std::string> ReadAll(int join) {
    std::vector<std::string> lines;
    CStringHandle line = nullptr;
    int32_t pos = 0, skipped = 0;
    const int32_t end = GetTextLength(wGrammar);
    int r = 0;
    while ((r = ReadLine(join, wGrammar, &pos, end, &line, &skipped)) == 1) {
      lines.push_back(U8(*line));
      // Stops a reader that never advances. r is then still 1, so the check after the loop fails
      // instead of the test hanging.
      if (lines.size() > 100) break;
    }
    EXPECT_EQ(r, 0);
    MyDisposeHandle(&line);
    return lines;
  }

  std::vector<std::string> ReadAllPlain(int32_t size) {
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<std::size_t>(size));
    int32_t pos = 0;
    const int32_t end = GetTextLength(wGrammar);
    while (ReadLine1(0, wGrammar, &pos, end, buf.data(), size) == 1) {
      lines.push_back(U8(buf.data()));
      if (lines.size() > 100) break;
    }
    return lines;
  }
};

using Lines = std::vector<std::string>;
const char* const kLineEnds[] = {"\r", "\n", "\r\n"};

TEST_F(LineReading, JoiningReaderOnEveryLineEnd) {
  struct Case {
    const char* text;
    Lines lines;
  };
  // In the first case the three blanks are the one typed after 'a', the one for '¬' and the one
  // for the line end. A comment that fills a line leaves an empty line, but a final line end adds
  // none.
  const Case cases[] = {
      {"a ¬\rb\rc", {"a   b", "c"}},             // '¬' and the line end each become a blank
      {"x¬\r", {"x"}},
      {"// note\rS --> A\r", {"", "S --> A"}},
      {"   // indented note\rx", {"", "x"}},
      {"a /* one\rtwo */ b\rc", {"a  b", "c"}},   // the comment spans the line end
      {"a /* never closed\rb", {"a"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"   x   \r", {"x"}},
      {"“x” – y’s·z", {"\"x\" - y's•z"}},
      {"a longer line first\rb’\rc", {"a longer line first", "b'", "c"}},   // one block for all
      {"", {}},
  };
  for (const char* lineEnd : kLineEnds) {
    for (const Case& c : cases) {
      Put(c.text, lineEnd);
      // For the one-character line ends, lineEnd[1] is the terminating zero, so the message shows
      // 130, 100 or 1310.
      EXPECT_EQ(ReadAll(YES), c.lines) << c.text << " with line end " << int(lineEnd[0]) << int(lineEnd[1]);
    }
  }
}

TEST_F(LineReading, WithoutJoinCommentsAndBlanksStay) {
  for (const char* lineEnd : kLineEnds) {
    // Even without join, '¬' still continues the line and trailing blanks are dropped; only
    // comments and leading blanks are kept.
    Put("  a /* c */ \r// d\rb ¬\rc", lineEnd);
    EXPECT_EQ(ReadAll(NO), (Lines{"  a /* c */", "// d", "b   c"})) << int(lineEnd[0]);
  }
}

TEST_F(LineReading, PositionsAndRefusals) {
  Put("   ab\rcd", "\r");
  CStringHandle line = nullptr;
  int32_t pos = 0, skipped = 0;
  // The text is 8 characters long: three blanks skipped, "ab" at 3 and 4, the line end at 5, so
  // the next line starts at 6.
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 8, &line, &skipped), 1);
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 8, &line, &skipped), 1);
  EXPECT_STREQ(*line, "cd");
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 8, &line, &skipped), 0);
  pos = 0;
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 2, &line, &skipped), 1);   // blanks up to the end offset
  EXPECT_STREQ(*line, "");
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 2, &line, &skipped), 0);
  pos = 0;
  EXPECT_EQ(ReadLine(YES, wGraphic, &pos, 8, &line, &skipped), ABORT);
  EXPECT_EQ(line, nullptr);   // the previous block was released
  EXPECT_EQ(ReadLine(YES, 39, &pos, 8, &line, &skipped), ABORT);

  plat::FailNextAllocations(1);
  responder.ExpectAlert("");
  pos = 0;
  EXPECT_EQ(ReadLine(YES, wGrammar, &pos, 8, &line, &skipped), ABORT);
}

TEST_F(LineReading, PlainReaderOnEveryLineEnd) {
  for (const char* lineEnd : kLineEnds) {
    Put("a/*x\ry*/b \r\rc  \r", lineEnd);
    EXPECT_EQ(ReadAllPlain(200), (Lines{"ab", "", "c"})) << int(lineEnd[0]);
    // A closing mark with no opening one, a lone '*' and a lone '/' are ordinary text.
    Put("“x” – y’s·z\r*/ a*b /\rz", lineEnd);
    EXPECT_EQ(ReadAllPlain(200), (Lines{"\"x\" - y's•z", "*/ a*b /", "z"})) << int(lineEnd[0]);
  }
  char buf[8];
  int32_t pos = 0;
  Put("abcdef\r", "\r");
  EXPECT_EQ(ReadLine1(0, wGrammar, &pos, 3, buf, 8), 1);   // the end offset ends the line
  EXPECT_STREQ(buf, "abc");
  // The position ends one past the end offset 3, as if a line end stood there, though 'd' does.
  EXPECT_EQ(pos, 4);
  pos = 0;
  EXPECT_EQ(ReadLine1(0, wGraphic, &pos, 5, buf, 8), 0);
  // Two bytes of the buffer are kept back, as 200 bytes give 198 characters below, so a size of 2
  // leaves none.
  EXPECT_EQ(ReadLine1(0, wGrammar, &pos, 5, buf, 2), 0);   // no room for a character
}

TEST_F(LineReading, PlainReaderCutsLongLines) {
  const std::string longLine(250, 'x');
  // 250 characters come back as 198 and then 52: without report, the rest of a cut line is read as
  // the next line and nothing is lost.
  Put(longLine + "\rend", "\r\n");
  const Lines lines = ReadAllPlain(200);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 198u);
  EXPECT_EQ(lines[1].size(), 52u);
  EXPECT_EQ(lines[2], "end");

  // A line that just fits is not cut, and no empty line follows it.
  Put(std::string(198, 'y') + "\rz", "\r");
  EXPECT_EQ(ReadAllPlain(200), (Lines{std::string(198, 'y'), "z"}));

  // With report set, the cut is told and the line refused.
  Put(longLine, "\r");
  char buf[200];
  int32_t pos = 0;
  responder.ExpectAlert("Selection too long, truncated: " + std::string(198, 'x') + "…");
  EXPECT_EQ(ReadLine1(1, wGrammar, &pos, 250, buf, 200), 0);
  // While a script runs, the same refusal goes to the trace window and no alert is raised, so none
  // is expected for this second call.
  ScriptExecOn = 1;
  pos = 0;
  EXPECT_EQ(ReadLine1(1, wGrammar, &pos, 250, buf, 200), 0);
  ScriptExecOn = 0;
  EXPECT_EQ(U8(WindowText(wTrace)), "\rSelection too long, truncated: " + std::string(198, 'x') + "…\r");
}

}  // namespace

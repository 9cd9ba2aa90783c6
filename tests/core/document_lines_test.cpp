#include <string>
#include <vector>

#include "core/document_lines.h"
#include "core/memory.h"
#include "platform/files.h"
#include "tests/core/document_fixture.h"

namespace {

struct Line {
  int result;
  std::string line, complete;
  int32_t pos;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Line& l) {
  return o << "{" << l.result << ", \"" << l.line << "\", \"" << l.complete << "\", " << l.pos << "}";
}

class DocumentLines : public DocumentTest {
 protected:
  // Every line of the file as ReadOne gives it, to the first result that is not 1.
  std::vector<Line> ReadAll(const std::string& bytes, int contin = 0, int html = 0, int comments = 1,
                            int skipspaces = 1) {
    Put("f", bytes);
    int16_t ref = Open("f");
    EXPECT_NE(ref, -1);
    std::vector<Line> out;
    CStringHandle line = nullptr, complete = nullptr;
    int32_t pos = 0;
    for (int guard = 0; guard < 100; ++guard) {
      const int r = ReadOne(contin, html, comments, ref, skipspaces, &line, &complete, &pos);
      out.push_back({r, *line, *complete, pos});
      // The file is left where the next line starts.
      int32_t mark = -1;
      plat::GetFPos(ref, &mark);
      EXPECT_EQ(mark, pos);
      if (r != OK) break;
    }
    MyDisposeHandle(&line);
    MyDisposeHandle(&complete);
    CloseMe(&ref);
    // ReadLineText (which joins no lines) reads the same lines, in either form, to the same offsets.
    for (const LineForm form : {LineForm::Complete, LineForm::Trimmed}) {
      if (contin) break;
      ref = Open("f");
      pos = 0;
      for (const Line& l : out) {
        std::string text = "unread";
        const int r = ReadLineText(html, comments, ref, skipspaces, form, &text, &pos);
        EXPECT_EQ(r, l.result);
        EXPECT_EQ(text, form == LineForm::Complete ? l.complete : l.line);
        EXPECT_EQ(pos, l.pos);
      }
      CloseMe(&ref);
      // And ReadLinesToEnd all of them at once.
      if (out.back().result != STOP) continue;
      ref = Open("f");
      pos = 0;
      std::vector<std::string> all{"kept"}, expected{"kept"};
      for (const Line& l : out) expected.push_back(form == LineForm::Complete ? l.complete : l.line);
      EXPECT_EQ(ReadLinesToEnd(html, comments, ref, skipspaces, form, &all, &pos), OK);
      EXPECT_EQ(all, expected);
      EXPECT_EQ(pos, out.back().pos);
      CloseMe(&ref);
    }
    return out;
  }
};

using Lines = std::vector<Line>;

TEST_F(DocumentLines, EveryLineEndGivesTheSameLinesAndExactOffsets) {
  EXPECT_EQ(ReadAll("a\rbc\r\rd"), (std::vector<Line>{{1, "a", "a", 2}, {1, "bc", "bc", 5}, {1, "", "", 6},
                                                      {STOP, "d", "d", 7}}));
  EXPECT_EQ(ReadAll("a\r\nbc\r\n\r\nd"), (std::vector<Line>{{1, "a", "a", 3}, {1, "bc", "bc", 7}, {1, "", "", 9},
                                                            {STOP, "d", "d", 10}}));
  EXPECT_EQ(ReadAll("a\nbc\n\nd"), (std::vector<Line>{{1, "a", "a", 2}, {1, "bc", "bc", 5}, {1, "", "", 6},
                                                      {STOP, "d", "d", 7}}));
  // A DOS line is read in the DOS character set, or as UTF-8 when it is that.
  EXPECT_EQ(ReadAll("caf\x82\r\ncaf\xC3\xA9\r\n")[0].line, MR("café"));
  EXPECT_EQ(ReadAll("caf\x82\r\ncaf\xC3\xA9\r\n")[1].line, MR("café"));
  // A Unix line is UTF-8 when it reads as such, else Mac Roman as it stands.
  EXPECT_EQ(ReadAll("caf\xC3\xA9 \xE2\x80\xA6\nx\n")[0], (Line{1, MR("café …"), MR("café …"), 10}));
  EXPECT_EQ(ReadAll(MR("café …\nx\n"))[0].line, MR("café …"));
  EXPECT_EQ(ReadAll("caf\xC3\xA9\r")[0].line, "caf\xC3\xA9");   // a Mac line is Mac Roman
  // A file that ends with a line end: then the end of the file with an empty line.
  EXPECT_EQ(ReadAll("x\r\n"), (std::vector<Line>{{1, "x", "x", 3}, {STOP, "", "", 3}}));
}

TEST_F(DocumentLines, MixedEndsNulsAndEmptyFiles) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {{STOP, "", "", 0}}},
      {"\r", {{1, "", "", 1}, {STOP, "", "", 1}}},
      {"\n", {{1, "", "", 1}, {STOP, "", "", 1}}},
      {"\r\r\n", {{1, "", "", 1}, {1, "", "", 3}, {STOP, "", "", 3}}},
      {"a\r\nb\nc\rd", {{1, "a", "a", 3}, {1, "b", "b", 5}, {1, "c", "c", 7}, {STOP, "d", "d", 8}}},
      {"\n\ra", {{1, "", "", 1}, {1, "", "", 2}, {STOP, "a", "a", 3}}},
      // A NUL ends a line as a line end does.
      {std::string("ab\0cd\r", 6), {{1, "ab", "ab", 3}, {1, "cd", "cd", 6}, {STOP, "", "", 6}}},
      {std::string("\0", 1), {{1, "", "", 1}, {STOP, "", "", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(DocumentLines, LongLinesComeBackWhole) {
  // Line ends on both sides of the line reader's steps and of the file's read blocks.
  for (std::size_t n : {198u, 199u, 200u, 201u, 450u, 16383u, 16384u, 16385u, 40000u}) {
    const std::string big(n, 'x');
    const std::vector<Line> lines = ReadAll(big + "\r\nnext\r");
    ASSERT_EQ(lines.size(), 3u) << n;
    EXPECT_EQ(lines[0].line, big) << n;
    EXPECT_EQ(lines[0].pos, static_cast<int32_t>(n + 2)) << n;
    EXPECT_EQ(lines[1].line, "next") << n;
  }
}

TEST_F(DocumentLines, CommentsBlanksContinuationsAndHTML) {
  EXPECT_EQ(ReadAll("  // note \r  12  \r"),
            (std::vector<Line>{{1, "", "// note ", 11}, {1, "12", "12  ", 18}, {STOP, "", "", 18}}));
  EXPECT_EQ(ReadAll("  // note \r", 0, 0, 0, 0)[0], (Line{1, "  // note", "  // note ", 11}));
  // '¬' before the line end joins the next line.
  EXPECT_EQ(ReadAll(MR("a ¬\r\nb\r"), 1)[0], (Line{1, MR("a ¬b"), MR("a ¬b"), 7}));
  // A continued line end where the reader's step ends; kept as a return without skipspaces.
  const std::string xs(199, 'x');
  EXPECT_EQ(ReadAll(xs + MR("¬\r\nb\r"), 1)[0], (Line{1, xs + MR("¬b"), xs + MR("¬b"), 204}));
  EXPECT_EQ(ReadAll(xs + MR("¬\r\nb\r"), 1, 0, 1, 0)[0], (Line{1, xs + MR("¬\rb"), xs + MR("¬\rb"), 204}));
  EXPECT_EQ(ReadAll(MR("a¬\n\nb"), 1, 0, 1, 0), (Lines{{1, MR("a¬"), MR("a¬\r"), 4}, {STOP, "b", "b", 5}}));
  // Without joining, '¬' is dropped where blanks are skipped.
  EXPECT_EQ(ReadAll(MR(" a¬b \r"))[0], (Line{1, "ab", "ab ", 6}));
  EXPECT_EQ(ReadAll(MR(" a¬b \r"), 0, 0, 1, 0)[0], (Line{1, MR(" a¬b"), MR(" a¬b "), 6}));
  // The complete line is read back from HTML; the line stays as it is.
  EXPECT_EQ(ReadAll("<HTML>caf&eacute; &amp;</HTML>\r", 0, 1)[0],
            (Line{1, "<HTML>caf&eacute; &amp;</HTML>", MR("café &"), 31}));
  EXPECT_EQ(ReadAll("a <b>x</b> &amp c\rplain  \r", 0, 1),
            (Lines{{1, "a <b>x</b> &amp c", "a x ", 18}, {1, "plain", "plain  ", 26}, {STOP, "", "", 26}}));
  EXPECT_EQ(ReadAll(MR("a¬\rb\r"), 1, 1, 1, 0)[0], (Line{1, MR("a¬\rb"), MR("a¬ b"), 5}));
}

TEST_F(DocumentLines, AFileReadInPartGoesOnWhereTheLineEnded) {
  Put("p", "one\r\ntwo\nthree\rfour");
  int16_t ref = Open("p");
  std::string s;
  int32_t pos = 0;
  ASSERT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), OK);
  ASSERT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), OK);
  EXPECT_EQ(s, "two");
  // The rest read straight from the file.
  char rest[32] = {};
  int32_t count = sizeof rest;
  EXPECT_EQ(plat::FSRead(ref, &count, rest), plat::eofErr);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(count)), "three\rfour");
  // The file moved elsewhere between lines: the next line is still read from pos.
  ASSERT_EQ(plat::SetFPos(ref, plat::fsFromStart, 1), 0);
  EXPECT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), OK);
  EXPECT_EQ(s, "three");
  EXPECT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), STOP);
  EXPECT_EQ(s, "four");
  EXPECT_EQ(pos, 19);
  // Read first by other means, then line by line from where that left the file.
  ASSERT_EQ(plat::SetFPos(ref, plat::fsFromStart, 0), 0);
  count = 5;
  EXPECT_EQ(plat::FSRead(ref, &count, rest), 0);
  ASSERT_EQ(plat::GetFPos(ref, &pos), 0);
  EXPECT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), OK);
  EXPECT_EQ(s, "two");
  EXPECT_EQ(pos, 9);
  // The rest of the lines at once from there.
  std::vector<std::string> rest_lines;
  int32_t from = pos;
  EXPECT_EQ(ReadLinesToEnd(0, 0, ref, 0, LineForm::Complete, &rest_lines, &from), OK);
  EXPECT_EQ(rest_lines, (std::vector<std::string>{"three", "four"}));
  EXPECT_EQ(from, 19);
  // Past the end: an empty last line, the offset kept, the file left at its end.
  pos = 100;
  s = "unread";
  EXPECT_EQ(ReadLineText(0, 0, ref, 0, LineForm::Complete, &s, &pos), STOP);
  EXPECT_EQ(s, "");
  EXPECT_EQ(pos, 100);
  int32_t mark = 0;
  EXPECT_EQ(plat::GetFPos(ref, &mark), 0);
  EXPECT_EQ(mark, 19);
  CloseMe(&ref);
  // No file: nothing read.
  pos = 0;
  s = "unread";
  EXPECT_EQ(ReadLineText(0, 0, -1, 0, LineForm::Complete, &s, &pos), 0);
  EXPECT_EQ(s, "unread");
  EXPECT_EQ(ReadLinesToEnd(0, 0, -1, 0, LineForm::Complete, &rest_lines, &pos), 0);
  EXPECT_EQ(rest_lines.size(), 2u);
}

TEST_F(DocumentLines, NumberReaders) {
  Put("n", "12\r  -7 \rabc\r// c\r0x1F\r010\r2.5\r\r");
  int16_t ref = Open("n");
  int32_t pos = 0;
  int i = 99;
  EXPECT_EQ(ReadInteger(ref, &i, &pos), 1);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(ReadInteger(ref, &i, &pos), 1);
  EXPECT_EQ(i, -7);
  const int32_t letters = pos;
  EXPECT_EQ(ReadInteger(ref, &i, &pos), 0);   // a line of letters
  EXPECT_EQ(i, -7);
  pos = letters;
  int32_t l = 5;
  EXPECT_EQ(ReadLong(ref, &l, &pos), 1);      // the same line: accepted, value unchanged
  EXPECT_EQ(l, 5);
  EXPECT_EQ(ReadLong(ref, &l, &pos), 0);      // a comment line
  uint32_t u = 0;
  EXPECT_EQ(ReadUnsignedLong(ref, &u, &pos), 1);
  EXPECT_EQ(u, 31u);
  EXPECT_EQ(ReadUnsignedLong(ref, &u, &pos), 1);
  EXPECT_EQ(u, 10u);   // a leading zero is no octal
  double x = 0;
  EXPECT_EQ(ReadFloat(ref, &x, &pos), 1);
  EXPECT_DOUBLE_EQ(x, 2.5);
  EXPECT_EQ(ReadFloat(ref, &x, &pos), 0);     // an empty line
  EXPECT_EQ(ReadInteger(ref, &i, &pos), 0);   // the end of the file: an empty last line
  pos = letters;
  EXPECT_EQ(ReadUnsignedLong(ref, &u, &pos), 1);
  EXPECT_EQ(U8(WindowText(wTrace)), "\rUnexpected characters in integer: abc");
  CloseMe(&ref);
  EXPECT_EQ(ReadInteger(-1, &i, &pos), 0);
  EXPECT_EQ(ReadLong(-1, &l, &pos), 1);
}

}  // namespace

#include <string>
#include <vector>

#include "core/document_lines.h"
#include "core/memory.h"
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
    return out;
  }
};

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

TEST_F(DocumentLines, LongLinesComeBackWhole) {
  for (std::size_t n : {198u, 199u, 200u, 201u, 450u}) {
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
  // The complete line is read back from HTML; the line stays as it is.
  EXPECT_EQ(ReadAll("<HTML>caf&eacute; &amp;</HTML>\r", 0, 1)[0],
            (Line{1, "<HTML>caf&eacute; &amp;</HTML>", MR("café &"), 31}));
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

#include <string>
#include <vector>

#include "core/document_header.h"
#include "core/document_io.h"
#include "core/file_types.h"
#include "core/versions.h"
#include "tests/core/document_fixture.h"

namespace {

using DocumentHeader = DocumentTest;

const std::string kHead =
    "<HTML><HEAD><TITLE>d.qmda</TITLE>\r\n"
    "<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=iso-8859-1\">\r\n"
    "<META NAME=\"generator\" CONTENT=\"Quelmor QM2\">\r\n"
    "<META NAME=\"keywords\" CONTENT=\"computer music, Quelmor, QM2\">\r\n"
    "</HEAD><BODY BGCOLOR=\"White\">\r\n";
const std::string kEnd = "\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n";

TEST_F(DocumentHeader, PlainDataDocumentBytes) {
  FileNameBuffer name;
  ASSERT_EQ(GetDefaultFileName(wData, name), 1);
  ASSERT_STREQ(name, "untitled.qmda");
  SetText(wData, "a b c\r\r\r");
  Save(wData, name);
  // Exactly one line end after the last non-blank character.
  EXPECT_EQ(Slurp(name), Header("Data", "untitled.qmda") + "a b c\r");

  // A file of no window, and a name cut to 31 characters.
  const std::string longName = "a-document-name-longer-than-31-characters.txt";
  const int16_t ref = Open(longName, true);
  ASSERT_EQ(WriteHeader(-1, ref, Spec(longName)), OK);
  ASSERT_EQ(WriteEnd(-1, ref), OK);
  int16_t r = ref;
  CloseMe(&r);
  EXPECT_EQ(Slurp(longName),
            "// Quelmor version QM2.9.8\r// File saved as 'a-document-name-longer-than-31-'. Date: Tue, Mar 5, 2024 -- 14:07\r");

  // The windows without header lines.
  for (const int w : {wScrap, wHelp, wNotice}) {
    SetText(w, "just text\r");
    Save(w, "s.txt");
    EXPECT_EQ(Slurp("s.txt"), "just text\r") << WindowName[w];
  }
}

TEST_F(DocumentHeader, HTMLDataDocumentBytes) {
  const std::string a40(40, 'a'), b40(40, 'b'), e80(80, 'e'), g161(161, 'g');
  struct Case {
    std::string text, body;
  };
  const std::vector<Case> cases = {
      {"a < b\rc\r\rd\r", "a &lt; b<BR>c<P>d"},
      // A line end of two characters is one line end; a line of one blank is an empty line.
      {"a\r\nb\r", "a<BR>b"},
      {"a\r \rb\r", "a<P>b"},
      // A line end follows the tag once more than 80 columns are out; a line of 80 or
      // more leaves the column at its length modulo 80.
      {a40 + "\r" + b40 + "\rc\rd\r" + e80 + "\rf\r" + g161 + "\rh\r",
       a40 + "<BR>" + b40 + "<BR>c<BR>\r\nd<BR>" + e80 + "<BR>f<BR>" + g161 + "<BR>h"},
  };
  IsHTML[wData] = 1;
  for (const Case& c : cases) {
    SetText(wData, c.text);
    Save(wData, "d.qmda");
    EXPECT_EQ(Slurp("d.qmda"), kHead +
                                   "// Quelmor version QM2.9.8<BR>\r\n"
                                   "// Data file saved as 'd.qmda'. Date: Tue, Mar 5, 2024 -- 14:07<BR>\r\n" +
                                   c.body + kEnd)
        << c.text;
  }
}

TEST_F(DocumentHeader, RefusedReference) {
  EXPECT_EQ(WriteHeader(wData, -1, Spec("x")), NO);
  EXPECT_EQ(WriteToFile(0, 0, "x", -1), NO);
  EXPECT_EQ(NoReturnWriteToFile("x", -1), NO);
  EXPECT_EQ(WriteEnd(wData, -1), NO);
  EXPECT_EQ(WriteFile(1, 0, -1, wData, 0), NO);
  EXPECT_EQ(WriteFile(1, 0, Open("g", true), wGraphic, 0), NO);   // not a text window
}

TEST_F(DocumentHeader, VersionDecidesHowManyLinesGo) {
  struct Case {
    std::string text, after;
    int result;
  };
  const std::vector<Case> cases = {
      // No header: every line stays, also a data line that begins with a rest.
      {"S --> a\rb\r", "S --> a\rb\r", 1},
      {"- - a\rb\r", "- - a\rb\r", 1},
      {"// Quelmor version QM3.0\rS\r", "// Quelmor version QM3.0\rS\r", 1},
      // An old one-line header, and the two lines of the later versions.
      {"// Quelmor version V.2.2\r// a comment\rS\r", "// a comment\rS\r", 1},
      {"\r// Quelmor version QM2.9.6\r\r// Grammar file saved as 'g'. Date: x\rS --> a\r", "S --> a\r", 1},
      {"// Quelmor version QM2.9.8\r", "// Quelmor version QM2.9.8\r", 0},
      // A second line that is no remark is the document's own: only the version goes.
      {"// Quelmor version QM2.9.8\rC4 D4\rE4\r", "C4 D4\rE4\r", 1},
      {"\r\r", "\r\r", 0},
  };
  for (const Case& c : cases) {
    SetText(wGrammar, c.text);
    EXPECT_EQ(GetVersion(wGrammar), c.result) << c.text;
    EXPECT_EQ(WindowText(wGrammar), c.after) << c.text;
  }
}

TEST_F(DocumentHeader, CheckVersionOfAFileReadLineByLine) {
  int index = -1;
  EXPECT_EQ(CheckVersion(&index, "// Quelmor version V.2.5", "s.qmse"), 1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(CheckVersion(&index, "   ", "s.qmse"), 0);
  EXPECT_EQ(index, 0);
  // A name in no row is newer than this version: read only when the user says Yes
  // (the second button of a question whose default is No).
  responder.ExpectQuestion("File ‘s.qmse’ was created with a version of QM2 more recent than QM2.9.8", 2);
  EXPECT_EQ(CheckVersion(&index, "// Quelmor version QM3.1", "s.qmse"), 1);
  EXPECT_EQ(index, Version);
  responder.ExpectQuestion("Try to read it anyway (risky)", 1);   // No, the default
  EXPECT_EQ(CheckVersion(&index, "// Quelmor version QM3.1", "s.qmse"), 0);
  char name[kVersionNameSize];
  EXPECT_EQ(FindVersion("  QM2.9.7beta and more", name), 1);
  EXPECT_STREQ(name, "QM2.9.7beta");
}

TEST_F(DocumentHeader, GetHeaderKeepsTheDateAndMarksTheWindowClean) {
  SetText(wData, "a b\r");
  Save(wData, "d.qmda");
  ASSERT_EQ(Load(wData, "d.qmda"), OK);
  EXPECT_EQ(WindowText(wData), "a b\r");
  EXPECT_STREQ(*(*p_FileInfo)[wData], "Date: Tue, Mar 5, 2024 -- 14:07");
  EXPECT_EQ(Dirty[wData], 0);
  EXPECT_EQ(TEH[wData]->ModificationCount(), 0u);
}

}  // namespace

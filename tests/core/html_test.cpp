#include <cstring>
#include <string>
#include <vector>

#include "core/html.h"
#include "core/memory.h"
#include "core/window_table.h"
#include "tests/support/qm_test.h"

namespace {

using Html = QmTest;

std::string ToHTML(const std::string& macroman, int mode = 0, int wrap = 1) {
  CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(macroman.size()) + 1);
  std::memcpy(*h, macroman.c_str(), macroman.size() + 1);
  EXPECT_EQ(MacToHTML(mode, &h, wrap), OK);
  std::string out = *h;
  MyDisposeHandle(&h);
  return out;
}

// The text as CheckHTML reads it; *p_ishtml in and out.
std::string FromHTML(std::string text, int* p_ishtml, int w = 0) {
  int32_t n = static_cast<int32_t>(text.size());
  EXPECT_EQ(CheckHTML(w, text.data(), &n, p_ishtml), OK);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::string Forced(const std::string& text) {
  int html = 1;
  return FromHTML(text, &html);
}

TEST_F(Html, TheEntityTablesComeFromTheResources) {
  ASSERT_NE(p_Diacritical, nullptr);
  EXPECT_EQ(HandleCount(p_Diacritical), kHTMLentityCount);
  EXPECT_STREQ(*(*p_Diacritical)[0], "quot");
  EXPECT_EQ((*p_HTMLchar1)[0], '"');
  EXPECT_EQ((*p_HTMLdiacritical)[5], MR("…")[0]);
  EXPECT_EQ((*p_HTMLchar2)[31], 0);
  EXPECT_EQ(static_cast<unsigned char>((*p_HTMLchar2)[233]), 0x8E);   // &#233; is é
}

TEST_F(Html, WrittenAndReadBack) {
  const std::string line = MR("été & <b> \"x\" … ");
  const std::string html = ToHTML(line);
  EXPECT_EQ(html, "<HTML>&eacute;t&eacute; &amp; &lt;b&gt; &quot;x&quot; &hellip; </HTML>");
  EXPECT_EQ(Forced(html), line);
  // Characters without a name go by number; the decimal table gives them back.
  EXPECT_EQ(ToHTML(MR("©"), 0, 0), "&#169;");
  EXPECT_EQ(Forced("&#169;&#65;&#8230;&#10;&bogus;"), MR("©A…"));
  // The last entry of the table is read; a number past it is Unicode, whole, not by its first
  // digits, and marked when Mac Roman lacks it.
  EXPECT_EQ(Forced("&#255;&#1234;&#256;"), MR("ÿ") + "\x1A\x1A");
  EXPECT_EQ(GoodHTMLchar('a'), 1);
  EXPECT_EQ(GoodHTMLchar('`'), 1);
  EXPECT_EQ(GoodHTMLchar('&'), 0);
  EXPECT_EQ(GoodHTMLchar(' '), 0);
}

// What a character becomes when written as HTML and read back: itself, but white
// space, which HTML writes as a blank or a line break.
char ThroughHTML(unsigned char c) {
  if (c == '\t') return ' ';
  if (c == '\n' || c == '\v' || c == '\f') return '\r';
  return static_cast<char>(c);
}

TEST_F(Html, EveryCharacterReadsBackAsItself) {
  // Each character between two letters, so that white space is not taken for a
  // line's end; as a one-line fragment (wrap) and as a document's line.
  std::string text, expected;
  for (int c = 1; c < 256; ++c) {
    text += std::string("a") + static_cast<char>(c) + "b";
    expected += std::string("a") + ThroughHTML(static_cast<unsigned char>(c)) + "b";
  }
  for (const int wrap : {1, 0}) {
    const std::string html = ToHTML(text, 0, wrap);
    for (const char c : html) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "wrap " << wrap;
    std::string back = Forced(html);
    // Without wrap the writer broke the long text at white space, with CR, which HTML
    // reads as a blank: the breaks are where blanks or line ends were.
    if (!wrap) {
      ASSERT_EQ(back.size(), expected.size());
      for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i] != expected[i] && back[i] == ' ' && (expected[i] == ' ' || expected[i] == '\r')) back[i] = expected[i];
    }
    EXPECT_EQ(U8(back), U8(expected)) << "wrap " << wrap;
  }
  // The characters that neither table holds go by their Unicode code points.
  EXPECT_EQ(ToHTML(MR("†¶´œ–‹›ﬁﬂ‡¯¸˝"), 0, 0),
            "&#x2020;&#xB6;&#xB4;&#x153;&#x2013;&#x2039;&#x203A;&#xFB01;&#xFB02;&#x2021;&#xAF;&#xB8;&#x2DD;");
  EXPECT_EQ(ToHTML("a\x01\x7F", 0, 0), "a&#x1;&#x7F;");
}

TEST_F(Html, HexadecimalReferencesAreUnicode) {
  EXPECT_EQ(Forced("&#x2020;&#X2021;&#xfb01;&#x00E9;&#xB8;"), MR("†‡ﬁé¸"));
  // No Mac Roman form: marked; white space, NUL, too many or wrong digits: dropped.
  EXPECT_EQ(Forced("a&#x2603;&#x9;&#xA;&#x0;&#x0000041;&#xG1;&#x;b"), "a\x1A" "b");
  // The decimal numbers keep the decimal table's meaning up to 255: 184 is the ogonek there;
  // above, they are Unicode.
  EXPECT_EQ(Forced("&#184;&#8224;"), MR("˛†"));
}

// A reference to a character that Mac Roman lacks is marked as a UTF-8 character
// is, and the code points of the marks follow the text: those read before the HTML
// stay in their places, those of dropped text go.
TEST_F(Html, ReferencesTheTextCantHoldAreMarkedAndRemembered) {
  struct Case {
    std::string html;
    std::u32string before;   // the marks already in the text
    std::string text;
    std::u32string after;
  };
  const Case cases[] = {
      {"a &#20013; b &#x4E2D;", U"", "a \x1A b \x1A", U"\x4E2D\x4E2D"},
      {"\x1A&#9731;\x1A", U"\x1F3B5\xE9", "\x1A\x1A\x1A", U"\x1F3B5\x2603\xE9"},
      // Surrogates and numbers beyond Unicode stand for the replacement character.
      {"&#xD800;&#1114112;&#99999999999;&#x10FFFF;", U"", "\x1A\x1A\x1A\x1A", U"\xFFFD\xFFFD\xFFFD\x10FFFF"},
      // A title and a tag go with their marks; the text after the page keeps its own.
      {"<TITLE>\x1A</TITLE>x<b\x1A>&#x2603;</HTML><i\x1A>\x1A", U"\x31\x32\x33\x34", "x\x1A<I\x1A>\x1A",
       U"\x2603\x33\x34"},
      // Marks that the caller did not know of stay unknown.
      {"\x1A&#x2603;", U"", "\x1A\x1A", U"\x2603"},
  };
  for (const Case& c : cases) {
    std::string text = c.html;
    int32_t n = static_cast<int32_t>(text.size());
    int html = 1;
    std::u32string lost = c.before;
    EXPECT_EQ(CheckHTML(0, text.data(), &n, &html, &lost), OK);
    text.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(text, c.text) << c.html;
    EXPECT_EQ(lost, c.after) << c.html;
  }
}

TEST_F(Html, LongTextsAreBrokenAtWhiteSpaceAfterEightyCharacters) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "abcd ";   // 200 characters
  const std::string out = ToHTML(text, 1, 0);
  const std::size_t first = out.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  // The first blank once more than 80 characters are out (the one at 80 is not yet).
  EXPECT_EQ(first, 84u);
  EXPECT_EQ(out.find("\r\n", first + 2), first + 2 + 84);
  EXPECT_EQ(ToHTML(text, 0, 0).find('\n'), std::string::npos);   // mode 0 breaks with CR alone
}

TEST_F(Html, DetectionNeedsAnHTMLHead) {
  struct Case {
    std::string text;
    bool html;
  } cases[] = {
      {"S --> a &x; b", false},         {"a </b> and &#123; c", false},
      {"x <HTML><BR>", false},          {"<BR>a", false},
      {"\r\n  <html>a<br>b</html>", true}, {"<HTML><HEAD><TITLE>t</TITLE>", true},
      {"<!DOCTYPE html>\r<p>a", true},  {"<head>a", true},
      {"<HTMLX>a", false},              {"<html lang=\"en\">a", true},
      {"<HEAD\r\nprofile=\"x\">a", true},  {std::string("\0\0<html>a", 9), true},
  };
  for (const Case& c : cases) {
    int html = 0;
    const std::string out = FromHTML(c.text, &html);
    EXPECT_EQ(html, c.html ? 1 : 0) << c.text;
    if (!c.html) {
      EXPECT_EQ(out, c.text);
    }
  }
  // The Scrap window asks before it reads a page.
  int html = 0;
  responder.ExpectQuestion("Interpret HTML", 2);
  EXPECT_EQ(FromHTML("<HTML>a<BR>b", &html, wScrap), "<HTML>a<BR>b");
  EXPECT_EQ(html, 0);
}

TEST_F(Html, TagsAndLineEnds) {
  EXPECT_EQ(Forced("a<P>b<BR>c<br>d"), "a\r\rb\rc\rd");
  EXPECT_EQ(Forced("<TITLE>gone</TITLE>kept<LI>x</H2>y<HR>z"), "kept\rx\ry\r\rz");
  // Line ends are blanks, except after a tag and before a line break made by one.
  EXPECT_EQ(Forced("a\r\nb\r<BR>\r\nc\r\n<P>d"), "a b\rc\r\rd");
  // After "</HTML>" the text is copied, its tags upper-cased.
  EXPECT_EQ(Forced("a</HTML>b\r<i>c</i><HTML>d<BR>"), "ab\r<I>c</I>d\r");
  // A block that ends inside a tag or an entity loses it.
  EXPECT_EQ(Forced("a<BR"), "a");
  EXPECT_EQ(Forced("a&eacute"), "a");
}

TEST_F(Html, DOSCharacters) {
  const std::string dos = "\x82\x8A\x85\x87\x81\x9A\xE1\x0A\x60";
  std::string mac = dos;
  for (char& c : mac) DOStoMac(&c);
  EXPECT_EQ(mac, MR("éèàçüÜß\r‘"));
  char c = 'a';
  DOStoMac(&c);
  EXPECT_EQ(c, 'a');
}

}  // namespace

/*
 * Exercises the reader of the resource text format. Most tests add declarations as text, look the
 * resource up by its number and compare the parsed fields with values worked out by hand; the
 * others check the compiled-in resources and the source files they come from. The resource table
 * and the list of problems are shared by the whole process, so added text stays in force until a
 * reset. Mistakes in the text don't stop the reading: they gather as messages, which a test reads
 * after adding the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/resources.h"

namespace {

class Resources : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so a declaration added by one test can't shadow a compiled
  // resource in the next.
  void TearDown() override { plat::ResetResources(); }
};

TEST_F(Resources, CompiledResourcesReadWithoutProblems) {
  for (const std::string& p : plat::ResourceProblems()) ADD_FAILURE() << p;
  EXPECT_NE(plat::GetMenuResource(128), nullptr);
  EXPECT_NE(plat::GetDialogResource(525), nullptr);
}

TEST_F(Resources, EveryResourceFileEndsWithANewline) {
  // The build joins the files; a missing newline would glue two lines together.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QM_SOURCE_DIR) + "/resources")) {
    if (entry.path().extension() != ".qmr") continue;
    ++files;
    // Binary mode keeps the bytes as they are on disk, with no translation of line ends.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file fails too, and testing for it first matters because back() on an empty string
    // is undefined.
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << entry.path();
  }
  // Without this count the test would pass when the directory holds no .qmr file, as the loop
  // would check nothing.
  EXPECT_GT(files, 0);
}

TEST_F(Resources, StringListComesBackAsACountAndItsStrings) {
  plat::AddResourceText("strings 399   # a list\n  \"one\"\n  \"\"\n  \"tr\xC3\xA8s \\\"x\\\"\\r\"\n  \"\\xA5\"\nend\n");
  const plat::StringListResource* list = plat::GetStringList(399);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->strings.size(), 4u);
  EXPECT_EQ(list->strings[0], "one");
  EXPECT_EQ(list->strings[1], "");
  EXPECT_EQ(list->strings[2], macroman::FromUtf8("très \"x\"\r"));   // UTF-8 in the file, Mac Roman here
  EXPECT_EQ(list->strings[3], "\xA5");                               // an escaped Mac Roman byte
  EXPECT_EQ(plat::GetIndString(399, 1), "one");
  // Indexes start at 1, so 5 is one past the last of the four strings and gives an empty string,
  // not an error.
  EXPECT_EQ(plat::GetIndString(399, 5), "");

  // The classic block: a 16-bit count, then length-prefixed strings.
  plat::Handle h = plat::GetStringListBlock(399);
  ASSERT_NE(h, nullptr);
  const char* p = *h;
  int16_t count = 0;
  // Copied as raw bytes, so the count is expected in the machine's own byte order.
  std::memcpy(&count, p, 2);
  EXPECT_EQ(count, 4);
  p += 2;
  std::string read[4];
  for (std::string& s : read) {
    // Through unsigned char, since a length above 127 would turn negative where char is signed.
    const auto n = static_cast<unsigned char>(*p++);
    s.assign(p, n);
    p += n;
  }
  // The walk must end exactly at the block's end: 2 for the count, then 1+3, 1+0, 1+9 and 1+1
  // bytes, 19 in all.
  EXPECT_EQ(p - *h, plat::BlockSize(h));
  EXPECT_EQ(read[0], "one");
  EXPECT_EQ(read[2], list->strings[2]);
  plat::ReleaseResource(h);

  EXPECT_EQ(plat::GetStringList(398), nullptr);
  EXPECT_EQ(plat::ResError(), plat::resNotFound);
  EXPECT_EQ(plat::GetStringListBlock(398), nullptr);
}

TEST_F(Resources, ItemRangesLayOutRowsAndColumns) {
  plat::AddResourceText(
      "dialog 900 \"Grid\" 10 20 110 220 floating visible goaway refcon 7\n"
      "  1-4 button 0 0 10 20 \"B%i\" across 30 2 down 12\n"
      "  6-10/2 static 50 0 60 10 \"%A%a%n\" down 15 2 across 40\n"
      "  12 edit 90 0 100 50 \"x\" disabled hidden value 3\n"
      "end\n");
  const plat::WindowResource* d = plat::GetDialogResource(900);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(plat::ResourceProblems().empty());
  EXPECT_EQ(d->title, "Grid");
  EXPECT_EQ(d->style, plat::WindowStyle::Floating);
  EXPECT_TRUE(d->visible);
  EXPECT_TRUE(d->goAway);
  EXPECT_EQ(d->refCon, 7);
  ASSERT_EQ(d->items.size(), 8u);
  struct Want {
    int number;
    plat::Rect rect;
    const char* text;
  };
  // Rectangles are top, left, bottom, right. The first clause after the text sets the direction
  // filled first: "across 30 2 down 12" puts two items in a row, so item 3 starts a new row at top
  // 12. "down 15 2 across 40" puts two in a column, so item 10 goes back to top 50 at left 40. The
  // range 6-10/2 gives 6, 8 and 10; %n is that number, while the letters follow the position in
  // the range.
  const Want want[] = {{1, {0, 0, 10, 20}, "B1"},   {2, {0, 30, 10, 50}, "B2"},  {3, {12, 0, 22, 20}, "B3"},
                       {4, {12, 30, 22, 50}, "B4"}, {6, {50, 0, 60, 10}, "Aa6"}, {8, {65, 0, 75, 10}, "Bb8"},
                       {10, {50, 40, 60, 50}, "Cc10"}};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(d->items[i].number, want[i].number);
    EXPECT_EQ(d->items[i].rect, want[i].rect) << want[i].number;
    EXPECT_EQ(d->items[i].text, want[i].text);
  }
  const plat::ItemResource& edit = d->items.back();
  EXPECT_EQ(edit.number, 12);
  EXPECT_EQ(edit.type, plat::editText);
  EXPECT_FALSE(edit.enabled);
  EXPECT_FALSE(edit.visible);
  EXPECT_EQ(edit.value, 3);
}

TEST_F(Resources, PanelClauseWritesTheReferenceConstant) {
  plat::AddResourceText("dialog 901 \"P\" 0 0 100 100 panel radio 305 200 100 1 2\nend\n");
  const plat::WindowResource* d = plat::GetDialogResource(901);
  ASSERT_NE(d, nullptr);
  // Unsigned, so the shifts below bring in zeros. The fields take 2, 6, 9, 9, 3 and 2 bits from
  // the low end, 31 in all.
  const uint32_t m = static_cast<uint32_t>(d->refCon);
  EXPECT_EQ(m & 3u, 1u);                  // radio buttons
  EXPECT_EQ((m >> 2) & 63u, 5u);          // string list 305
  EXPECT_EQ((m >> 8) & 511u, 200u);       // right limit
  EXPECT_EQ((m >> 17) & 511u, 100u);      // bottom limit
  EXPECT_EQ((m >> 26) & 7u, 1u);          // left origin 68
  EXPECT_EQ((m >> 29) & 3u, 2u);          // top origin 132
  // The function takes the list number already reduced to its offset, 10 where a declaration says
  // 310.
  EXPECT_EQ(plat::PanelRefCon(3, 10, 0, 0, 0, 0), 3 + (10 << 2));
}

TEST_F(Resources, MistakesAreReportedWithTheirLineAndSkipped) {
  plat::AddResourceText(
      "dialog 902 \"D\" 0 0 50 50\n"
      "  1 knob 0 0 10 10\n"
      "  2 button 0 0 10 10 \"a\"\n"
      "  2 button 0 0 10 10 \"b\"\n"
      "end\n"
      "strings 903\n"
      "  \"unclosed\n"
      "end\n"
      "menu 904 \"M\"\n"
      "  item \"ok\" key K option\n"
      "  separator\n"
      "  item \"bad\" frobnicate\n"
      "end\n"
      "gizmo 905\n"
      "cursor 906 \"c\" hotspot 3 4\n"
      "dialog 908 \"P\" 0 0 50 50 panel check 310 600 0 0 0\n"
      "end\n"
      "dialog 909 \"Q\" 0 0 50 50 panel check 310 0 0 0 4\n"
      "end\n"
      "strings 907\n"
      "  \"never ended\"\n");
  const auto& problems = plat::ResourceProblems();
  // Looks for a part of a message, so neither the order of the reports nor their full wording
  // matters.
  auto reported = [&](const std::string& what) {
    for (const std::string& p : problems)
      if (p.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(reported("line 2: unknown item kind 'knob'"));
  EXPECT_TRUE(reported("item 2 given twice in resource 902"));
  EXPECT_TRUE(reported("line 7: missing closing quote"));
  EXPECT_TRUE(reported("line 12: cannot read 'item'"));
  EXPECT_TRUE(reported("line 14: unknown declaration 'gizmo'"));
  EXPECT_TRUE(reported("missing 'end'"));
  EXPECT_TRUE(reported("line 16: a panel's limits are 0 to 511 pixels"));
  // Here the limits are fine, but the last number, 4, doesn't fit its two bits, which hold 0 to 3;
  // it is reported in the same words.
  EXPECT_TRUE(reported("line 18: a panel's limits are 0 to 511 pixels"));
  EXPECT_EQ(plat::GetDialogResource(908)->refCon, 0);   // no panel rather than a cut one
  // What could be read is kept.
  const plat::MenuResource* m = plat::GetMenuResource(904);
  ASSERT_NE(m, nullptr);
  // The item with the unknown word is dropped alone; the one before it and the separator stay.
  ASSERT_EQ(m->items.size(), 2u);
  EXPECT_EQ(m->items[0].key, 'K');
  EXPECT_TRUE(m->items[0].option);
  EXPECT_TRUE(m->items[1].separator);
  const plat::CursorResource* c = plat::GetCursorResource(906);
  ASSERT_NE(c, nullptr);
  // The hotspot is written vertical first, like the rectangles.
  EXPECT_EQ(c->hotV, 3);
  EXPECT_EQ(c->hotH, 4);
}

TEST_F(Resources, LaterDeclarationsReplaceEarlierOnesUntilReset) {
  // A copy, because the dialog it comes from is replaced by the next declaration.
  const std::string title = plat::GetDialogResource(525)->title;
  plat::AddResourceText("dialog 525 \"Other\" 0 0 10 10\nend\n");
  EXPECT_EQ(plat::GetDialogResource(525)->title, "Other");
  // The replacement is whole: items of the earlier dialog are not merged into the new one.
  EXPECT_TRUE(plat::GetDialogResource(525)->items.empty());
  plat::ResetResources();
  EXPECT_EQ(plat::GetDialogResource(525)->title, title);
}

}  // namespace

// Help: the selectors, the entries of the help file shown in the Help window, help
// mode, the files of the application's folder shown in a window, and the help file
// itself: an entry for every menu item, found by its own text, and the examples of
// the composer's guide as the examples folder holds them.

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/event_loop.h"
#include "app/help.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/resources.h"
#include "tests/support/qm_test.h"

namespace {

// A small help file: an introduction, two entries whose headers begin alike, and one
// entry at the end without a final line end.
const std::string kHelpFile =
    "Lines before the first entry belong to none.\n"
    "### Produce items (Action menu)\n"
    "Derives an item.\n"
    "# a line that begins with one sign stays in the entry\n"
    "\n"
    "### Produce all\n"
    "Never reached by \"Produce\".\n"
    "### Last\n"
    "The shorter name.\n"
    "### Last one\n"
    "Its text.";

class HelpEntries : public QmTest {
 protected:
  void PutHelp(const std::string& text) const {
    std::ofstream(sandbox + "/app/QM2 help", std::ios::binary) << text;
    OpenHelpIfThere();
  }
  static std::string Shown(const char* selector) {
    std::string s = MR(selector);
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    EXPECT_EQ(DisplayHelp(buf.data()), OK);
    return U8(SelectedHelpEntry());
  }
  static std::string HelpText() { return U8(WindowText(wHelp)); }
};

TEST_F(HelpEntries, SelectorsAreCleaned) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  Produce items  ", "Produce items"},
      {"Save\x11S", "Save"},                     // the command-key symbol and its key
      {"Make\tgrammar\rfrom\ntable...", "Make grammar from table..."},
      {" \t ", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    FilterHelpSelector(buf.data());
    EXPECT_EQ(std::string(buf.data()), c.out) << c.in;
  }
}

TEST_F(HelpEntries, EntriesComeFromTheFileThenFromTheWindow) {
  PutHelp(kHelpFile);
  // A first word finds the first header it begins, the case of letters aside.
  EXPECT_EQ(Shown("produce"),
            "### Produce items (Action menu)\rDerives an item.\r# a line that begins with one sign stays in the entry\r");
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(Nw, wHelp);
  EXPECT_EQ(Shown("Last one"), "### Last one\rIts text.\r");
  EXPECT_EQ(HelpText(),
            "### Produce items (Action menu)\rDerives an item.\r# a line that begins with one sign stays in the entry\r"
            "\r### Last one\rIts text.\r");
  // A name that begins an entry shown before gets its own entry all the same.
  EXPECT_EQ(Shown("Last"), "### Last\rThe shorter name.\r");
  // Asked again, the entry is found in the window: the file is not read.
  plat::FSClose(HelpRefnum);
  HelpRefnum = -1;
  EXPECT_EQ(Shown("PRODUCE"),
            "### Produce items (Action menu)\rDerives an item.\r# a line that begins with one sign stays in the entry\r");
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wHelp]);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(U8(WindowText(wHelp).substr(0, static_cast<std::size_t>(end))), "### Produce items (Action menu)");
}

TEST_F(HelpEntries, AnItemWithoutEntryIsNotDocumented) {
  PutHelp(kHelpFile);
  EXPECT_EQ(Shown("Zork"), "### Zork\rThis item is not documented.\r");
  EXPECT_EQ(HelpText(), "### Zork\rThis item is not documented.\r");
  // A help file that can't be read gives the same note; an empty selector nothing.
  plat::FSClose(HelpRefnum);
  HelpRefnum = -1;
  EXPECT_EQ(Shown("Produce all"), "### Produce all\rThis item is not documented.\r");
  char empty[] = "";
  EXPECT_EQ(DisplayHelp(empty), 0);
  EXPECT_EQ(HelpText(), "### Zork\rThis item is not documented.\r### Produce all\rThis item is not documented.\r");
}

TEST_F(HelpEntries, HelpModeShowsTheMenuItemsEntryInsteadOfActing) {
  PutHelp(kHelpFile);
  TEH[wGrammar]->SetText(MR("S --> C4\r"));
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Help")), OK);
  EXPECT_EQ(Help, 1);
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Produce items")), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(U8(WindowText(wData)), "");
  EXPECT_EQ(U8(SelectedHelpEntry()).substr(0, 31), "### Produce items (Action menu)");
  // The help key in help mode shows the entry "Help", here not documented.
  Help = 1;
  EXPECT_EQ(DoHelpKey(), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(U8(SelectedHelpEntry()), "### Help\rThis item is not documented.\r");
}

TEST_F(HelpEntries, AFileOfTheApplicationsFolderIsShown) {
  std::ofstream(sandbox + "/app/License.txt", std::ios::binary) << "Free to use.\nAt your own risk.\n";
  EXPECT_EQ(DisplayFile(wNotice, "License.txt"), OK);
  EXPECT_EQ(U8(WindowText(wNotice)), "Free to use.\rAt your own risk.\r");
  EXPECT_EQ(Nw, wNotice);
  EXPECT_EQ(LoadOn, 0);
  EXPECT_EQ(DisplayFile(wNotice, "Credits"), 0);
  EXPECT_EQ(U8(WindowText(wNotice)), "Free to use.\rAt your own risk.\r");
}

// The help file of the program.
std::string HelpFileText() {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/help.md", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

TEST_F(HelpEntries, EveryMenuItemAndTopicHasAnEntryOfItsOwn) {
  PutHelp(HelpFileText());
  std::vector<std::string> items;
  for (const int16_t id : plat::MenuIds()) {
    const plat::MenuResource* m = plat::GetMenuResource(id);
    for (const plat::MenuItemResource& item : m->items)
      if (!item.separator) items.push_back(U8(item.text));
  }
  ASSERT_GT(items.size(), 100u);
  // The guide's topics too, and the words a click asks for (ORD, _vel( ...).
  for (const std::string& line : Lines(HelpFileText()))
    if (line.rfind("### ", 0) == 0) items.push_back(line.substr(4));
  for (const std::string& item : items) {
    // The entry found is the item's own: no earlier header begins with its text.
    const std::string entry = Shown(item.c_str());
    EXPECT_EQ(entry.substr(0, entry.find('\r')), "### " + item) << item;
  }
}

// An entry says "Not available in this version yet" exactly when the command has no
// handler yet: whoever builds a command tells its entry what it does.
TEST_F(HelpEntries, EntriesSayWhichCommandsAreNotAvailable) {
  PutHelp(HelpFileText());
  for (const int16_t id : plat::MenuIds()) {
    for (const plat::MenuItemResource& item : plat::GetMenuResource(id)->items) {
      if (item.separator || !item.enabled) continue;
      const std::string text = U8(item.text);
      std::string entry = Shown(text.c_str());
      for (char& c : entry)
        if (c == '\r') c = ' ';
      const bool toldMissing = entry.find("Not available in this version yet") != std::string::npos;
      EXPECT_EQ(toldMissing, !HasCommand(MenuChoiceOf(item.text.c_str()))) << text;
    }
  }
}

// The example blocks of the guide: after a line "Example: examples/NAME/FILE" (or
// "and examples/NAME/FILE, ..."), the lines indented by four blanks.
TEST_F(HelpEntries, TheGuidesExamplesAreTheExampleProjects) {
  const std::vector<std::string> lines = Lines(HelpFileText());
  int examples = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find("examples/");
    if (at == std::string::npos || (lines[i].rfind("Example: ", 0) != 0 && lines[i].rfind("and ", 0) != 0)) continue;
    std::string file = lines[i].substr(at);
    file = file.substr(0, file.find_first_of(" ,"));
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].empty()) ++j;
    std::string block;
    for (; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j) block += lines[j].substr(4) + "\n";
    if (file.find("-gl.") != std::string::npos) continue;   // quoted in part only
    EXPECT_EQ(block, Slurp(std::string(QM_SOURCE_DIR) + "/" + file)) << file;
    ++examples;
  }
  EXPECT_GE(examples, 7);
}

}  // namespace

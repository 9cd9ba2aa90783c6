// What the program relies on in the resource file: the item numbers and kinds its
// dialogs are read and written by, and the menus' slots and texts.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace {

// The items of one resource: "N[-M[/S]] KIND; ..." with the kinds e edit text,
// s static text, f field (edit or static), b push button, c check box, r radio
// button, x check box or radio, k any control, u user item, l list box, a any item.
struct FixedItems {
  char resource;   // 'd' dialog, 'a' alert
  int id;
  const char* what;   // whose items, for the failure messages
  const char* items;
};

// Each row lists only the items that matter; others in the resource are not looked at. "2-37/7 e"
// means edit texts 2, 9, 16, 23, 30 and 37. Where a list runs over several literals the compiler
// joins them with nothing between, so each piece but the last must end in ';', or two entries
// would run together.
const FixedItems kFixed[] = {
    {'d', 525, "random sequence (14)", "1-2 b; 3 e"},
    {'d', 526, "time accuracy (15)", "1 e; 2-3 r; 7 e; 10 e"},
    {'d', 527, "time base (16)",
     "1-2 e; 5 c; 7 e; 9 e; 10 b; 12 e; 13-52 c; 59 e; 62 e; 64 e; 65 b; 67 e; 68-107 c; 114 e; 117 e; 119 e;"
     "120 b; 122 e; 123-162 c; 169 e; 171-177 b; 178 c; 179-180 e; 183 c; 184-185 e; 188 c; 189-190 e; 193 b;"
     "195 e; 198 e; 201 e; 203 e; 204 b"},
    {'d', 528, "buffer (17)", "1 e; 2-3 r; 5 e"},
    {'d', 529, "find-replace (18)", "1 b; 2-3 e; 6-7 b; 8-9 c"},
    {'d', 530, "graphic settings (19)", "1 e; 4-5 r"},
    {'d', 531, "control pannel (20)", "1-17 b; 18 k; 19 e; 21-22 b; 23 k"},
    {'d', 532, "keyboard (21)", "1-3 b; 30-55 e; 82-107 e; 108 c; 109 b"},
    {'d', 533, "script dialog (22)", "1-7 b"},
    {'d', 534, "tempo (23)", "1 e; 2-3 r"},
    {'d', 537, "prototypes page 1 (26)",
     "1 b; 2 f; 3-5 c; 6-10 b; 11 e; 13 e; 14 c; 16-18 c; 20 e; 21 u; 22-27 b; 29-30 b; 31-32 e; 33 b; 35-38 b;"
     "39 f; 41-43 b; 44 f; 46-48 b"},
    {'d', 538, "prototypes page 2 (27)",
     "1 b; 3-5 c; 6 e; 8 e; 10 c; 11 e; 13 e; 15-21 r; 22 e; 25 e; 26 r; 28-29 r; 30 e; 32 r; 33 e; 35 r; 36 e;"
     "38 r; 39 e; 42 r; 43-44 c; 45 b"},
    {'d', 539, "prototypes page 3 (28)",
     "1 b; 2 r; 3 c; 4 r; 5 e; 6 r; 7 e; 8 r; 9 c; 10 r; 11 e; 12 r; 13 e; 14 r; 15 c; 16 r; 17 e; 18 r; 19 e;"
     "20 r; 21 c; 22 r; 23 e; 24 r; 25 e; 26-27 r; 41 b"},
    {'d', 540, "prototypes page 4 (29)",
     "1 b; 2-4 r; 5 e; 6 r; 7 e; 8-10 r; 11 e; 12 r; 13 e; 20 b; 21 r; 22 e; 23 r; 24 e; 27 r; 28 e; 29 r; 30 e"},
    {'d', 541, "prototypes page 5 (30)",
     "1-4 b; 5 c; 6 e; 8 b; 9-10 e; 13 b; 16-17 e; 18 b; 20 e; 22 b; 24 e; 26-30 b; 31-32 e; 35-37 b; 38 c;"
     "39 b; 40 e; 42 e; 43-46 b; 47 e; 49 f; 51 b"},
    {'d', 542, "prototypes page 6 (31)", "1 b; 3-4 r; 5 e; 7 r; 8 e; 11 c; 13 r; 15-16 r; 17 c; 18 b"},
    {'d', 543, "prototypes page 7 (32)", "1-3 b"},
    {'d', 544, "MIDI filter (33)", "1-30 c; 48-52 b"},
    {'d', 545, "tick settings (34)", "1 b; 3-6 r; 7-9 e; 13 b"},
    {'d', 546, "Csound instruments (35)",
     "1 b; 3 e; 5-6 e; 7-12 b; 14 e; 16 e; 17-19 r; 21-27 e; 28-29 c; 31-37 e; 38-39 c; 41-47 e; 48-49 c;"
     "51-57 e; 58-59 c; 61 e; 63 e; 65-71 e; 72-73 c; 74 b; 76 e; 77-78 b; 79-83 e; 85 e; 87 e; 88 b; 89 e;"
     "90-98 b; 99-103 e; 105 e; 107 e; 109 e; 111 e; 113 e; 114-115 b"},
    {'d', 547, "prototypes page 8 (36)", "1 b; 2-3 r; 4 e; 6 r; 8-11 c; 12 b; 13-14 r; 15 e; 16 r; 20 e; 22-23 c"},
    {'d', 548, "Csound tables (37)", "1 b"},
    {'d', 549, "MIDI orchestra (38)", "1-16 e; 17-19 b"},
    {'d', 551, "resume/stop", "1-2 b"},
    {'d', 554, "resume/undo/stop", "1-3 b"},
    {'d', 552, "replace command", "1-3 b"},
    {'d', 557, "MIDI keyboard", "1-24 r; 25 a; 26 b"},
    {'d', 558, "file save preferences", "1 b; 2 r; 3 e; 4 b; 5-8 r; 9 e; 12 b; 14-16 r; 18-20 r; 22 e"},
    {'d', 555, "pattern", "1 b; 3 e; 5 e; 7 b"},
    {'d', 556, "entry", "1-2 b; 3 e; 4 f"},
    {'d', 129, "FAQ", "1 b"},
    {'d', 130, "sixteen channels", "1-17 b; 19 b"},
    {'d', 559, "strike mode", "1 b; 2 r; 4 r"},
    {'d', 560, "tuning", "1 b; 2-3 e"},
    {'d', 564, "default performance values", "3-4 e; 7-8 e; 10 e; 12 e"},
    {'d', 561, "Csound further parameters",
     "2-37/7 e; 3-38/7 e; 4-39/7 e; 5-40/7 e; 44-49 e; 57-77/4 e; 59-79/4 e; 80-91 r"},
    {'d', 563, "MIDI programs", "1-128 b; 130 e; 131 b; 133 f; 135-138 b"},
    {'d', 566, "grammar from a table",
     "1-2 b; 9 b; 13-14 e; 16 e; 18 e; 20-24 r; 27-29 r; 31-35 r; 38-40 r; 42 e; 44 e; 45-46 c; 47 b; 49 e; 50 r"},
    {'d', 567, "transliteration", "1-3 b; 6-54/4 e; 7-55/4 e; 9-57/4 e; 59 b; 61-73 e"},
    {'d', 1000, "MIDI devices", "4-5 l; 9-12 b"},
    {'a', 128, "start-up choice", "1 b; 3-6 b; 8-14 b; 24 b"},
    {'a', 129, "about", "1 b; 10-11 b"},
    {'a', 142, "pause", "2-4 b"},
    {'a', 149, "file format", "2-3 b; 5 b"},
    {'a', 151, "colours", "1 b; 2-18 a; 22-23 a"},
    {'a', 152, "play again", "1-4 b"},
    {'a', 153, "paste into a prototype", "1-7 b; 9 b"},
};

// Tells whether an item's type suits the letter used in the table. A letter without a case of its
// own, 'a' among them, accepts every type.
bool KindFits(char kind, int16_t type) {
  switch (kind) {
    case 'e': return type == plat::editText;
    case 's': return type == plat::statText;
    case 'f': return type == plat::editText || type == plat::statText;
    case 'b': return type == plat::kButtonItem;
    case 'c': return type == plat::kCheckBoxItem;
    case 'r': return type == plat::kRadioButtonItem;
    case 'x': return type == plat::kCheckBoxItem || type == plat::kRadioButtonItem;
    // Relies on the button, check box and radio button constants lying next to each other in that
    // order.
    case 'k': return type >= plat::kButtonItem && type <= plat::kRadioButtonItem;
    case 'u': return type == plat::userItem;
    case 'l': return type == plat::kControlItem;
    default: return true;
  }
}

// Goes through the table row by row, maps the resource's item numbers to their types, then expands
// each entry and looks up every number it names. A missing item or wrong kind is reported without
// ending the test, so one run shows them all.
TEST(ResourceFile, HoldsEveryItemTheProgramReadsOrWrites) {
  int checked = 0;
  for (const FixedItems& f : kFixed) {
    // The letter is needed because dialogs and alerts are numbered apart: 129 is both the FAQ
    // dialog and the about alert.
    const plat::WindowResource* r =
        f.resource == 'd' ? plat::GetDialogResource(static_cast<int16_t>(f.id)) : plat::GetAlertResource(static_cast<int16_t>(f.id));
    // Fatal, since the items are read through this pointer next.
    ASSERT_NE(r, nullptr) << f.what;
    std::map<int, int16_t> types;
    // Should a number occur twice in a resource, the later item's type is the one checked.
    for (const plat::ItemResource& it : r->items) types[it.number] = it.type;
    std::istringstream spec(f.items);
    std::string entry;
    while (std::getline(spec, entry, ';')) {
      int first = 0, last = 0, step = 1;
      char kind = 0;
      const char* s = entry.c_str();
      // The longest form must be tried first. The short pattern would take "1-2 b" as item 1 of
      // kind '-', and the middle one would take "2-37/7 e" as 2 to 37 of kind '/'. The blank that
      // opens each pattern skips the space left after a ';'.
      if (std::sscanf(s, " %d-%d/%d %c", &first, &last, &step, &kind) == 4) {
      } else if (std::sscanf(s, " %d-%d %c", &first, &last, &kind) == 3) {
        step = 1;
      } else if (std::sscanf(s, " %d %c", &first, &kind) == 2) {
        // The two attempts before this stopped at the missing '-' and left last at 0; for "3 e"
        // the loop would then run from 3 to 0 and check nothing.
        last = first;
      } else {
        // An entry that fits no form fails the test, so a slip in the table cannot quietly drop
        // items from the check.
        ADD_FAILURE() << "bad entry '" << entry << "' of " << f.what;
        continue;
      }
      for (int n = first; n <= last; n += step) {
        ++checked;
        const auto it = types.find(n);
        if (it == types.end()) {
          ADD_FAILURE() << f.what << " (" << f.id << ") lacks item " << n;
        } else {
          EXPECT_TRUE(KindFits(kind, it->second)) << f.what << " item " << n << " is not of kind " << kind;
        }
      }
    }
  }
  // A lower limit on the items looked at, so that the test cannot pass by having read next to
  // nothing from the table.
  EXPECT_GT(checked, 900);
}

// Asks only whether the resources are there, by number, apart from the panels and their two string
// lists, which are looked at more closely below.
TEST(ResourceFile, HasTheWindowsDialogsAndPanels) {
  for (int id = 511; id <= 524; ++id) EXPECT_NE(plat::GetWindowResource(static_cast<int16_t>(id)), nullptr) << id;
  for (int id = 525; id <= 549; ++id) EXPECT_NE(plat::GetDialogResource(static_cast<int16_t>(id)), nullptr) << id;
  for (int id : {128, 129, 130, 550, 551, 552, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564})
    EXPECT_NE(plat::GetDialogResource(static_cast<int16_t>(id)), nullptr) << id;
  for (int id : {128, 129, 1003, 1004, 1005, 1006, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1200, 1201})
    EXPECT_NE(plat::GetCursorResource(static_cast<int16_t>(id)), nullptr) << id;
  // Only the run-switch windows carry panels: 16 switches and then 12.
  for (int id = 525; id <= 549; ++id) {
    const int32_t refCon = plat::GetDialogResource(static_cast<int16_t>(id))->refCon;
    // Compares two truth values, so it fails both ways: when 535 or 536 has no panel, and when
    // another dialog from 525 to 549 has one.
    EXPECT_EQ(refCon != 0, id == 535 || id == 536) << id;
  }
  EXPECT_EQ(plat::GetStringList(310)->strings.size(), 16u);
  EXPECT_EQ(plat::GetStringList(311)->strings.size(), 12u);
}

// The handler slots of the command table, by menu.
const std::map<int, std::set<int>> kSlots = {
    {128, {1}},
    {129, {1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 25}},
    {130, {1, 3, 4, 5, 6, 8, 10, 11, 13, 15, 16}},
    {131, {1, 2, 3, 5, 6, 7, 8}},
    {132, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 17, 18, 20}},
    {133, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 17, 19, 20}},
    {134, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 18}},
    {135, {1, 2, 3, 6, 7, 8, 10, 11, 13, 14}},
    {136, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 20, 22}},
    {137, {1}},
};

// A command is found by its menu and its place in it, so an item added or removed in the middle
// would shift those below it to the wrong handler. Slots with a handler must have a text and be no
// separator; the rest must be unable to give a command.
TEST(ResourceFile, MenusKeepEveryCommandInItsSlot) {
  for (const auto& [id, slots] : kSlots) {
    const plat::MenuResource* m = plat::GetMenuResource(static_cast<int16_t>(id));
    ASSERT_NE(m, nullptr) << id;
    ASSERT_LE(m->items.size(), 25u) << id;
    // The set is ordered, so its last element is the highest slot, and the menu must end there:
    // 131 has 8 items. Menu 137 is the exception, with two items and a handler for the first
    // alone.
    EXPECT_EQ(static_cast<int>(m->items.size()), id == 137 ? 2 : *slots.rbegin()) << id;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      // Slots count from 1, the vector from 0.
      const int item = static_cast<int>(i) + 1;
      const plat::MenuItemResource& it = m->items[i];
      if (slots.count(item)) {
        EXPECT_FALSE(it.separator) << id << "/" << item;
        EXPECT_FALSE(it.text.empty()) << id << "/" << item;
      } else {
        // In menu 129, for instance, slot 3 has no handler, so the item there must be a separator
        // or disabled.
        EXPECT_TRUE(it.separator || !it.enabled) << id << "/" << item << " has no command";
      }
    }
  }
}

TEST(ResourceFile, MenuTextsAreOneVocabularyWithTheScripts) {
  // A script line equal to an item's text runs it: the texts of menus 128 to 136 are unique.
  std::map<std::string, int> seen;
  // The option flag is part of the key, so one letter may serve twice, once with option and once
  // without, but no more.
  std::set<std::pair<char, bool>> keys;
  for (int id = 128; id <= 136; ++id) {
    const plat::MenuResource* m = plat::GetMenuResource(static_cast<int16_t>(id));
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      const plat::MenuItemResource& it = m->items[i];
      // Separators run nothing, so they take no part in the check for equal texts and keys.
      if (it.separator) continue;
      // Menu and item in one number: item 25 of menu 129 gives 12925. Two items cannot share a
      // number as long as a menu has fewer than 100.
      const int choice = id * 100 + static_cast<int>(i) + 1;
      // emplace keeps the first entry and reports false for a text already there, so of two equal
      // texts the earlier choice stays for the lookups below.
      EXPECT_TRUE(seen.emplace(it.text, choice).second) << "'" << it.text << "' twice";
      // A key of zero means that the item has no key, and many items may have none.
      if (it.key) {
        EXPECT_TRUE(keys.emplace(it.key, it.option).second) << "key " << it.key << " twice";
      }
    }
  }
  // The commands that script instructions 4, 8 to 11 and 61 to 64 stand for, and the
  // texts other parts of the program write or look for.
  const std::pair<const char*, int> texts[] = {
      {"New project", 12901},  {"Quit", 12925},        {"Compile", 13201},      {"Produce items", 13202},
      {"Templates", 13204},    {"Cut", 13003},         {"Copy", 13004},         {"Paste", 13005},
      {"Clear", 13006},        {"Open file...", 12904}, {"Save settings", 12913}, {"Play selection", 13206},
      {"Grammar", 13601},      {"Alphabet", 13602},    {"Settings", 13604},     {"Glossary", 13609}};
  // Each text must exist and also sit at the very place named, so rewording an item or moving it
  // fails here.
  for (const auto& [text, choice] : texts) {
    const auto it = seen.find(text);
    // Fatal, as the iterator is read on the next line and must not be the end.
    ASSERT_NE(it, seen.end()) << text;
    EXPECT_EQ(it->second, choice) << text;
  }
  // Menu 137 is outside the loop above, so its text is not held to be unique.
  EXPECT_EQ(plat::GetMenuResource(137)->items[0].text, "Check script");

  // Enter and find, find again and type tokens answer option-command keys.
  const struct {
    int menu, item;
    char key;
  } optionKeys[] = {{131, 2, 'E'}, {131, 3, 'A'}, {130, 11, 'T'}};
  for (const auto& k : optionKeys) {
    // The table counts items from 1, hence the 1 taken off for the index.
    const plat::MenuItemResource& it = plat::GetMenuResource(static_cast<int16_t>(k.menu))->items[k.item - 1];
    EXPECT_EQ(it.key, k.key) << k.menu << "/" << k.item;
    // The letter alone is not enough: without the flag the item would answer the plain command
    // key.
    EXPECT_TRUE(it.option) << k.menu << "/" << k.item;
  }
}

}  // namespace

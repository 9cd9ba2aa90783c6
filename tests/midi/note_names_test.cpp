/*
 * Checks the conversion between MIDI keys and note names, both ways, in the English, French,
 * Indian and key-number conventions. The printing and reading tests set the global convention and
 * C4key for each row of a table before they call PrintNote or GetNote. The look-up test compares
 * FindNoteName with Scanned, a plain search through the name tables, so the tables are the
 * reference for the index.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_name_lookup.h"
#include "midi/note_names.h"
#include "platform/memory.h"
#include "tests/support/qm_test.h"

namespace {

using NoteNames = QmTest;

std::string Printed(int key, int channel = 0) {
  char out[kNoteTextSize];
  EXPECT_EQ(PrintNote(key, channel, -1, out), 1);
  return out;
}

TEST_F(NoteNames, TablesAndPrintedNames) {
  EXPECT_STREQ(*(*p_NoteName[ENGLISH])[60], "C4");
  EXPECT_STREQ(*(*p_AltNoteName[ENGLISH])[60], "B#4");
  // The octave number is that of the key, not of the letter written: keys 60 and 71 both carry 4,
  // as B#4 and Cb4.
  EXPECT_STREQ(*(*p_AltNoteName[ENGLISH])[71], "Cb4");
  EXPECT_STREQ(*(*p_NoteName[FRENCH])[12], "do00");
  EXPECT_STREQ(*(*p_AltNoteName[FRENCH])[7], "sol000");
  EXPECT_STREQ(*(*p_NoteName[INDIAN])[5], "ma00");
  EXPECT_STREQ(*(*p_NoteName[KEYS])[127], "key#127");
  EXPECT_EQ((*p_AltNoteLength[FRENCH])[6], 7);   // "solb000"

  // French octaves are numbered one lower than English ones, with 00 and 000 below 0: key 5 is F00
  // or fa000. A C4key of 48 shifts names by 60 - 48 = 12, so key 48 prints as C4 or key#60.
  struct Case {
    int convention, c4key, key, channel;
    int16_t choice0;
    const char* text;
  } cases[] = {
      {ENGLISH, 60, 60, 0, 0, "C4"},      {FRENCH, 60, 60, 0, 0, "do3"},   {INDIAN, 60, 60, 0, 0, "sa4"},
      {KEYS, 60, 60, 0, 0, "key#60"},     {ENGLISH, 60, 60, 0, 1, "B#4"},  {FRENCH, 60, 60, 0, 1, "si#3"},
      {INDIAN, 60, 60, 0, 1, "ni#4"},     {ENGLISH, 60, 61, 2, 0, "C#4 channel 2"},
      {ENGLISH, 60, 5, 0, 0, "F00"},      {FRENCH, 60, 5, 0, 0, "fa000"},  {FRENCH, 60, 17, 0, 0, "fa00"},
      {ENGLISH, 60, 17, 0, 0, "F0"},      {ENGLISH, 48, 48, 0, 0, "C4"},   {KEYS, 48, 48, 0, 0, "key#60"},
      {ENGLISH, 60, -1, 0, 0, "<void>"},
  };
  for (const Case& c : cases) {
    NoteConvention = c.convention;
    C4key = c.c4key;
    NameChoice[0] = c.choice0;
    EXPECT_EQ(Printed(c.key, c.channel), c.text) << c.text;
  }
}

// B9 reads as 60 + 5 * 12 + 11 = 131, so a key read may lie above 127. With C4key at 48, C4 reads
// as 48 but key#60 still as 60.
TEST_F(NoteNames, ReadingNotes) {
  struct Case {
    int convention, c4key;
    const char* text;
    int nochannel, result, key, channel;
  } cases[] = {
      {ENGLISH, 48, "C4", 1, 1, 48, 0},
      {KEYS, 48, "key#60", 1, 1, 60, 0},
      {FRENCH, 60, "re#3 channel 5", 0, 1, 63, 5},
      {ENGLISH, 60, "do#4", 1, 0, 0, 0},
      {ENGLISH, 60, "C4  ChAnNeL 16", 0, 1, 60, 16},
      {ENGLISH, 60, "C4 chan 3", 0, 0, 60, 0},
      {ENGLISH, 60, "C#4", 1, 1, 61, 0},
      {ENGLISH, 60, "C-1", 1, 0, 0, 0},
      {ENGLISH, 60, "B9", 1, 1, 131, 0},
      {ENGLISH, 60, "  C00", 1, 1, 0, 0},
      {FRENCH, 60, "do000", 1, 1, 0, 0},
      {FRENCH, 60, "do00", 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    NoteConvention = c.convention;
    C4key = c.c4key;
    int key = 0, channel = 0;
    EXPECT_EQ(GetNote(c.text, &key, &channel, c.nochannel), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(key, c.key) << c.text;
      EXPECT_EQ(channel, c.channel) << c.text;
    }
  }
}

// The first name of the current convention, in table order, that s begins with and
// no digit follows: what the compilers found by going through every name.
int Scanned(const char* s, int32_t* p_length) {
  for (CStringTable table : {p_NoteName[NoteConvention], p_AltNoteName[NoteConvention]}) {
    for (int k = 0; k < kNoteCount; ++k) {
      const char* name = *(*table)[k];
      const std::size_t n = std::strlen(name);
      // Without the digit test key#127 would stop at key#12, which comes earlier in the table.
      // After n matching characters s[n] is at worst the closing zero, so it can be read.
      if (std::strncmp(s, name, n) == 0 && !(s[n] >= '0' && s[n] <= '9')) {
        *p_length = static_cast<int32_t>(n);
        return k;
      }
    }
  }
  return -1;
}

// Every name of every convention, and its neighbours, is found as going through the
// names finds it, also after the convention changed and the tables were made again.
TEST_F(NoteNames, LookUpFindsWhatTheTablesSay) {
  std::vector<std::string> texts = {"", "C", "Cb", "key#", "key#1000", "do", "sol#", "x C4", "dha#", "B#9x"};
  for (int round = 0; round < 2; ++round) {
    for (const int convention : {FRENCH, ENGLISH, KEYS, INDIAN, ENGLISH}) {
      NoteConvention = convention;
      std::vector<std::string> all = texts;
      for (CStringTable table : {p_NoteName[convention], p_AltNoteName[convention]})
        for (int k = 0; k < kNoteCount; ++k)
          for (const char* after : {"", " ", "0", "9", "#", "b", "x", "&"}) all.push_back(std::string(*(*table)[k]) + after);
      for (const std::string& t : all) {
        // No name has a length of -7; finding it intact after a failed look-up shows that the
        // length is written only on success.
        int32_t scanned = 0, found = -7;
        const char* name = nullptr;
        const int k = FindNoteName(t.c_str(), &found, &name);
        ASSERT_EQ(k, Scanned(t.c_str(), &scanned)) << convention << " " << t;
        // MayStartNoteName is a first filter: it may accept a character that leads to no name, but
        // must not refuse one that begins a name.
        EXPECT_EQ(MayStartNoteName(t[0]) || k < 0, true) << t;
        if (k < 0) {
          EXPECT_EQ(found, -7) << t;
          continue;
        }
        EXPECT_EQ(found, scanned) << t;
        EXPECT_EQ(t.compare(0, static_cast<std::size_t>(found), name), 0) << t;
      }
    }
    // No tables, then tables made again (a start-up of a new process): the index
    // follows them.
    plat::ReleaseAllBlocks();
    InitNoteNameGlobals();
    int32_t n = 0;
    EXPECT_EQ(FindNoteName("C4", &n), -1);
    EXPECT_FALSE(MayStartNoteName('C'));
    Restart();
  }
  NoteConvention = ENGLISH;
}

}  // namespace

#include <string>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_names.h"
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
  EXPECT_STREQ(*(*p_AltNoteName[ENGLISH])[71], "Cb4");
  EXPECT_STREQ(*(*p_NoteName[FRENCH])[12], "do00");
  EXPECT_STREQ(*(*p_AltNoteName[FRENCH])[7], "sol000");
  EXPECT_STREQ(*(*p_NoteName[INDIAN])[5], "ma00");
  EXPECT_STREQ(*(*p_NoteName[KEYS])[127], "key#127");
  EXPECT_EQ((*p_AltNoteLength[FRENCH])[6], 7);   // "solb000"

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

}  // namespace

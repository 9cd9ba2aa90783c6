/*
 * Drives CompileAlphabet, CreateVok and the character tests through the program's own globals: a
 * test writes the alphabet and grammar windows, compiles, then reads back the terminal table, the
 * image tables, the flags and the Trace and Message windows. These globals are shared, so flags
 * are set by hand before a call to show what it changes, and prompts are announced to the
 * responder before the call that raises them. A terminal's number is its place in the table, with
 * "_" at 0 and "-" at 1, and simple notes are numbered from kSimpleNoteBase by key.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/homomorphisms.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/note_names.h"
#include "platform/events.h"
#include "scripts/execution.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/qm_test.h"

namespace {

using Alphabet = QmTest;

// Test text is written as UTF-8 and converted by MR on its way into a window; Trace and
// MessageText convert back with U8, so expectations can hold curly quotes and "…" directly. Lines
// end in \r, as the windows keep them.
void SetText(int w, const std::string& utf8) { TEH[w]->SetText(MR(utf8)); }
std::string Trace() { return U8(WindowText(wTrace)); }
std::string MessageText() { return U8(WindowText(wMessage)); }

// Position in the result equals terminal number. An empty slot is shown as "<null>", so a hole in
// the table fails the comparison instead of being dereferenced.
std::vector<std::string> Terminals() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < Jvok; ++i) names.push_back((*p_Vok)[i] ? U8(*(*p_Vok)[i]) : "<null>");
  return names;
}

// The first index picks the homomorphism in order of definition, the second the terminal, or the
// MIDI key for NoteImage. Whatever has no rule maps to itself.
int32_t Image(int32_t h, int32_t i) { return (*(*p_Image)[h])[i]; }
int32_t NoteImage(int32_t h, int32_t key) { return (*(*p_NoteImage)[h])[key]; }

// CreateVok takes a handle, so the name is copied with its final zero into a block that is
// released after the call. The result is a terminal number, kSimpleNoteBase + key for a simple
// note, 0 in count mode, or ABORT.
int32_t Create(const char* name, int notes = 1, int countonly = 0, int append = 0, int pattern = 0) {
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(std::strlen(name) + 1)));
  std::memcpy(*h, name, std::strlen(name) + 1);
  const int32_t r = CreateVok(1, notes, h, countonly, append, pattern);
  MyDisposeHandle(&h);
  return r;
}

TEST_F(Alphabet, TerminalsAndHomomorphisms) {
  SetText(wAlphabet,
          "// Quelmor version 2.9.8\r"
          "-mi.demo\r"
          "-kb.keys\r"
          "mirror\r"
          "a --> b --> c\r"
          "d --> a   /* d goes to a */\r"
          "x y a\r"
          "C4 --> D4\r"
          "TIMEPATTERNS:\r"
          "t1 = 1/2\r"
          "\r"
          "t2 = 1/3\r"
          "----------\r"
          "------\r"
          "fold\r"
          "c --> a\r"
          "'-->' ¬\r"
          "z\r");
  // Both are raised here so that their zero sum after the compilation shows it has cleared them.
  ObjectTry = ObjectMode = 1;
  // The keyboard the alphabet names is found beside it and read; token typing stays off.
  std::string keys = "// Quelmor version QM2.9.8\r// Keyboard file saved as '-kb.keys'.\r52\r";
  // The letters run from a to z twice, so the last token, number 51, is 51 % 26 = 25, the letter z
  // checked below.
  for (int i = 0; i < 52; ++i) keys += "<HTML>" + std::string(1, static_cast<char>('a' + i % 26)) + "</HTML>\r";
  std::ofstream(sandbox + "/work/-kb.keys") << keys << "1\r";
  responder.ExpectQuestion("Type tokens instead of normal text", 1);   // No, the default
  // Taken before the first compilation, so the comparison at the end also catches a block lost
  // when the second one replaces the tables.
  const int32_t start = MemoryUsed;
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Trace(), "");
  EXPECT_STREQ(*(*p_Token)[51], "z");
  EXPECT_EQ(MessageText(), "Compiling alphabet…");
  EXPECT_EQ(CompiledAl, 1);
  EXPECT_EQ(NoAlphabet, 0);
  EXPECT_EQ(CompileOn, 0);
  // The pattern section is the pattern compiler's; a name used twice is one terminal.
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "a", "b", "c", "d", "x", "y", "'-->'", "z"}));
  EXPECT_EQ(Jfunc, 8);
  EXPECT_EQ(FileName[wPrototypes], std::string("-mi.demo"));
  EXPECT_EQ(FileName[wKeyboard], std::string("-kb.keys"));
  EXPECT_EQ(ObjectTry + ObjectMode, 0);

  // An assertion, since the lines below index both homomorphisms.
  ASSERT_EQ(Jhomo, 2);
  EXPECT_STREQ((*p_Homo)[0], "mirror");
  EXPECT_STREQ((*p_Homo)[1], "fold");
  // Numbers follow first appearance, after "_" and "-". The chain a --> b --> c gives a the image
  // b and b the image c; c ends the chain and stays c.
  const int a = 2, b = 3, c = 4, d = 5, x = 6;
  EXPECT_EQ(Image(0, a), b);
  EXPECT_EQ(Image(0, b), c);
  EXPECT_EQ(Image(0, c), c);
  EXPECT_EQ(Image(0, d), a);
  EXPECT_EQ(Image(0, x), x);
  // C4 is key 60 and D4 key 62. Only the key named in the rule moves: 61 keeps its own number, and
  // 60 is unchanged in "fold", which has no note rule.
  EXPECT_EQ(NoteImage(0, 60), kSimpleNoteBase + 62);
  EXPECT_EQ(NoteImage(0, 61), kSimpleNoteBase + 61);
  EXPECT_EQ(Image(1, c), a);
  EXPECT_EQ(Image(1, a), a);
  EXPECT_EQ(NoteImage(1, 60), kSimpleNoteBase + 60);

  // Compiling again gives the same tables; releasing them gives the memory back.
  ASSERT_EQ(CompileAlphabet(), OK);
  // Still 10, not 20: compiling starts the table afresh.
  EXPECT_EQ(Jvok, 10);
  // No grammar was compiled here; the flags are set by hand to show that releasing the alphabet
  // also invalidates what was built on it.
  CompiledGr = CompiledGl = 1;
  ASSERT_EQ(ReleaseAlphabetSpace(), OK);
  EXPECT_EQ(NoAlphabet, 1);
  EXPECT_EQ(CompiledAl + CompiledGr + CompiledGl + Jvok + Jhomo + Jfunc, 0);
  EXPECT_EQ(p_Vok, nullptr);
  EXPECT_EQ(p_Image, nullptr);
  EXPECT_EQ(MemoryUsed, start);
}

TEST_F(Alphabet, PlainAlphabetAndEmptyAlphabet) {
  SetText(wAlphabet, "-mi.<sound-object file>\ra b\rc\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "a", "b", "c"}));
  EXPECT_EQ(Jhomo, 0);
  EXPECT_EQ(p_Homo, nullptr);

  // File-name lines alone define no terminal. The compilation still succeeds with the two built-in
  // ones, so CompiledAl and NoAlphabet are both 1.
  SetText(wAlphabet, "-mi.<sound-object file>\r-kb.<keyboard file>\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-"}));
  EXPECT_EQ(NoAlphabet, 1);
  EXPECT_EQ(CompiledAl, 1);
}

TEST_F(Alphabet, NamedAlphabetIsLoadedIntoAnEmptyWindow) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // CompileAlphabet looks for it.
  std::ofstream(sandbox + "/work/-ho.demo", std::ios::binary) << "-mi.<sound-object file>\ra b\rc\r";
  SetText(wGrammar, "-ho.demo\rS --> a\r");
  SetText(wAlphabet, "-mi.<sound-object file>\r");
  NoAlphabet = 0;
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "a", "b", "c"}));
  EXPECT_EQ(FileName[wAlphabet], std::string("-ho.demo"));

  // A named alphabet that can't be opened, and that the user does not locate: nothing is compiled.
  SetText(wGrammar, "-ho.missing\rS --> a\r");
  SetText(wAlphabet, "");
  NoAlphabet = 0;
  // The failed load returns 0, not ABORT, and leaves the alphabet's file name empty, although the
  // first half of the test had set it to "-ho.demo".
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  EXPECT_EQ(CompileAlphabet(), 0);
  EXPECT_EQ(MessageText(), "Can't compile alphabet");
  EXPECT_EQ(CompiledAl, 0);
  EXPECT_EQ(FileName[wAlphabet], std::string(""));
}

TEST_F(Alphabet, ErrorsOfLines) {
  const std::string name30 = "abcdefghijklmnopqrstuvwxyzabcd";
  // A result of 0 means the text was read to its end with errors in it; ABORT means a line stopped
  // the reading. The limits differ: a terminal may have 30 characters, while a homomorphism label
  // of 20 is already refused.
  struct Case {
    std::string text;
    int result;
    std::string trace;   // UTF-8
  } cases[] = {
      {"a " + name30 + "e\r", 0,
       "\rMaximum length: 30 chars.\r§§§ Error code 22: terminal name too long\r??? a " + name30 +
           "e\r§§§ Error code 26: symbol too long\r"},
      {"a 2b c\r", 0, "Can't make sense of “2b”\r??? a 2b c\r§§§ Error code 27: terminal symbol contains unwanted character\r"},
      {"a-b\r", 0,
       "Found '-' in terminal symbol\rCan't make sense of “a-b”\r??? a-b\r"
       "§§§ Error code 27: terminal symbol contains unwanted character\r"},
      // Errors are counted line by line, and the reading goes on.
      {"2a\rb\r3c\r", 0,
       "Can't make sense of “2a”\r??? 2a\r§§§ Error code 27: terminal symbol contains unwanted character\r"
       "Can't make sense of “3c”\r??? 3c\r§§§ Error code 27: terminal symbol contains unwanted character\r"},
      {"a(b)\r", ABORT, "Can't accept character ‘(’ in alphabet\r"},
      {"a nil\r", ABORT,
       "§§§ Error code 54: Reserved words ‘lambda’, ‘nil’, ‘empty’ and ‘null’ can't be redefined as terminals\r"},
      {"mirror\ra --> b\r-----\rfold\rc d\r-----\r", ABORT,
       "Error in alphabet: section should contain the definition of an homomorphism.\r"},
      {"a --> b\r", ABORT, "??? a --> b  This line is expected to contain a homomorphism label only.\r"},
      {"abcdefghijklmnopqrst\ra --> b\r", ABORT,
       "§§§ Error code 26: symbol too long\r??? abcdefghijklmnopqrst\r§§§ Error code 24: incorrect homomorphism\r"},
      {"mirror\ra --> b c\r", ABORT, "'-->' not found!\r??? a --> b c\r§§§ Error code 24: incorrect homomorphism\r"},
  };
  for (const Case& c : cases) {
    SetText(wAlphabet, c.text);
    // The trace is compared whole, so the previous case's messages must go first.
    TEH[wTrace]->SetText("");
    // The alert closes a reading that reached the end; a case that aborts has only its trace and
    // the message.
    if (c.result == 0) responder.ExpectAlert("Alphabet is incorrect…");
    EXPECT_EQ(CompileAlphabet(), c.result) << c.text;
    EXPECT_EQ(Trace(), c.trace) << c.text;
    EXPECT_GE(N_err, 1) << c.text << ": every error of the text is counted, also one that ends the reading";
    EXPECT_EQ(MessageText(), "Can't compile alphabet");
    EXPECT_EQ(Nw, wTrace);
    EXPECT_EQ(CompiledAl, 0);
    EXPECT_EQ(p_Vok, nullptr) << "tables released";
    EXPECT_EQ(Jvok + Jhomo, 0);
    EXPECT_EQ(CompileOn, 0);
  }

  // 30 characters are accepted; while a script runs the verdict goes to the Trace window.
  SetText(wAlphabet, name30 + "\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals().back(), name30);
  SetText(wAlphabet, "2a\r");
  TEH[wTrace]->SetText("");
  // No alert is announced to the responder this time. The flag is lowered right after the call so
  // that the later lines don't run as if inside a script.
  ScriptExecOn = 1;
  EXPECT_EQ(CompileAlphabet(), 0);
  ScriptExecOn = 0;
  EXPECT_NE(Trace().find("Alphabet is incorrect…\r"), std::string::npos);
}

TEST_F(Alphabet, SimpleNotesUnderTwoConventions) {
  SetText(wAlphabet, "");
  ASSERT_EQ(CompileAlphabet(), OK);
  // c4key is the key that English C4 and French do3 stand for. Each further zero goes an octave
  // below octave 0: with C4 at 60, C0 is 12 and C00 is 0; with do3 at 60, do0 is 24, do00 12 and
  // do000 0. B# stays in the octave it is written in, so B#4 is 60, not 72.
  struct Case {
    int convention, c4key;
    const char* name;
    int32_t expected;   // 16384 + key, or -1 for a new terminal
  } cases[] = {
      {ENGLISH, 60, "C4", kSimpleNoteBase + 60},
      {ENGLISH, 60, "C4a", kSimpleNoteBase + 60},   // a letter may follow the note name
      {ENGLISH, 60, "C45", -1},                     // a digit may not
      {ENGLISH, 60, "C#4", kSimpleNoteBase + 61},
      {ENGLISH, 60, "Db4", kSimpleNoteBase + 61},
      {ENGLISH, 60, "B#4", kSimpleNoteBase + 60},
      {ENGLISH, 60, "C00", kSimpleNoteBase + 0},
      {ENGLISH, 60, "do2", -1},
      {ENGLISH, 48, "C4", kSimpleNoteBase + 48},
      {FRENCH, 60, "do3", kSimpleNoteBase + 60},
      {FRENCH, 60, "si#3", kSimpleNoteBase + 60},
      {FRENCH, 60, "do000", kSimpleNoteBase + 0},
      {FRENCH, 60, "C4", -1},
      {INDIAN, 60, "sa4", kSimpleNoteBase + 60},
      {KEYS, 60, "key#60", kSimpleNoteBase + 60},
      {KEYS, 60, "key#600", -1},
  };
  for (const Case& c : cases) {
    NoteConvention = c.convention;
    C4key = c.c4key;
    // Read anew for each case, since a name that is not a note takes the next free number and
    // lengthens the table for the cases after it.
    const int32_t before = Jvok;
    const int32_t r = Create(c.name);
    if (c.expected < 0) {
      EXPECT_EQ(r, before) << c.name;
      EXPECT_EQ(Jvok, before + 1) << c.name;
    } else {
      EXPECT_EQ(r, c.expected) << c.convention << " " << c.name;
      EXPECT_EQ(Jvok, before) << c.name;
    }
  }

  // A note name whose key falls outside 0..127 under the current tuning.
  NoteConvention = ENGLISH;
  // C9 lies five octaves above C4: 70 + 60 = 130, beyond 127. With C4 at 60 it would be 120 and
  // accepted.
  C4key = 70;
  responder.ExpectAlert("Simple note ‘C9’ is out of range. (May be check “Tuning”)");
  EXPECT_EQ(Create("C9"), ABORT);
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::Tuning));

  // The same alphabet reads differently under another convention.
  C4key = 60;
  // Of the two note names, the one foreign to the current convention becomes a terminal; "re" has
  // no octave number and is a terminal under both.
  SetText(wAlphabet, "C4 do3 re\r");
  NoteConvention = ENGLISH;
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "do3", "re"}));
  NoteConvention = FRENCH;
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "C4", "re"}));
}

TEST_F(Alphabet, CreateVokMakesRoomAndCountsOnce) {
  // Before any alphabet, a new terminal comes after "_" and "-".
  EXPECT_EQ(Create("q"), 2);
  EXPECT_EQ(Terminals(), (std::vector<std::string>{"_", "-", "q"}));

  // The alphabet gives four terminals with the built-in two. The grammar adds two, 'x' and y; the
  // variable S and the quoted z inside the remark are not counted. Hence 4 + 2 = 6 slots, of which
  // Jvok counts only the four in use.
  SetText(wAlphabet, "h\ra --> b\r");
  SetText(wGrammar, "S --> 'x' <<y>> [a remark with 'z']\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(VoksInGrammar, 2);
  EXPECT_EQ(Jvok, 4);
  EXPECT_EQ(HandleCount(p_Vok), 6) << "room for the grammar's terminals";

  // Into the room kept for the grammar, then beyond it.
  CompiledPt = 1;
  EXPECT_EQ(Create("'x'"), 4);
  EXPECT_EQ(Create("y"), 5);
  EXPECT_EQ(CompiledPt, 1);
  // Slots 4 and 5 are now taken, so this one enlarges the tables to 7. The image table grows with
  // them: the new terminal maps to itself and the rule a --> b is kept.
  EXPECT_EQ(Create("w"), 6);
  EXPECT_EQ(Jvok, 7);
  EXPECT_EQ(HandleCount(p_Vok), 7);
  EXPECT_EQ(HandleCount((*p_Image)[0]), 7);
  EXPECT_EQ(Image(0, 6), 6);
  EXPECT_EQ(Image(0, 2), 3);
  EXPECT_EQ(CompiledPt, 0) << "the pattern slots follow the terminals'";
  EXPECT_EQ(Create("w"), 6);
  EXPECT_EQ(Jvok, 7);

  // Count mode counts and creates nothing.
  EXPECT_EQ(Create("v", 1, 1), 0);
  EXPECT_EQ(Jvok, 8);
  // Counting raised Jvok without filling a slot. It is put back by hand, or the next terminal
  // would be numbered 8 and leave a hole at 7.
  Jvok = 7;

  // A terminal of the grammar after the alphabet was compiled is appended to its window.
  Dirty[wAlphabet] = 0;
  CompiledPt = 1;
  ObjectTry = ObjectMode = 1;
  // With append set, the name is also written on a new line of the alphabet window. Window and
  // table stay in step, so the alphabet remains compiled and the window is not marked dirty;
  // CompiledPt also survives, unlike the growth above without append.
  EXPECT_EQ(Create("late", 1, 0, 1), 7);
  EXPECT_EQ(Jvok, 8);
  EXPECT_EQ(HandleCount(p_Vok), 8);
  EXPECT_EQ(U8(WindowText(wAlphabet)), "h\ra --> b\r\rlate");
  EXPECT_EQ(Dirty[wAlphabet], 0);
  EXPECT_EQ(CompiledPt, 1);
  EXPECT_EQ(CompiledAl, 1);
  EXPECT_EQ(ObjectTry + ObjectMode, 0);
  EXPECT_EQ(MessageText(), "New terminal symbols have been created.");
  // A name already known returns its number and is not written to the window a second time.
  EXPECT_EQ(Create("late", 1, 0, 1), 7);
  EXPECT_EQ(U8(WindowText(wAlphabet)), "h\ra --> b\r\rlate");

  // Reserved words are refused.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Create("lambda"), ABORT);
  EXPECT_NE(Trace().find("Error code 54"), std::string::npos);
}

TEST_F(Alphabet, CharacterClasses) {
  // What OkVokChar accepts, OkVokChar2 must accept too. The reverse does not hold: digits, for
  // one, pass only the second test.
  for (int c = 0; c < 256; ++c) {
    if (OkVokChar(static_cast<char>(c))) {
      EXPECT_TRUE(OkVokChar2(static_cast<char>(c))) << c;
    }
  }
  struct Case {
    // Results are compared with exactly 1 or 0, so a test returning some other nonzero value would
    // fail here.
    int (*test)(char);
    int expected;
    // Kept as int so that bytes above 0x7F can be listed and a failure prints a number; the cast
    // to char is made at the call.
    std::vector<int> bytes;
  } cases[] = {
      {OkVokChar, 1, {'a', 'Z', '#', '\'', 0x80, 0x9F, 0xA7, 0xB4, 0xBF, 0xC4, 0xCF, 0xD8}},
      {OkVokChar, 0, {'0', '9', '-', '"', '$', '%', '@', '`', '_', ' ', '(', 0xA0, 0xB0, 0xC0, 0xCA, 0xD2, 0xD9}},
      {OkVokChar2, 1, {'0', '-', '"', '$', '%', '@', '`', 0xA0, 0xA4, 0xA8, 0xAD, 0xB3, 0xBB, 0xC8, 0xD7}},
      {OkVokChar2, 0, {'_', ' ', '(', '/', 0xA5, 0xA6, 0xBA, 0xC2, 0xC9, 0xCA, 0xD9}},
      {OkChar, 1, {'a', 'Z', '7', '"', '#', '$', '%', '\'', '-', '@', '\\', '_', 0x80, 0xC9, 0xFF}},
      {OkChar, 0, {' ', '\t', 0x10, 0x7F, 0xCA, '!', '(', '/', ':', '[', ']', '{', '~', '^', '&', '`'}},
  };
  for (const Case& c : cases)
    for (int b : c.bytes) EXPECT_EQ(c.test(static_cast<char>(b)), c.expected) << b;
}

TEST_F(Alphabet, PollAndStopRequests) {
  SetText(wAlphabet, "a b\rc d\r");
  // A click pauses the compilation, which then goes on.
  ClickInFrontWindow();
  ASSERT_EQ(CompileAlphabet(), OK);
  EXPECT_EQ(Interrupted, 1);
  EXPECT_EQ(PauseOn, 1);
  EXPECT_EQ(Jvok, 6);

  // A stop request pending from outside ends the fill pass with it.
  EventState = ABORT;
  // The stop request comes back as the result itself, ABORT or QUIT, and the tables of the
  // successful compilation before it are gone as well.
  EXPECT_EQ(CompileAlphabet(), ABORT);
  EXPECT_EQ(CompiledAl, 0);
  EXPECT_EQ(p_Vok, nullptr);
  EXPECT_EQ(CompileOn, 0);
  EventState = QUIT;
  EXPECT_EQ(CompileAlphabet(), QUIT);
  // The request is withdrawn by hand so that it is not left pending after the test.
  EventState = NO;
}

}  // namespace

// Menu and cursor maintenance: the menus show what the state allows, the cursor what
// the mouse is over.

#include <functional>
#include <string>
#include <vector>

#include "app/menu_maintenance.h"
#include "app/window_activation.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "midi/note_names.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/golden.h"
#include "tests/support/qm_test.h"

namespace {

class MenuMaintenance : public QmTest {
 protected:
  static plat::MenuItem* Item(int16_t menu, int item) { return plat::MenuItemAt(plat::GetMenuHandle(menu), item); }
  static bool Enabled(const char* text) {
    const int32_t c = plat::FindMenuItem(MR(text));
    return plat::IsMenuItemEnabled(plat::GetMenuHandle(static_cast<int16_t>(c >> 16)), c & 0xFFFF);
  }
  static std::string Why(const char* text) { return U8(app::WhyNotAvailable(plat::FindMenuItem(MR(text)))); }
  static void Front(int w) { QMActivateWindow(-10, w); }
  static void Project() {
    TEH[wAlphabet]->SetText("a b\r");
    TEH[wGrammar]->SetText("S --> a b\r");
    ASSERT_EQ(CompileCheck(), OK);
  }
  // A cell of the table: the item's state, and its text where it differs from the menu's own.
  static std::string Cell(int16_t menu, int item) {
    const plat::MenuItem* it = Item(menu, item);
    std::string cell = it->enabled ? "on" : "-";
    if (it->mark == plat::kCheckMark) cell += " ✓";
    const plat::MenuResource* resource = plat::GetMenuResource(menu);
    if (it->text != resource->items[static_cast<std::size_t>(item - 1)].text) cell += " \"" + U8(it->text) + "\"";
    return cell;
  }
};

// The menus for a few states of the project, as a table: each item enabled ("on") or
// not ("-"), checked (✓), and its text where the state changes it.
TEST_F(MenuMaintenance, TheMenusForAFewStatesOfTheProject) {
  struct State {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<State> states = {
      {"empty Data in front", [] { Front(wData); }},
      {"compiled, item selected", [] {
         Project();
         TEH[wData]->SetText("a b\r");
         Front(wData);
         SetSelect(0, 3, TEH[wData]);
         Dirty[wData] = 1;
         std::snprintf(FileName[wData], sizeof FileName[wData], "%s", "x.qmda");
         Finding = 1;
         LastAction = 3;
       }},
      {"production paused", [] {
         Project();
         TEH[wData]->SetText("a b\r");
         Front(wData);
         SetSelect(0, 3, TEH[wData]);
         ComputeOn = 1;
         PauseOn = 1;
         UndoFlag = 1;
       }},
      {"Find dialog in front", [] {
         Front(wData);
         Front(wFindReplace);
       }},
      {"Graphic in front, switches", [] {
         Front(wGraphic);
         UseBullet = 0;
         KeyboardType = 1;
         Token = 1;
         NoteConvention = FRENCH;
         WriteMIDIfile = 1;
         ShowPianoRoll = 1;
         SplitVariables = 1;
       }},
      {"prototype editor in front", [] { QMActivateWindow(-6, wPrototypes); }},
  };
  // The cells, per state.
  std::vector<std::vector<std::string>> columns;
  for (const State& s : states) {
    Restart();
    s.make();
    ASSERT_EQ(app::MaintainMenus(), OK) << s.name;
    std::vector<std::string> column;
    for (int16_t menu = 129; menu <= 136; ++menu)
      for (int item = 1; item <= plat::CountMenuItems(plat::GetMenuHandle(menu)); ++item)
        if (!Item(menu, item)->separator) column.push_back(Cell(menu, item));
    columns.push_back(column);
  }
  std::string table = "| menu | item |";
  std::string rule = "|---|---|";
  for (const State& s : states) {
    table += std::string(" ") + s.name + " |";
    rule += "---|";
  }
  table += "\n" + rule + "\n";
  std::size_t row = 0;
  for (int16_t menu = 129; menu <= 136; ++menu) {
    const plat::MenuResource* resource = plat::GetMenuResource(menu);
    for (const plat::MenuItemResource& it : resource->items) {
      if (it.separator) continue;
      table += "| " + U8(resource->title) + " | " + U8(it.text) + " |";
      for (const auto& column : columns) table += " " + column[row] + " |";
      table += "\n";
      ++row;
    }
  }
  ExpectGolden(table, "menus/menu-states.md");
}

TEST_F(MenuMaintenance, TheReasonsOfADisabledItem) {
  Front(wData);
  app::MaintainMenus();
  EXPECT_EQ(Why("Cut"), "nothing is selected in the ‘Data’ window");
  EXPECT_EQ(Why("Templates"), "there is no grammar");
  EXPECT_EQ(Why("Undo"), "there is nothing to undo");
  EXPECT_EQ(Why("Resume"), "no task is running");
  EXPECT_EQ(Why("Produce items"), "");   // enabled
  TEH[wGrammar]->SetText("S --> a\r");
  app::MaintainMenus();
  EXPECT_EQ(Why("Templates"), "the grammar is not compiled yet (Compile)");
  TEH[wAlphabet]->SetText("a\r");
  ASSERT_EQ(CompileCheck(), OK);
  app::MaintainMenus();
  EXPECT_EQ(Why("Templates"), "the grammar can't be analysed: No rule is valid for parsing.  Use ‘<->’ instead of ‘-->’");
  TEH[wGrammar]->SetText("S <-> a\r");
  CompiledGr = 0;
  ASSERT_EQ(CompileCheck(), OK);
  app::MaintainMenus();
  EXPECT_EQ(Why("Templates"), "");
  // A task running.
  CompileOn = 1;
  app::MaintainMenus();
  EXPECT_EQ(Why("Produce items"), "a task is running");
  EXPECT_EQ(Why("Compile"), "a compilation is running");
  CompileOn = 0;
  // The front window.
  Front(wGraphic);
  app::MaintainMenus();
  EXPECT_EQ(Why("Paste"), "the front window, ‘Graphic’, holds no document text");
  Front(wRandomSequence);
  app::MaintainMenus();
  EXPECT_EQ(Why("Save as..."), "the front window, ‘Weight’, is a dialog");
  Front(wComputationSettings);
  app::MaintainMenus();
  EXPECT_EQ(Why("Select all"), "the front window, ‘Computation settings’, has no text");
  EXPECT_EQ(Why("Save as..."), "the front window, ‘Computation settings’, holds no document text");
}

// The cases the menus must get right whatever the rest of the state.
TEST_F(MenuMaintenance, TheRulesThatDecideAlone) {
  // A derivation step to undo enables Undo without any edit.
  Front(wData);
  LastAction = 0;
  UndoFlag = 1;
  app::MaintainMenus();
  EXPECT_TRUE(Enabled("Undo"));
  UndoFlag = 0;
  // A dialog above the documents (not the Script dialog) has nothing to open, clear or
  // save, even with nothing running.
  for (const int w : {wRandomSequence, wFindReplace, wMetronom}) {
    Front(w);
    app::MaintainMenus();
    for (const char* item : {"Open file...", "Clear window", "Save", "Save as..."})
      EXPECT_FALSE(Enabled(item)) << WindowName[w] << " " << item;
  }
  // While a script runs without its Resume/Stop dialog: no project or produce command,
  // and the wheel whatever the mouse is over.
  Front(wData);
  ScriptExecOn = 1;
  app::MaintainMenus();
  for (const char* item : {"New project", "Load project...", "Produce items", "Analyze selection"})
    EXPECT_FALSE(Enabled(item)) << item;
  EXPECT_TRUE(Enabled("Stop"));
  Jwheel = 2;
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), "wheel 2");
  ScriptExecOn = 0;
  app::MaintainMenus();
  EXPECT_TRUE(Enabled("Produce items"));
  // The play item follows the front window (the editor shown without its compile check).
  QMActivateWindow(-6, wPrototypes);
  iProto = 0;
  app::MaintainMenus();
  EXPECT_EQ(U8(Item(132, 6)->text), "Play sound-object");
  EXPECT_FALSE(Item(132, 6)->enabled);
  Front(wData);
  app::MaintainMenus();
  EXPECT_EQ(U8(Item(132, 6)->text), "Play selection");
}

TEST_F(MenuMaintenance, TheCursorByItsPrecedence) {
  Front(wData);
  const plat::Rect bounds = Window[wData]->bounds;
  const plat::Point inText{static_cast<int16_t>(bounds.top + 30), static_cast<int16_t>(bounds.left + 30)};
  plat::SetMousePosition(inText);
  app::MaintainCursor();
  const std::string ibeam = "cursor " + std::to_string(plat::iBeamCursor);
  EXPECT_EQ(plat::CursorName(), ibeam);
  // The keyboard while notes or a control's argument come from MIDI, over help mode's
  // absence; help mode over everything.
  Jcontrol = 3;
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), "cursor 129");
  Help = 1;
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), "cursor 128");
  Help = 0;
  Jcontrol = -1;
  // Outside the text, or in a locked one: the arrow.
  plat::SetMousePosition(plat::Point{static_cast<int16_t>(bounds.bottom + 50), static_cast<int16_t>(bounds.left)});
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), "arrow");
  Front(wMessage);
  const plat::Rect message = Window[wMessage]->bounds;
  plat::SetMousePosition(plat::Point{static_cast<int16_t>(message.top + 5), static_cast<int16_t>(message.left + 5)});
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), "arrow");
  // A field of the dialog in front.
  Front(wFindReplace);
  plat::Rect field;
  ASSERT_TRUE(plat::GetDialogItem(gpDialogs[wFindReplace], 2, nullptr, nullptr, &field));
  const plat::Rect find = Window[wFindReplace]->bounds;
  plat::SetMousePosition(plat::Point{static_cast<int16_t>(find.top + field.top + 2),
                                     static_cast<int16_t>(find.left + field.left + 2)});
  app::MaintainCursor();
  EXPECT_EQ(plat::CursorName(), ibeam);
  EXPECT_EQ(app::PointIsInEditTextItem(gpDialogs[wFindReplace], plat::Point{static_cast<int16_t>(field.top + 2),
                                                                              static_cast<int16_t>(field.left + 2)}),
            1);
  EXPECT_EQ(app::PointIsInEditTextItem(gpDialogs[wFindReplace], plat::Point{0, 0}), 0);
}

TEST_F(MenuMaintenance, TheOptionKeyShowsTheOptionVariants) {
  plat::MenuHandle windows = plat::GetMenuHandle(136), file = plat::GetMenuHandle(129);
  // Untitled: the normal texts, without a leading blank.
  app::SetOptionMenu(0);
  EXPECT_EQ(plat::GetMenuItemText(windows, 1), "Grammar");
  EXPECT_EQ(plat::GetMenuItemText(windows, 4), "Settings");
  // The option variants need a compiled grammar in a window that holds it.
  app::SetOptionMenu(1);
  EXPECT_EQ(plat::GetMenuItemText(file, 4), "Open (any) file...");
  EXPECT_EQ(plat::GetMenuItemText(windows, 1), "Grammar");
  EXPECT_EQ(plat::GetMenuItemText(windows, 4), "Computation & IO Settings");
  EXPECT_TRUE(plat::MenuItemAt(windows, 1)->option);
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText("S --> a b\r");
  ASSERT_EQ(CompileCheck(), OK);
  app::SetOptionMenu(1);
  EXPECT_EQ(plat::GetMenuItemText(windows, 1), "Tokenized grammar");
  EXPECT_EQ(plat::GetMenuItemText(windows, 2), "Tokenized alphabet");
  // Named: a blank and the file's name.
  std::snprintf(FileName[wGrammar], sizeof FileName[wGrammar], "%s", "-gr.song");
  app::SetOptionMenu(0);
  EXPECT_EQ(plat::GetMenuItemText(windows, 1), " -gr.song");
  EXPECT_EQ(plat::GetMenuItemText(file, 4), "Open file...");
  EXPECT_FALSE(plat::MenuItemAt(windows, 1)->option);
  // The command line names the variants.
  bool option = false;
  EXPECT_EQ(app::VariantChoiceOf("Tokenized grammar", &option), 136 << 16 | 1);
  EXPECT_TRUE(option);
  EXPECT_EQ(app::VariantChoiceOf("Play sound-object", &option), 132 << 16 | 6);
  EXPECT_FALSE(option);
  EXPECT_EQ(app::VariantChoiceOf("Grammar", &option), 0);
}

}  // namespace

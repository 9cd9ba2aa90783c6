// The browser display's state as the page reads it: texts quoted as JSON strings
// whatever they hold, a window's text sent only when the page does not have it yet,
// and the rows of a list box with their selection.

#include <string>

#include "core/window_table.h"
#include "core/windows.h"
#include "frontends/ui_state.h"
#include "midi/endpoint_lists.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_engine.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

class UiStateTest : public QmTest {};

TEST_F(UiStateTest, TextsAreQuotedWhateverTheyHold) {
  struct Case {
    std::string text, json;
  };
  for (const Case& c : {Case{"plain", "\"plain\""}, Case{"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
                        Case{"tab\there\nline", "\"tab\\there\\nline\""}, Case{std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
                        Case{"</script>", "\"</script>\""}, Case{"é ♯", "\"é ♯\""}})
    EXPECT_EQ(JsonText(c.text), c.json) << c.text;
}

TEST_F(UiStateTest, AWindowsTextIsSentOnceUntilItChanges) {
  TEH[wGrammar]->SetText("S --> a\r\"quoted\"\r");
  ShowWindowInFront(wGrammar);
  UiState ui;
  const std::string whole = ui.StateMessage();
  EXPECT_NE(whole.find("\"text\":\"S --> a\\n\\\"quoted\\\"\\n\""), std::string::npos) << whole;
  EXPECT_EQ(ui.StateMessage().find("S --> a"), std::string::npos);
  TEH[wGrammar]->SetText("S --> b\r");
  EXPECT_NE(ui.StateMessage().find("\"text\":\"S --> b\\n\""), std::string::npos);
  ui.Forget();   // a new page
  EXPECT_NE(ui.StateMessage().find("\"text\":\"S --> b\\n\""), std::string::npos);
}

TEST_F(UiStateTest, AListBoxSendsItsRowsAndTheirSelection) {
  plat::DialogPtr d = CMSettings;
  ASSERT_NE(d, nullptr);
  plat::ShowWindow(d);
  plat::ControlHandle list = plat::DialogItemAt(d, 5)->control;
  ASSERT_NE(list, nullptr);
  plat::SetListRows(list, {"synth \"A\"", "synth B", "synth C"});
  plat::SetListRowSelected(list, 2, true);
  UiState ui;
  const std::string state = ui.StateMessage();
  EXPECT_NE(state.find("\"rows\":[\"synth \\\"A\\\"\",\"synth B\",\"synth C\"],\"selected\":[2]"), std::string::npos)
      << state;
}

}  // namespace

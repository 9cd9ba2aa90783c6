// The listings of the Search and Windows menus, each compared whole.

#include <string>

#include "app/commands.h"
#include "app/display_commands.h"
#include "app/listing_commands.h"
#include "core/document_loaders.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "platform/windows.h"
#include "tests/support/golden.h"
#include "tests/support/qm_test.h"

namespace {

class Listings : public QmTest {
 protected:
  static std::string Notice() { return WindowLines(wNotice); }
  static int Choose(const char* item) { return DoCommand(wData, MenuChoiceOf(MR(item).c_str())); }
};

TEST_F(Listings, TheVariablesOfTheGrammar) {
  TEH[wAlphabet]->SetText("a b\r");
  // X is defined by the glossary, Y by nothing, Z is rewritten but never used.
  TEH[wGrammar]->SetText(MR("S --> A X Y\rA --> a\rZ --> b\r"));
  TEH[wGlossary]->SetText(MR("Define X a\r"));
  LoadedGl = 1;
  ASSERT_EQ(Choose("Check variables"), OK);
  EXPECT_EQ(Notice(),
            "VARIABLES USED IN GRAMMAR:\nA X Y Z \n\nUNDEFINED VARIABLES:\nY \n\nUNREACHABLE VARIABLES:\nZ ");
  int32_t start = -1, end = -1;
  TextGetSelection(&start, &end, TEH[wNotice]);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  // Every variable both used and defined: the list alone.
  TEH[wGrammar]->SetText(MR("S --> A\rA --> a\r"));
  CompiledGr = 0;
  ASSERT_EQ(Choose("Check variables"), OK);
  EXPECT_EQ(Notice(), "VARIABLES USED IN GRAMMAR:\nA \n");
  // A grammar with errors is not listed: its errors are.
  TEH[wGrammar]->SetText(MR("S --> A\rA a\r"));
  CompiledGr = 0;
  TEH[wNotice]->SetText("as it was");
  ASSERT_EQ(Choose("Check variables"), OK);
  EXPECT_EQ(Notice(), "as it was");
}

TEST_F(Listings, TheTerminalsOfTheAlphabet) {
  TEH[wAlphabet]->SetText("do re mi\r");
  ASSERT_EQ(Choose("List terminals"), OK);
  EXPECT_EQ(Notice(), "\nTERMINAL SYMBOLS (ALPHABET):\ndo re mi ");
  // Compiled, the alphabet is listed as it was compiled; once the grammar names a
  // terminal it lacks (an out-time object), it is compiled again.
  TEH[wAlphabet]->SetText("do re mi sol\r");
  ASSERT_EQ(Choose("List terminals"), OK);
  EXPECT_EQ(Notice(), "\nTERMINAL SYMBOLS (ALPHABET):\ndo re mi ");
  TEH[wGrammar]->SetText(MR("S --> do <<zz>>\r"));
  CompiledGr = 0;
  ASSERT_EQ(Choose("List terminals"), OK);
  EXPECT_EQ(Notice(), "\nTERMINAL SYMBOLS (ALPHABET):\ndo re mi sol ");
  TEH[wAlphabet]->SetText("");
  TEH[wGrammar]->SetText("");
  CompiledAl = 0;
  responder.ExpectAlert("No terminal symbols found (other than simple notes)");
  ASSERT_EQ(Choose("List terminals"), OK);
}

TEST_F(Listings, TheReservedWordsWithTheBulletOrWithout) {
  ASSERT_EQ(Choose("List reserved words"), OK);
  const std::string bullet = Notice();
  ExpectGolden(bullet + "\n", "listings/reserved-words.txt");
  ASSERT_EQ(Choose("Print periods as bullets"), OK);
  ASSERT_EQ(Choose("List reserved words"), OK);
  std::string dot = bullet;
  const std::string sign = "= • (";
  dot.replace(dot.find(sign), sign.size(), "= . (");
  EXPECT_EQ(Notice(), dot);
}

TEST_F(Listings, TheMessagesOldestFirst) {
  ShowMessage(1, wMessage, "first");
  ShowMessage(1, wMessage, "second");
  ASSERT_EQ(Choose("Show messages"), OK);
  // Before the history wraps: entry 0 (empty) and the entries written since.
  EXPECT_EQ(Notice(), "LAST MESSAGES:\n\nfirst\nsecond\n\n");
  EXPECT_EQ(plat::FrontWindow(), Window[wMessage]);
  // Once it has wrapped, the oldest entries come first and only the last 70 remain.
  for (int i = 3; i <= 72; ++i) ShowMessage(1, wMessage, ("message " + std::to_string(i)).c_str());
  ASSERT_EQ(Choose("Show messages"), OK);
  std::string expected = "LAST MESSAGES:\n";
  for (int i = 3; i <= 72; ++i) expected += "message " + std::to_string(i) + "\n";
  EXPECT_EQ(Notice(), expected + "\n");
}

}  // namespace

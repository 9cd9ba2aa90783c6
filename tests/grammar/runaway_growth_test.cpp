// A grammar whose item grows without end stops with a message once memory runs out.

#include <string>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/production.h"
#include "tests/support/qm_test.h"

namespace {

class RunawayGrowth : public BoundedHeapTest {};

TEST_F(RunawayGrowth, EndsWithTheOutOfMemoryAlert) {
  TEH[wAlphabet]->SetText("a\r");
  // Each rewriting trades one S for 3000, a net gain of 2999 symbols, and no rule turns S into a
  // terminal, so the derivation has no end of its own to reach.
  std::string rule = "RND\rS -->";
  for (int i = 0; i < 3000; ++i) rule += " S";
  rule += "\r";
  TEH[wGrammar]->SetText(rule);
  responder.ExpectQuestion("Use additional memory (otherwise task will be abandoned) ?", 1);
  responder.ExpectAlert("You should size up the memory allocation for QM2, or increase the quantization");
  responder.ExpectAlert("QM2 didn't get enough additional memory. (Insufficient RAM?) Save your work and quit");
  // Exhaustion has to come back as an ordinary ABORT result, which the caller can act on.
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  EXPECT_EQ(r, ABORT);
}

}  // namespace

/*
 * Compiles the small alphabet, then its time pattern, and empties the trace window last, so that
 * tests find only their own messages there.
 */
#include "core/metronome_settings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/alphabet.h"
#include "grammar/time_patterns.h"
#include "platform/text_engine.h"
#include "tests/grammar/token_dump.h"

void MirrorAlphabetTest::SetUp() {
  QmTest::SetUp();
  TEH[wAlphabet]->SetText(MR("mirror\ra --> b\rb --> a\rC4 --> D4\rab c\rTIMEPATTERNS:\rt1 = 1/2\r--\r"));
  ASSERT_EQ(CompileAlphabet(), OK);
  Nature_of_time = 0;
  ASSERT_EQ(CompilePatterns(), OK);
  TEH[wTrace]->SetText("");
}

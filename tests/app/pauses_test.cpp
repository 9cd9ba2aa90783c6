// The questions of the step-by-step time-setting: the pause alert's choices, and the
// key typed, upper-cased, or 'Q' when the user quits or edits what the time-setting
// relies on while it waits.

#include <functional>
#include <string>

#include "app/pauses.h"
#include "core/window_table.h"
#include "grammar/compiled_grammar.h"
#include "tests/support/qm_test.h"

namespace {

// The test's responder, and something the user does while the prompt is up.
class EditingResponder : public plat::Responder {
 public:
  EditingResponder(plat::TestResponder* inner, std::function<void()> edit) : inner_(inner), edit_(std::move(edit)) {}
  plat::Reply Respond(const plat::Prompt& p) override {
    if (p.kind == plat::PromptKind::KeyWait && edit_) edit_();
    return inner_->Respond(p);
  }

 private:
  plat::TestResponder* inner_;
  std::function<void()> edit_;
};

class Pauses : public QmTest {
 protected:
  void ExpectKey(const std::string& key, bool cancelled = false) {
    plat::Reply r;
    r.text = key;
    r.cancelled = cancelled;
    responder.Expect(plat::PromptKind::KeyWait, "Type answer!", r);
  }
};

TEST_F(Pauses, ThePauseAlertAnswersWithALetter) {
  const struct {
    int item;
    int letter;
  } cases[] = {{1, ' '}, {2, 'S'}, {3, 'U'}, {4, 'Q'}};
  for (const auto& c : cases) {
    plat::Reply r;
    r.item = c.item;
    responder.Expect(plat::PromptKind::Alert, "Time-setting paused.", r);
    EXPECT_EQ(app::Pause(), c.letter) << c.item;
  }
}

TEST_F(Pauses, TheKeyTypedOrQuit) {
  ExpectKey("s");
  EXPECT_EQ(app::GetCap(), 'S');
  EXPECT_EQ(Nw, wTrace);
  ExpectKey("", true);
  EXPECT_EQ(app::GetCap(), 'Q');
  // The grammar recompiled meanwhile, or the alphabet edited: the time-setting ends.
  CompiledGr = 1;
  EditingResponder uncompiling(&responder, [] { CompiledGr = 0; });
  plat::SetResponder(&uncompiling);
  ExpectKey("g");
  responder.ExpectAlert("Grammar changed. Must recompile…");
  EXPECT_EQ(app::GetCap(), 'Q');
  Dirty[wAlphabet] = 1;
  EditingResponder editing(&responder, [] { Dirty[wAlphabet] = 1; });
  plat::SetResponder(&editing);
  ExpectKey("g");
  responder.ExpectAlert("Alphabet changed. Must recompile…");
  EXPECT_EQ(app::GetCap(), 'Q');
  // Untouched, the alphabet keeps its changed flag.
  EditingResponder idle(&responder, nullptr);
  plat::SetResponder(&idle);
  ExpectKey("y");
  EXPECT_EQ(app::GetCap(), 'Y');
  EXPECT_EQ(Dirty[wAlphabet], 1);
  plat::SetResponder(&responder);
}

}  // namespace

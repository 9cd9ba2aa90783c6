#include <gtest/gtest.h>

#include <sstream>

#include "platform/macroman.h"
#include "platform/responder.h"

namespace {

plat::Prompt Question(const std::string& text) {
  plat::Prompt p;
  p.kind = plat::PromptKind::Question;
  p.text = macroman::FromUtf8(text);
  p.buttons = {"Yes", "No", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 3;
  return p;
}

TEST(Responder, TestModeAnswersInOrderAndReportsSurprises) {
  plat::TestResponder t;
  t.ExpectQuestion("Save changes", 2);
  t.ExpectAlert("Done");
  EXPECT_EQ(t.Respond(Question("Save changes for “x”")).item, 2);
  EXPECT_TRUE(t.Problems().size() == 1);   // the alert never came
  plat::Prompt alert;
  alert.text = "Something else";
  t.Respond(alert);                         // wrong text
  t.Respond(alert);                         // nothing queued
  const auto problems = t.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("expected alert \"Done\""), std::string::npos);
  EXPECT_NE(problems[1].find("unexpected alert"), std::string::npos);
}

TEST(Responder, BatchModeTakesQueuedAnswersThenDefaultsAndLogs) {
  std::ostringstream log;
  plat::BatchResponder b(&log);
  b.QueueAnswer("no");
  const plat::Reply answered = b.Respond(Question("Save settings"));
  EXPECT_EQ(answered.item, 2);
  EXPECT_FALSE(answered.unanswered);
  const plat::Reply r = b.Respond(Question("Quit"));
  EXPECT_EQ(r.item, 1);
  EXPECT_FALSE(r.cancelled);
  EXPECT_TRUE(r.unanswered);   // a loop that only an answer ends can tell that nobody chose
  EXPECT_EQ(log.str(),
            "quelmor: question \"Save settings\" -> No (answered)\n"
            "quelmor: question \"Quit\" -> Yes (default)\n");
}

TEST(Responder, BatchModeWritesNothingUnasked) {
  std::ostringstream log;
  plat::BatchResponder b(&log);
  plat::Prompt save = Question("Save changes for “g”");
  save.safeItem = 2;   // Yes, the default, would write
  EXPECT_EQ(b.Respond(save).item, 2);
  b.QueueAnswer("yes");
  EXPECT_EQ(b.Respond(save).item, 1);
  plat::Prompt keep = Question("Keep");
  keep.safeItem = 1;   // the default writes nothing already
  EXPECT_EQ(b.Respond(keep).item, 1);
  EXPECT_EQ(log.str(),
            "quelmor: question \"Save changes for “g”\" -> No (a batch run writes nothing unasked)\n"
            "quelmor: question \"Save changes for “g”\" -> Yes (answered)\n"
            "quelmor: question \"Keep\" -> Yes (default)\n");
  EXPECT_EQ(b.Mistake(), "");
}

TEST(Responder, BatchAnswersMeetTheNextPromptThatAsks) {
  std::ostringstream log;
  plat::BatchResponder b(&log);
  plat::Prompt alert;
  alert.text = "Note\rthis";
  alert.buttons = {"OK"};
  b.QueueAnswer("no");
  b.QueueAnswer("maybe");
  b.QueueAnswer("yes");
  // An alert has nothing to choose: the answer waits for the question.
  EXPECT_EQ(b.Respond(alert).item, 1);
  EXPECT_EQ(b.Respond(Question("Go")).item, 2);
  // An answer that fits nothing: the prompt is cancelled, and so is every later one.
  const plat::Reply r = b.Respond(Question("Save changes for “g”"));
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.item, 3);
  EXPECT_TRUE(b.Respond(Question("Again")).cancelled);
  EXPECT_EQ(b.Unused(), 1u);
  EXPECT_EQ(b.Mistake(), "--answer 'maybe' fits no answer of the question \"Save changes for “g”\" (Yes, No, Cancel)");
  EXPECT_EQ(log.str(),
            "quelmor: alert \"Note this\" -> OK (default)\n"   // one line whatever the text
            "quelmor: question \"Go\" -> No (answered)\n"
            "quelmor: question \"Save changes for “g”\" -> cancel (the queued answer fits none)\n"
            "quelmor: question \"Again\" -> cancel (not asked after the answer that fitted nothing)\n");
}

TEST(Responder, AnswersWrittenAsText) {
  const plat::Prompt q = Question("Go");
  plat::Reply r;
  ASSERT_TRUE(plat::ReplyFromText(q, "Cancel", &r));
  EXPECT_TRUE(r.cancelled);
  ASSERT_TRUE(plat::ReplyFromText(q, "2", &r));
  EXPECT_EQ(r.item, 2);
  EXPECT_FALSE(plat::ReplyFromText(q, "maybe", &r));
  // Answers typed on the command line that fit no button or colour are refused, never a crash.
  for (const char* bad : {"99999999999999999999", "4", "0", "é"}) EXPECT_FALSE(plat::ReplyFromText(q, bad, &r)) << bad;
  plat::Prompt colour;
  colour.kind = plat::PromptKind::Color;
  ASSERT_TRUE(plat::ReplyFromText(colour, "ff8000", &r));
  EXPECT_EQ(r.color, 0xFF8000u);
  for (const char* bad : {"red", "", "ff8000zz", "1000000", "99999999999999999999"})
    EXPECT_FALSE(plat::ReplyFromText(colour, bad, &r)) << bad;

  plat::Prompt save;
  save.kind = plat::PromptKind::SaveFile;
  EXPECT_TRUE(plat::DefaultReply(save).cancelled);   // nobody chose a file
  ASSERT_TRUE(plat::ReplyFromText(save, "/tmp/x.qmgr", &r));
  EXPECT_EQ(r.path, "/tmp/x.qmgr");

  plat::Prompt entry;
  entry.kind = plat::PromptKind::TextEntry;
  entry.initialText = "60";
  EXPECT_EQ(plat::DefaultReply(entry).text, "60");
  ASSERT_TRUE(plat::ReplyFromText(entry, "é", &r));
  EXPECT_EQ(r.text, "\x8E");   // entered text arrives in Mac Roman
}

TEST(MacRoman, LiteralsAndConversions) {
  EXPECT_STREQ("Ignored…"_mr, "Ignored\xC9");
  EXPECT_STREQ("§§§ “x” •"_mr, "\xA4\xA4\xA4 \xD2x\xD3 \xA5");
  EXPECT_EQ(macroman::ToUtf8("\xC9\xA5\x8E"), "…•é");
  // A character without a Mac Roman form is marked, and the mark is shown as U+FFFD.
  std::u32string lost;
  EXPECT_EQ(macroman::FromUtf8("a☃b\xEF\xBF\xBD", &lost), "a\x1A" "b\x1A");
  EXPECT_EQ(lost, U"\u2603\uFFFD");
  EXPECT_EQ(macroman::ToUtf8("a\x1A" "b"), "a\xEF\xBF\xBD" "b");
  std::string all = "\x1A";
  for (int c = 0x80; c < 0x100; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(macroman::FromUtf8(macroman::ToUtf8(all)), all);
  EXPECT_TRUE(macroman::LooksLikeUtf8("caf\xC3\xA9"));
  EXPECT_FALSE(macroman::LooksLikeUtf8("caf\x8E"));
  EXPECT_FALSE(macroman::LooksLikeUtf8("plain"));
}

}  // namespace

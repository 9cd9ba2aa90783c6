/*
 * Answers the program's modal prompts through one replaceable responder. Ask hands a prompt to the
 * pointer that SetResponder stored, or to a batch responder on stderr while that pointer is null.
 * DefaultReply gives the reply when nobody chooses, and ReplyFromText starts from it and changes
 * only what a written answer decides. The test responder takes replies from a queue in strict
 * order, while the batch responder first looks for an answer that names the prompt, then for a
 * plain one. Its first answer that fits nothing is remembered, and from then on it answers later
 * prompts without consulting the queue.
 */
#include "platform/responder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "platform/macroman.h"

namespace plat {
namespace {

// The pointer is borrowed: nothing here deletes it, so a responder must outlive its installation
// or be replaced with SetResponder(nullptr) first.
Responder*& installed() {
  static Responder* r = nullptr;
  return r;
}

// One instance serves the whole process, so a mistake or a used answer recorded at one prompt
// still counts at the next.
BatchResponder& stderrBatch() {
  static BatchResponder b(&std::cerr);
  return b;
}

// Works byte by byte. In the default C locale only A to Z change, so the bytes of multi-byte UTF-8
// characters pass through intact.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A button title without its ellipsis or trailing blanks, for matching typed answers.
std::string PlainTitle(const std::string& title) {
  std::string t = macroman::ToUtf8(title);
  // The blank comes last so that one before the ellipsis goes too: "Save As …" loses "…", then the
  // blank, and ends as "save as".
  for (const std::string tail : {"…", "...", " "}) {
    while (t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
      t.erase(t.size() - tail.size());
  }
  return Lower(t);
}

// A prompt's text on one line (UTF-8): the line ends become blanks.
std::string PromptText(const Prompt& p) {
  std::string text = macroman::ToUtf8(p.text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // A CR LF pair counts as one line end and gives one blank, not two.
    const std::size_t n = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    text.replace(i, n, " ");
  }
  return text;
}

// A prompt as one line of the log.
std::string Describe(const Prompt& p) {
  const std::string text = PromptText(p);
  std::string described = std::string(KindName(p.kind)) + " \"" + text + "\"";
  // File dialogs look alike: each says what it saves or opens, and the name it proposes.
  if ((p.kind == PromptKind::SaveFile || p.kind == PromptKind::OpenFile) &&
      (!p.subject.empty() || !p.initialText.empty())) {
    std::string about = macroman::ToUtf8(p.subject);
    if (!p.initialText.empty())
      about += (about.empty() ? "" : ", ") + std::string("default name \"") + macroman::ToUtf8(p.initialText) + "\"";
    described += " (" + about + ")";
  }
  return described;
}

// An alert with one button has nothing to choose: it takes only that button's title.
bool IsNotice(const Prompt& p) { return p.kind == PromptKind::Alert && p.buttons.size() <= 1; }

std::string DescribeReply(const Prompt& p, const Reply& r) {
  if (r.cancelled) return "cancel";
  switch (p.kind) {
    case PromptKind::Alert:
    case PromptKind::Question:
      // Tested before the button, because a reply that types into a field has item 0 and would
      // otherwise be logged as "item 0".
      if (r.fieldItem != 0) return std::to_string(r.fieldItem) + "=\"" + macroman::ToUtf8(r.text) + "\"";
      if (r.item >= 1 && r.item <= static_cast<int>(p.buttons.size()))
        return macroman::ToUtf8(p.buttons[r.item - 1]);
      return "item " + std::to_string(r.item);
    case PromptKind::TextEntry:
    case PromptKind::KeyWait:
      return "\"" + macroman::ToUtf8(r.text) + "\"";
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
      return r.path.empty() ? "cancel" : r.path;
    case PromptKind::Color: {
      // As the answer is written: six hexadecimal digits RRGGBB.
      char hex[8];
      // The mask keeps the number to six digits, which with the closing zero fit the buffer.
      std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(r.color & 0xFFFFFF));
      return hex;
    }
  }
  return "";
}

}  // namespace

// Goes through the fields in order. An item number or a label in the given case ends the search at
// once; a match that differs in case is only remembered, and the first such one is returned if
// nothing better follows. With labels "a" and "A", the name "A" passes over the first field and
// returns the second.
int FieldOfName(const std::vector<int>& items, const std::vector<std::string>& labels, const std::string& nameUtf8) {
  const std::string name = PlainTitle(macroman::FromUtf8(nameUtf8));
  // The label as a name: without its unit in brackets too ("Buffer size (symbols)").
  const auto shortened = [](const std::string& label) {
    const std::size_t open = label.rfind(" (");
    return open != std::string::npos && label.back() == ')' ? label.substr(0, open) : label;
  };
  const std::string asGiven = macroman::FromUtf8(nameUtf8);
  int caseless = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (name == std::to_string(items[i])) return items[i];
    // The number was already compared above, so a field without a label, or beyond the end of a
    // shorter label list, can still be named by its number.
    if (i >= labels.size() || labels[i].empty()) continue;
    const std::string label = PlainTitle(labels[i]);
    if (label != name && PlainTitle(shortened(labels[i])) != name) continue;
    if (labels[i] == asGiven || shortened(labels[i]) == asGiven) return items[i];
    if (caseless == 0) caseless = items[i];
  }
  return caseless;
}

const char* KindName(PromptKind k) {
  switch (k) {
    case PromptKind::Alert: return "alert";
    case PromptKind::Question: return "question";
    case PromptKind::TextEntry: return "text entry";
    case PromptKind::OpenFile: return "open dialog";
    case PromptKind::SaveFile: return "save dialog";
    case PromptKind::Color: return "colour picker";
    case PromptKind::KeyWait: return "key wait";
  }
  return "prompt";
}

Reply DefaultReply(const Prompt& p) {
  Reply r;
  switch (p.kind) {
    case PromptKind::Alert:
    case PromptKind::Question:
      r.item = p.defaultItem;
      // The test against 0 matters: a prompt with neither a default nor a cancel button has 0 for
      // both, and would otherwise count as cancelled.
      r.cancelled = p.defaultItem != 0 && p.defaultItem == p.cancelItem;
      break;
    case PromptKind::TextEntry:
      r.item = 1;
      r.text = p.initialText;
      break;
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
      // Nobody chose a file: a file dialog left alone is a cancel.
      r.cancelled = true;
      r.choice = p.defaultChoice;
      break;
    case PromptKind::Color:
      r.item = 1;
      r.color = p.initialColor;
      break;
    case PromptKind::KeyWait:
      r.text = " ";
      break;
  }
  return r;
}

Reply Ask(const Prompt& p) {
  Responder* r = installed();
  return r ? r->Respond(p) : stderrBatch().Respond(p);
}

void SetResponder(Responder* r) { installed() = r; }
Responder* CurrentResponder() { return installed(); }

// Writes *out only when it returns true, so after a failure the caller's reply is as it was.
bool ReplyFromText(const Prompt& p, const std::string& answer, Reply* out) {
  Reply r = DefaultReply(p);
  const std::string a = Lower(answer);
  // This comes before the "cancel" test: a notice takes that word only if its button is so titled.
  if (IsNotice(p)) {
    if (p.buttons.empty() || PlainTitle(p.buttons[0]) != a) return false;
    r.item = 1;
    *out = r;
    return true;
  }
  // Taken before the kinds are told apart, so the word, in whatever case, cancels a text entry or
  // a file dialog too and cannot be entered there as text or as a path.
  if (a == "cancel") {
    r.cancelled = true;
    r.item = p.cancelItem;
    r.path.clear();
    *out = r;
    return true;
  }
  switch (p.kind) {
    case PromptKind::Alert:
    case PromptKind::Question: {
      // Titles are tried before numbers: a button titled "2" wins over the second button.
      for (std::size_t i = 0; i < p.buttons.size(); ++i) {
        if (PlainTitle(p.buttons[i]) == a) {
          r.item = static_cast<int>(i) + 1;
          r.cancelled = r.item == p.cancelItem;
          *out = r;
          return true;
        }
      }
      // A button number; anything longer than any button count is no answer.
      if (!a.empty() && a.size() <= 4 &&
          std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        // At most four digits get here, so stoi cannot overflow; 0 and numbers past the last
        // button are turned down next.
        const int item = std::stoi(a);
        if (item >= 1 && item <= static_cast<int>(p.buttons.size())) {
          r.item = item;
          r.cancelled = item == p.cancelItem;
          *out = r;
          return true;
        }
      }
      // A dialog's field: "NAME=TEXT" or "ITEM=TEXT".
      if (const std::size_t eq = answer.find('='); eq != std::string::npos && !p.fieldItems.empty()) {
        // Only the first '=' separates, so "Name=a=b" types "a=b" into the field Name. A result of
        // 0 means no such field, and the answer is refused.
        if (const int field = FieldOfName(p.fieldItems, p.fieldNames, answer.substr(0, eq))) {
          r.item = 0;
          r.cancelled = false;
          r.fieldItem = field;
          r.text = macroman::FromUtf8(answer.substr(eq + 1));
          *out = r;
          return true;
        }
      }
      return false;
    }
    case PromptKind::TextEntry:
      r.text = macroman::FromUtf8(answer);
      r.item = 1;
      break;
    case PromptKind::KeyWait:
      r.text = macroman::FromUtf8(answer.empty() ? " " : answer.substr(0, 1));
      break;
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
      r.path = answer;
      r.cancelled = answer.empty();
      break;
    case PromptKind::Color: {
      // Six hexadecimal digits RRGGBB; other text fits no colour.
      uint32_t rgb = 0;
      const char* end = answer.data() + answer.size();
      const auto [ptr, ec] = std::from_chars(answer.data(), end, rgb, 16);
      // Requiring ptr to reach the end refuses trailing characters, as in "12345G", and the upper
      // limit refuses seven digits such as 1000000.
      if (answer.empty() || ec != std::errc() || ptr != end || rgb > 0xFFFFFF) return false;
      r.color = rgb;
      r.item = 1;
      break;
    }
  }
  *out = r;
  return true;
}

// ---------------------------------------------------------------------------

void TestResponder::Expect(PromptKind kind, const std::string& textUtf8, const Reply& reply) {
  expected_.push_back(Expectation{kind, textUtf8, reply});
}

void TestResponder::ExpectAlert(const std::string& textUtf8) {
  Reply r;
  r.item = 1;
  Expect(PromptKind::Alert, textUtf8, r);
}

void TestResponder::ExpectQuestion(const std::string& textUtf8, int item) {
  Reply r;
  r.item = item;
  Expect(PromptKind::Question, textUtf8, r);
}

// Each prompt uses up one expectation even when the two do not match, and still gets its reply:
// the mismatch is recorded and the run goes on with the next expectation.
Reply TestResponder::Respond(const Prompt& p) {
  seen_.push_back(p);
  if (expected_.empty()) {
    problems_.push_back("unexpected " + Describe(p));
    return DefaultReply(p);
  }
  Expectation e = expected_.front();
  expected_.pop_front();
  const std::string text = macroman::ToUtf8(p.text);
  if (e.kind != p.kind || (!e.text.empty() && text.find(e.text) == std::string::npos)) {
    problems_.push_back(std::string("expected ") + KindName(e.kind) + " \"" + e.text + "\", got " +
                        Describe(p));
  }
  Reply r = e.reply;
  // Cancelling follows from the button number, so a test need only give the item. Without a cancel
  // button the reply's own flag stands; otherwise an item of 0 would equal a cancelItem of 0.
  if ((p.kind == PromptKind::Alert || p.kind == PromptKind::Question) && p.cancelItem != 0)
    r.cancelled = r.cancelled || r.item == p.cancelItem;
  return r;
}

// Expectations still queued are reported as never met, so this is meaningful once the last prompt
// has come.
std::vector<std::string> TestResponder::Problems() const {
  std::vector<std::string> all = problems_;
  for (const Expectation& e : expected_)
    all.push_back(std::string("expected ") + KindName(e.kind) + " \"" + e.text + "\" never came");
  return all;
}

void TestResponder::Clear() {
  expected_.clear();
  seen_.clear();
  problems_.clear();
}

// ---------------------------------------------------------------------------

BatchResponder::BatchResponder(std::ostream* log) : log_(log) {}

void BatchResponder::QueueAnswer(const std::string& answerUtf8) {
  Queued q;
  q.given = q.text = answerUtf8;
  const std::size_t equals = answerUtf8.find('=');
  // A missing '/' gives npos, which is greater than any position. "Save=out/a.mid" has '=' at 4
  // and '/' at 8, so it names the prompt "save"; in "./a=b.mid" the '/' comes first and the answer
  // stays plain.
  if (equals != std::string::npos && equals > 0 && answerUtf8.find('/') > equals) {
    q.prompt = Lower(answerUtf8.substr(0, equals));
    q.text = answerUtf8.substr(equals + 1);
  }
  answers_.push_back(q);
}

std::vector<std::string> BatchResponder::UnusedAnswers() const {
  std::vector<std::string> unused;
  for (const Queued& q : answers_)
    if (!q.used) unused.push_back(q.given);
  return unused;
}

// Named answers go ahead of plain ones whatever their place in the queue: with "No" and then
// "Save=out.mid" queued, a file dialog whose text begins with "Save as" gets the path out.mid, and
// "No" waits.
Reply BatchResponder::Respond(const Prompt& p) {
  // What a prompt gets when nobody chose: its default, or the button that writes
  // nothing; after a mistaken answer, nothing goes on unasked either.
  auto unasked = [&p](bool cancel) {
    Reply r = DefaultReply(p);
    // When cancelling is wanted but there is no cancel button, the safe item is next in line, and
    // the plain default remains if there is neither.
    if (cancel && p.cancelItem != 0) {
      r.item = p.cancelItem;
      r.cancelled = true;
    } else if (p.safeItem != 0) {
      r.item = p.safeItem;
      r.cancelled = p.safeItem == p.cancelItem;
    }
    return r;
  };
  // An answer that names this prompt, else the next plain answer.
  std::string text = Lower(PromptText(p));
  // Leading blanks, which may come from line ends, would keep a named answer from matching at the
  // start; a text of blanks alone becomes empty.
  text.erase(0, text.find_first_not_of(' '));
  const std::string subject = Lower(macroman::ToUtf8(p.subject));
  const auto begins = [](const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; };
  // A dialog's field named by an answer "FIELD=TEXT" (its label or item number): the
  // whole answer goes to that field.
  const auto namesField = [&p](const std::string& name) { return FieldOfName(p.fieldItems, p.fieldNames, name) != 0; };
  Queued* next = nullptr;
  bool named = false, field = false;
  for (Queued& q : answers_) {
    if (q.used || q.prompt.empty()) continue;
    const bool ofField = namesField(q.prompt);
    if (!ofField && !(begins(text, q.prompt) || (!subject.empty() && begins(subject, q.prompt)))) continue;
    next = &q;
    named = true;
    // Remembered because ReplyFromText splits "NAME=TEXT" itself: for a field it must get the
    // answer as given, not just the part after '='.
    field = ofField;
    break;
  }
  for (std::size_t i = 0; next == nullptr && i < answers_.size(); ++i)
    if (!answers_[i].used && answers_[i].prompt.empty()) next = &answers_[i];
  Reply r;
  std::string how = "(default)";
  // Nothing resets mistake_, so this branch takes over for the rest of the responder's life and
  // leaves the remaining answers unused.
  if (!mistake_.empty()) {
    r = unasked(true);
    r.unanswered = true;
    how = "(not asked after the answer that fitted nothing)";
  } else if (next != nullptr && ReplyFromText(p, field ? next->given : next->text, &r)) {
    next->used = true;
    how = "(answered)";
  } else if (next != nullptr && (named || !IsNotice(p))) {
    std::string offered;
    for (const std::string& b : p.buttons) offered += (offered.empty() ? "" : ", ") + macroman::ToUtf8(b);
    mistake_ = "--answer '" + next->given + "' fits no answer of the " + Describe(p) +
               (offered.empty() ? "" : " (" + offered + ")");
    // Marked as used so that UnusedAnswers does not report it as well as Mistake.
    next->used = true;
    r = unasked(true);
    how = "(the queued answer fits none)";
  } else {
    // Reached when no answer applies, or when a one-button alert does not take the next plain
    // answer, which then stays queued for a later prompt.
    r = unasked(false);
    r.unanswered = true;
    if (p.safeItem != 0 && p.safeItem != p.defaultItem) how = "(a batch run writes nothing unasked)";
  }
  if (log_) *log_ << "quelmor: " << Describe(p) << " -> " << DescribeReply(p, r) << ' ' << how << '\n';
  return r;
}

}  // namespace plat

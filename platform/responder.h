#pragma once
// Every modal prompt (alert, question, text entry, file dialog, colour picker,
// key wait) is a request to the installed responder. Tests queue the prompts they
// expect with their answers and fail on any other; batch mode takes each prompt's
// default (or the next queued answer) and logs it; an interactive front end
// answers for the user.

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

namespace plat {

enum class PromptKind { Alert, Question, TextEntry, OpenFile, SaveFile, Color, KeyWait };

struct Prompt {
  PromptKind kind = PromptKind::Alert;
  std::string text;                  // Mac Roman: the alert text, question or prompt
  std::vector<std::string> buttons;  // item 1 first
  int defaultItem = 1;               // 1-based; 0: none
  int cancelItem = 0;                // 1-based; 0: none
  // The button that writes nothing, for a prompt whose default button writes a
  // document: batch mode takes it when no answer was queued (0: the default writes nothing).
  int safeItem = 0;
  std::string initialText;           // text entry: the field; save dialog: the proposed name
  std::string subject;               // file dialogs: what is saved or opened ("MIDI file", "grammar"...)
  std::vector<std::string> choices;  // save dialog: the format menu; open dialog: file kinds
  int defaultChoice = 0;
  uint32_t initialColor = 0;         // colour picker: 0xRRGGBB
  // A modal dialog asked as a question: its edit fields, by item number and name (the
  // label at the field's left, "" when none). An answer "NAME=TEXT" or "ITEM=TEXT"
  // types TEXT into that field instead of pressing a button.
  std::vector<int> fieldItems;
  std::vector<std::string> fieldNames;
};

struct Reply {
  int item = 0;           // the button chosen (1-based)
  std::string text;       // text entry, or the key of a key wait
  std::string path;       // file dialogs: the chosen path
  int choice = 0;         // save dialog: the format chosen
  uint32_t color = 0;
  bool cancelled = false;
  int fieldItem = 0;      // a dialog's question: the field typed into (text holds it), 0 none
  // Nobody chose: no answer was there for this prompt, which took its default (batch
  // mode). A loop that only an answer ends must not go round on such replies.
  bool unanswered = false;
};

const char* KindName(PromptKind k);
Reply DefaultReply(const Prompt& p);   // what the user gets by pressing Return

class Responder {
 public:
  virtual ~Responder() = default;
  virtual Reply Respond(const Prompt& p) = 0;
};

Reply Ask(const Prompt& p);            // hands the prompt to the installed responder
void SetResponder(Responder* r);       // null: the batch responder that logs to stderr
Responder* CurrentResponder();

// The field of a dialog's question (or of a dialog) that a name (UTF-8) names: its
// item number, or its label (Mac Roman, "" when it has none) without regard to case
// and to a closing "..." or blanks, a label "Name (unit)" also by "Name". A label in
// the name's own case wins over one that differs only in case ("a" and "A" name two
// fields). The item, or 0. The dialog's questions and --field name fields alike.
int FieldOfName(const std::vector<int>& items, const std::vector<std::string>& labels, const std::string& nameUtf8);

// Reads an answer written as text (a button's title or number, a field text, a path,
// "cancel") into the reply for prompt p; false when it fits no answer of p.
bool ReplyFromText(const Prompt& p, const std::string& answer, Reply* out);

// Tests: every prompt must have been queued, in order.
class TestResponder : public Responder {
 public:
  // The next prompt must be of this kind and contain this text (UTF-8; empty: any text).
  void Expect(PromptKind kind, const std::string& textUtf8, const Reply& reply);
  void ExpectAlert(const std::string& textUtf8);
  void ExpectQuestion(const std::string& textUtf8, int item);
  Reply Respond(const Prompt& p) override;
  std::vector<std::string> Problems() const;   // unexpected prompts, mismatches, unmet expectations
  void Clear();
  const std::vector<Prompt>& Seen() const { return seen_; }

 private:
  struct Expectation {
    PromptKind kind;
    std::string text;
    Reply reply;
  };
  std::deque<Expectation> expected_;
  std::vector<Prompt> seen_;
  std::vector<std::string> problems_;
};

// Batch mode: queued answers first, then defaults (or the safe item of a prompt
// that would write); each prompt is logged, a save dialog with what it saves and
// the name it proposes. A queued answer meets the next prompt that asks for a
// choice; an alert with its one button takes only that button's title ("OK"), and
// leaves any other answer for the prompt after it. An answer "PROMPT=TEXT" names
// its prompt: TEXT answers the first prompt whose text (or a file dialog's subject)
// begins with PROMPT, without regard to case, wherever it comes; a PROMPT holding a
// '/' (a path such as "./a=b.mid") makes a plain answer. An answer that fits no
// answer of the prompt it meets is a mistake of the run: that prompt and every
// later one are cancelled (or take their safe or default button) and Mistake()
// tells which prompt it was.
class BatchResponder : public Responder {
 public:
  explicit BatchResponder(std::ostream* log);
  void QueueAnswer(const std::string& answerUtf8);
  Reply Respond(const Prompt& p) override;
  std::size_t Unused() const { return UnusedAnswers().size(); }
  std::vector<std::string> UnusedAnswers() const;   // as given, in the order given
  // Empty, or the answer that fitted no answer and the prompt it met (UTF-8).
  const std::string& Mistake() const { return mistake_; }

 private:
  struct Queued {
    std::string given;    // as given (UTF-8)
    std::string prompt;   // the beginning of the prompt it names, lower case; empty: a plain answer
    std::string text;     // the answer itself
    bool used = false;
  };
  std::ostream* log_;
  std::vector<Queued> answers_;
  std::string mistake_;
};

}  // namespace plat

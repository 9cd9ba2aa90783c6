/*
 * Draws and rewrites a status line on standard error while a command runs. InstallProgressLine
 * puts WatchedPoll in the place of the interrupt poll, so the line has no thread or timer and
 * moves only when a task polls. BeginProgress and EndProgress bracket a command, and
 * ClearProgressLine takes the line away before other output. All of them share the one
 * ProgressState that st() holds.
 */
#include "frontends/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

using Clock = std::chrono::steady_clock;

// Real time, whatever the program's clock: the user waits in real time.
constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(200);

struct ProgressState {
  bool terminal = false;
  bool running = false;   // a command runs
  bool shown = false;     // the line is on the terminal
  std::string command;
  std::string line;       // the line shown last
  Clock::time_point start, drawn;
  int (*poll)(int mode) = nullptr;   // the interrupt poll it watches
};

ProgressState& st() {
  static ProgressState s;
  return s;
}

int TerminalWidth() {
  // A failed call or a width of 20 or less falls back to 80 columns.
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

// The message the system shows now, on one line.
std::string CurrentMessage() {
  std::string text = macroman::ToUtf8(WindowText(wMessage));
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Draw() {
  ProgressState& s = st();
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - s.start).count());
  std::string line = "quelmor: '" + s.command + "'";
  const std::string message = CurrentMessage();
  if (!message.empty()) line += ": " + message;
  line += " (";
  if (ItemNumber > 0) line += std::to_string(ItemNumber) + (ItemNumber == 1 ? " item, " : " items, ");
  line += std::to_string(seconds) + " s)";
  // One line of the terminal: a longer one would scroll instead of being rewritten.
  const std::size_t width = static_cast<std::size_t>(TerminalWidth() - 1);
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken with its first byte, so
  // the cut never splits one. Each character counts as one column: a width of 80 keeps 79.
  std::size_t cut = 0, columns = 0;
  while (cut < line.size() && columns < width) {
    ++cut;
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
    ++columns;
  }
  line.resize(cut);
  // An unchanged line already on the terminal isn't written again.
  if (s.shown && line == s.line) return;
  s.line = line;
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  s.shown = true;
}

int WatchedPoll(int mode) {
  ProgressState& s = st();
  // The original poll runs first, and its answer is returned unchanged.
  const int r = s.poll(mode);
  if (s.running) {
    const Clock::time_point now = Clock::now();
    // The first line waits for kQuiet; later ones come at least kRedraw apart.
    if (now - s.start >= kQuiet && (!s.shown || now - s.drawn >= kRedraw)) {
      s.drawn = now;
      Draw();
    }
  }
  return r;
}

}  // namespace

void InstallProgressLine() {
  ProgressState& s = st();
  s.terminal = ::isatty(STDERR_FILENO) == 1;
  // A second installation would save WatchedPoll as its own poll, which would then call itself
  // without end.
  if (!s.terminal || s.poll != nullptr) return;
  s.poll = Hooks.MyButton;
  Hooks.MyButton = WatchedPoll;
}

void BeginProgress(const std::string& command) {
  ProgressState& s = st();
  s.command = command;
  s.start = Clock::now();
  // Off a terminal this stays false, so WatchedPoll draws nothing.
  s.running = s.terminal;
}

void EndProgress() {
  ClearProgressLine();
  st().running = false;
}

void ClearProgressLine() {
  ProgressState& s = st();
  if (!s.shown) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  s.shown = false;
}

#include "frontends/ui_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <ostream>
#include <vector>

#include "app/event_loop.h"
#include "app/startup.h"
#include "app/window_activation.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "frontends/ui_state.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/text_engine.h"
#include "platform/ui_server.h"
#include "platform/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

// The page's messages are lines of fields separated by tabs.
std::vector<std::string> Fields(const std::string& message) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = message.find('\t', at);
    fields.push_back(message.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return fields;
}

// A whole number of a message, within bounds; false when the field is no such number.
bool Number(const std::vector<std::string>& f, std::size_t k, long low, long high, long* out) {
  if (k >= f.size() || f[k].empty() || f[k].size() > 10) return false;
  char* end = nullptr;
  const long v = std::strtol(f[k].c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

plat::WindowPtr WindowOfId(long id) {
  for (plat::WindowPtr win : plat::WindowList())
    if (static_cast<long>(win->id) == id && win->visible) return win;
  return nullptr;
}

// A leaf name that a file dialog of the page gives: no path, no parent.
bool LeafName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

class UiSession;
UiSession* session = nullptr;   // the input source is a plain function

class UiSession : public plat::Responder {
 public:
  explicit UiSession(std::string folder) : folder_(std::move(folder)) {}

  bool Start(std::ostream& out, std::ostream& err) {
    std::string error;
    if (!server_.Start(QM_SOURCE_DIR "/web", &error)) {
      err << "quelmor: the display can't start: " << error << "\n";
      return false;
    }
    out << "Quelmor's display: " << server_.Address() << std::endl;
    return true;
  }

  // Waits for the page (up to the ticks given), takes its messages as events, and
  // shows the page what changed.
  void Serve(uint32_t waitTicks) {
    const int ms = static_cast<int>(waitTicks * 1000 / 60);
    if (waitTicks == 0) {
      // A long task's poll: the sockets are looked at now and then, not on every poll.
      const Clock::time_point now = Clock::now();
      if (now - lastPoll_ < std::chrono::milliseconds(5)) return;
      lastPoll_ = now;
    }
    Show();
    server_.Poll(ms);
    // On the virtual clock (a run logging its MIDI) the wait moves time as it does in batch.
    plat::AdvanceClock(uint64_t{waitTicks} * 1000000 / 60);
    // One action at a time: what the page did next waits until the events of the last
    // one have been taken (a field typed into is left only after its keys).
    std::string message;
    // What was typed while a task ran is taken once it is done (or paused, when the
    // event loop takes keys again): the task's polls take clicks and command keys
    // only, and the keys would be lost.
    const bool busy = TaskIsBusy() && !PauseOn && !ResumeStopOn;
    while (!busy && plat::PendingEventCount() == 0 && !typedMeanwhile_.empty()) {
      Take(typedMeanwhile_.front());
      typedMeanwhile_.pop_front();
    }
    while (plat::PendingEventCount() == 0 && server_.TakeMessage(&message)) {
      // Typing keeps its order behind what is held.
      if ((busy || !typedMeanwhile_.empty()) && IsTyping(message)) typedMeanwhile_.push_back(std::move(message));
      else Take(message);
    }
    if (waitTicks != 0) Show();
  }

  plat::Reply Respond(const plat::Prompt& p) override {
    const int sequence = ++promptCount_;
    const std::string asked = PromptMessage(p, sequence);
    Show();
    server_.Send(asked);
    uint32_t seen = server_.Connections();
    while (true) {
      server_.Poll(100);
      if (server_.Connections() != seen) {
        // A page that came since: it gets the whole state and the question.
        seen = server_.Connections();
        state_.Forget();
        Show();
        server_.Send(asked);
      }
      std::string message;
      while (server_.TakeMessage(&message)) {
        const std::vector<std::string> f = Fields(message);
        long seq = 0;
        if (f.size() < 4 || f[0] != "answer" || !Number(f, 1, 0, 1 << 30, &seq) || seq != sequence) continue;
        plat::Reply r;
        if (ReplyOf(p, f, &r)) return r;
      }
    }
  }

 private:
  // The state, when the page is there; pictures (whose drawing takes longer than a
  // key's echo may) at most five times a second.
  void Show() {
    if (!server_.Connected()) return;
    const bool fresh = server_.Connections() != connections_;
    if (fresh) {
      connections_ = server_.Connections();
      state_.Forget();
    }
    const std::string state = state_.StateMessage();
    if (state != lastState_) {
      server_.Send(state);
      lastState_ = state;
    }
    const Clock::time_point now = Clock::now();
    if (!fresh && now - lastPictures_ < std::chrono::milliseconds(200)) return;
    lastPictures_ = now;
    for (const std::string& m : state_.PictureMessages()) server_.Send(m);
  }

  // The page's answer to prompt p: "answer SEQ ITEM TEXT"; false when it fits no answer.
  bool ReplyOf(const plat::Prompt& p, const std::vector<std::string>& f, plat::Reply* out) const {
    long item = 0;
    if (!Number(f, 2, 0, 64, &item)) return false;
    const std::string text = macroman::FromUtf8(f[3]);
    plat::Reply r = plat::DefaultReply(p);
    r.unanswered = false;
    switch (p.kind) {
      case plat::PromptKind::Alert:
      case plat::PromptKind::Question:
        if (item < 1 || item > static_cast<long>(p.buttons.size())) return false;
        r.item = static_cast<int>(item);
        r.cancelled = r.item == p.cancelItem;
        break;
      case plat::PromptKind::TextEntry:
        r.item = item == 0 ? p.cancelItem : static_cast<int>(item);
        r.cancelled = item == 0;
        r.text = text;
        break;
      case plat::PromptKind::OpenFile:
      case plat::PromptKind::SaveFile:
        // Documents are opened and saved by leaf name in the session's folder.
        if (item == 0 || !LeafName(f[3])) {
          r.cancelled = true;
          r.path.clear();
        } else {
          r.cancelled = false;
          r.item = 1;
          r.path = (folder_.empty() ? std::string(".") : folder_) + "/" + f[3];
        }
        break;
      case plat::PromptKind::Color: {
        if (item > static_cast<long>(p.buttons.size())) return false;
        r.item = item == 0 ? p.cancelItem : static_cast<int>(item);
        r.cancelled = item == 0 || r.item == p.cancelItem;
        // "#rrggbb", as the page's colour input gives it.
        unsigned rgb = 0;
        char rest = 0;
        if (!r.cancelled && f[3].size() == 7 && std::sscanf(f[3].c_str(), "#%6x%c", &rgb, &rest) == 1) r.color = rgb;
        break;
      }
      case plat::PromptKind::KeyWait:
        r.text = text.empty() ? std::string(" ") : text.substr(0, 1);
        break;
    }
    *out = r;
    return true;
  }

  // One message of the page, as the events the user's action would post.
  void Take(const std::string& message) {
    const std::vector<std::string> f = Fields(message);
    const std::string& what = f[0];
    long a = 0, b = 0, c = 0;
    if (what == "hello") {
      state_.Forget();
      lastState_.clear();
      return;
    }
    if (what == "menu" && Number(f, 1, 1, 32767, &a) && Number(f, 2, 1, 32767, &b)) {
      plat::MenuHandle menu = plat::GetMenuHandle(static_cast<int16_t>(a));
      if (menu == nullptr || !menu->enabled || !plat::IsMenuItemEnabled(menu, static_cast<int>(b))) return;
      plat::PostMenuChoice(static_cast<int16_t>(a), static_cast<int16_t>(b), 0);
      return;
    }
    if (!Number(f, 1, 0, 1L << 30, &a)) return;
    plat::WindowPtr win = WindowOfId(a);
    if (win == nullptr) return;
    const int w = WindowIndexOf(win);
    if (what == "front") {
      BringForward(win, w);
    } else if (what == "close") {
      plat::ClickCloseBox(win);
    } else if (what == "select" && IsWindowIndex(w) && TEH[w] != nullptr) {
      // The caret placed by a click or a drag on the page.
      long start = 0, end = 0;
      if (!Number(f, 2, 0, 1L << 30, &start) || !Number(f, 3, 0, 1L << 30, &end) || !BringForward(win, w)) return;
      TEH[w]->SetSelection(static_cast<int32_t>(start), static_cast<int32_t>(end));
    } else if (what == "key") {
      long code = 0, mods = 0;
      if (!Number(f, 2, 0, 0x10FFFF, &code) || !Number(f, 3, 0, 0xFFFF, &mods) || !BringForward(win, w)) return;
      PostKeyOf(static_cast<char32_t>(code), static_cast<uint16_t>(mods));
    } else if (what == "click" && Number(f, 2, 1, 32767, &b)) {
      const plat::DialogItem* it = plat::DialogItemAt(win, static_cast<int>(b));
      if (it == nullptr || !it->enabled || !BringForward(win, w)) return;
      plat::ClickDialogItem(win, static_cast<int>(b));
    } else if (what == "point" && Number(f, 2, 0, 32767, &b) && Number(f, 3, 0, 32767, &c)) {
      // A click on a picture the program drew: at that point of the window's content.
      if (b >= win->bounds.Height() || c >= win->bounds.Width() || !BringForward(win, w)) return;
      plat::ClickInWindow(win, plat::Point{static_cast<int16_t>(b), static_cast<int16_t>(c)});
    } else if (what == "row" && Number(f, 2, 1, 32767, &b) && Number(f, 3, 0, 1L << 30, &c)) {
      const plat::DialogItem* it = plat::DialogItemAt(win, static_cast<int>(b));
      if (it == nullptr || it->control == nullptr || it->control->kind != plat::listBoxProc ||
          !plat::IsControlActive(it->control) || c >= static_cast<long>(it->control->rows.size()) ||
          !BringForward(win, w))
        return;
      plat::ClickListRow(it->control, static_cast<int32_t>(c));
    } else if ((what == "drag" || what == "grow") && Number(f, 2, -32767, 32767, &b) &&
               Number(f, 3, -32767, 32767, &c)) {
      DragOrGrow(win, what == "grow", static_cast<int>(b), static_cast<int>(c));
    } else if (what == "scroll" && Number(f, 2, 0, 32767, &b) && IsWindowIndex(w) && TEH[w] != nullptr &&
               vScroll[w] != nullptr) {
      // The text scrolled on the page: the scroll bar's thumb moved to that line.
      plat::SetControlValue(vScroll[w], static_cast<int16_t>(b));
      AdjustTextInWindow(w);
    } else if (what == "paste" && f.size() >= 3 && IsWindowIndex(w) && TEH[w] != nullptr) {
      // The browser's paste is the program's own: the text (its tabs kept: the rest of
      // the message) goes on its clipboard, its lines ended by returns, then the Paste
      // command's key.
      if (!BringForward(win, w)) return;
      std::string pasted = f[2];
      for (std::size_t k = 3; k < f.size(); ++k) pasted += "\t" + f[k];
      std::string text;
      for (const char ch : macroman::FromUtf8(pasted)) {
        if (ch == '\r') continue;   // CR LF and LF alike end a line
        text += ch == '\n' ? '\r' : ch;
      }
      plat::ClearClipboard();
      plat::PutClipboard(plat::kTextFlavor, text);
      plat::PostKey('v', plat::cmdKey);
    } else if (what == "field" && f.size() >= 4 && Number(f, 2, 1, 32767, &b)) {
      // Typed into a field and left as Tab leaves it: the dialog reads it when it is left.
      const plat::DialogItem* it = plat::DialogItemAt(win, static_cast<int>(b));
      if (it == nullptr || it->type != plat::editText || !BringForward(win, w)) return;
      plat::SelectDialogItemText(win, static_cast<int>(b), 0, 32767);
      plat::TypeKeys(macroman::FromUtf8(f[3]));
      plat::PostKey('\t');
    }
  }

  // Keys and fields typed: a field's text, or a key without the command key.
  static bool IsTyping(const std::string& message) {
    const std::vector<std::string> f = Fields(message);
    long mods = 0;
    return f[0] == "field" || (f[0] == "key" && Number(f, 3, 0, 0xFFFF, &mods) && !(mods & plat::cmdKey));
  }

  // A window moved by its title bar, or grown by its corner, as the mouse does it: the
  // press there and the release that many pixels down and to the right.
  static void DragOrGrow(plat::WindowPtr win, bool grow, int dv, int dh) {
    // Only a titled window has a bar to drag: a press above another would land elsewhere.
    const bool titled = win->style == plat::WindowStyle::Document || win->style == plat::WindowStyle::Dialog ||
                        win->style == plat::WindowStyle::Floating;
    if (grow ? !win->growBox : !titled) return;
    const plat::Rect& r = win->bounds;
    const plat::Point start = grow ? plat::Point{static_cast<int16_t>(r.bottom - plat::kGrowBoxSize / 2),
                                                 static_cast<int16_t>(r.right - plat::kGrowBoxSize / 2)}
                                   : plat::Point{static_cast<int16_t>(r.top - plat::kTitleBarHeight / 2),
                                                 static_cast<int16_t>((r.left + r.right) / 2)};
    plat::PostMouseDown(start);
    plat::PostMouseUp(plat::Point{static_cast<int16_t>(std::clamp(start.v + dv, -32767, 32767)),
                                  static_cast<int16_t>(std::clamp(start.h + dh, -32767, 32767))});
  }

  // A key of the page as the key-down of its Mac Roman character (none when it has no such character).
  static void PostKeyOf(char32_t c, uint16_t mods) {
    const uint16_t modifiers = mods & (plat::cmdKey | plat::shiftKey | plat::optionKey);
    if (c < 0x20 || c == 0x7F) {
      plat::PostKey(static_cast<char>(c), modifiers);
      return;
    }
    std::string utf8;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 63));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 63));
      utf8 += static_cast<char>(0x80 | (c & 63));
    } else {
      return;
    }
    std::u32string lost;
    const std::string mac = macroman::FromUtf8(utf8, &lost);
    if (mac.size() == 1 && lost.empty()) plat::PostKey(mac[0], modifiers);
  }

  // The window comes to the front as a click on it brings it there: false when the
  // dialog being left refused its values (it stays in front).
  static bool BringForward(plat::WindowPtr win, int w) {
    if (plat::FrontWindow() == win) return true;
    if (IsWindowIndex(w)) return app::QMActivateWindow(-10, w) == OK;
    plat::ShowWindow(win);
    plat::BringToFront(win);
    return true;
  }

  plat::UiServer server_;
  UiState state_;
  std::string folder_;
  std::string lastState_;
  std::deque<std::string> typedMeanwhile_;   // typed while a task ran, oldest first
  uint32_t connections_ = 0;
  int promptCount_ = 0;
  Clock::time_point lastPoll_{};
  Clock::time_point lastPictures_{};
};

void ServePage(uint32_t waitTicks) {
  if (session != nullptr) session->Serve(waitTicks);
}

}  // namespace

bool RunUiSession(const std::string& documentFolder, std::ostream& out, std::ostream& err) {
  UiSession ui(documentFolder);
  if (!ui.Start(out, err)) return false;
  session = &ui;
  plat::Responder* before = plat::CurrentResponder();
  plat::SetResponder(&ui);
  plat::SetInputSource(ServePage);
  RunEventLoop();
  plat::SetInputSource(nullptr);
  plat::SetResponder(before);
  session = nullptr;
  return true;
}

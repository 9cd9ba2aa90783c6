/*
 * Turns the live menu bar, windows, dialog items and prompts into JSON text for the page, written
 * piece by piece into streams. UiState reads the platform's and the core's tables afresh at each
 * call and remembers, by window id, the last text and picture hash it gave out, so that unchanged
 * ones are left out until Forget. Mac Roman strings pass through Mac, which ends in JsonText;
 * strings already in UTF-8 go to JsonText directly. PromptMessage keeps nothing between calls.
 */
#include "frontends/ui_state.h"

#include <cstdio>
#include <sstream>

#include "app/window_pictures.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/png_writer.h"
#include "platform/raster.h"
#include "platform/text_engine.h"
#include "platform/windows.h"

namespace {

// Three bytes make four digits of six bits each; a shorter last group is filled up with '='. The
// single byte 0x4D gives v = 0x4D0000, digits 19 and 16, so "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round for an empty or one-byte input.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The program's text (Mac Roman, CR line ends) as a JSON string; CR becomes LF one
// for one, so that offsets on the page are the program's.
std::string Mac(const std::string& macRoman) {
  // Replacing CR after the conversion is sound: in UTF-8 no byte of a multibyte character equals
  // '\r'.
  std::string utf8 = macroman::ToUtf8(macRoman);
  for (char& c : utf8)
    if (c == '\r') c = '\n';
  return JsonText(utf8);
}

// Vertical comes first: top, left, bottom, right, like the picture's origin and unlike the
// screen's width and height.
std::string RectJson(const plat::Rect& r) {
  return "[" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
         std::to_string(r.right) + "]";
}

// A control's kind decides before the item's type, which is looked at only for items without a
// control.
const char* ItemKind(const plat::DialogItem& it) {
  if (it.control != nullptr) {
    switch (it.control->kind) {
      case plat::pushButProc: return "button";
      case plat::checkBoxProc: return "check";
      case plat::radioButProc: return "radio";
      case plat::listBoxProc: return "list";
      default: return "control";
    }
  }
  switch (it.type) {
    case plat::statText: return "static";
    case plat::editText: return "edit";
    default: return "other";
  }
}

// A list box's rows and which of them are selected.
void ListRows(std::ostream& o, const plat::Control& c) {
  // Begins with a comma, so it must follow a member already written in the same object. Selected
  // rows are numbered from 0: flags 0, 1, 1 over three rows give [1,2].
  o << ",\"rows\":[";
  for (std::size_t i = 0; i < c.rows.size(); ++i) o << (i ? "," : "") << Mac(c.rows[i]);
  o << "],\"selected\":[";
  bool first = true;
  // Both bounds are needed: the two vectors may differ in length, and an index past the last row
  // must not reach the page.
  for (std::size_t i = 0; i < c.rowSelected.size() && i < c.rows.size(); ++i) {
    if (!c.rowSelected[i]) continue;
    o << (first ? "" : ",") << i;
    first = false;
  }
  o << "]";
}

// Writes a bare member without braces or a trailing comma; the caller supplies both.
void Menus(std::ostream& o) {
  o << "\"menus\":[";
  bool firstMenu = true;
  for (plat::MenuHandle m : plat::MenuBar()) {
    o << (firstMenu ? "" : ",") << "{\"id\":" << m->id << ",\"title\":" << Mac(m->title)
      << ",\"enabled\":" << (m->enabled ? "true" : "false") << ",\"items\":[";
    firstMenu = false;
    for (int i = 1; i <= plat::CountMenuItems(m); ++i) {
      const plat::MenuItem& it = *plat::MenuItemAt(m, i);
      if (i > 1) o << ",";
      // A separator keeps its place in the array, so the entry at index k is still menu item k +
      // 1.
      if (it.separator) {
        o << "{\"sep\":true}";
        continue;
      }
      o << "{\"text\":" << Mac(it.text) << ",\"enabled\":" << (it.enabled ? "true" : "false")
        << ",\"checked\":" << (it.mark == plat::kCheckMark ? "true" : "false");
      // The key goes through JsonText because it may be a quote or a backslash.
      if (it.key != 0)
        o << ",\"key\":" << JsonText(std::string(it.option ? "⌥" : "") + (it.shift ? "⇧" : "") + it.key);
      o << "}";
    }
    o << "]}";
  }
  o << "]";
}

}  // namespace

std::string JsonText(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Bytes from 0x80 up must compare as large numbers to pass through unchanged; as a signed char
    // they would be negative and be escaped as controls.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else out += c;
  }
  return out + "\"";
}

void UiState::Forget() {
  texts_.clear();
  pictures_.clear();
}

// Building the message already counts its texts as sent, so one that never reaches the page needs
// Forget before the next.
std::string UiState::StateMessage() {
  std::ostringstream o;
  const plat::Rect screen = plat::ScreenBounds();
  o << "{\"type\":\"state\",\"screen\":[" << screen.Width() << "," << screen.Height() << "],";
  Menus(o);
  o << ",\"windows\":[";
  bool first = true;
  for (plat::WindowPtr win : plat::WindowList()) {
    if (!win->visible) continue;
    const int w = WindowIndexOf(win);
    // Windows outside the core's table are listed too, so every lookup by w below must first test
    // core.
    const bool core = IsWindowIndex(w);
    o << (first ? "" : ",") << "{\"id\":" << win->id << ",\"name\":" << JsonText(core ? WindowName[w] : "") << ",\"title\":" << Mac(win->title)
      << ",\"bounds\":" << RectJson(win->bounds) << ",\"active\":" << (win->hilited ? "true" : "false")
      << ",\"dialog\":" << (win->isDialog ? "true" : "false");
    first = false;
    if (core && TEH[w] != nullptr) {
      const plat::TextEngine& te = *TEH[w];
      o << ",\"editable\":" << (Editable[w] && !LockedWindow[w] ? "true" : "false") << ",\"sel\":[" << te.SelStart()
        << "," << te.SelEnd() << "]";
      // A window not met before gets an empty entry here, so its text is sent unless that is empty
      // as well. The selection above is sent each time.
      std::string& had = texts_[win->id];
      if (had != te.Text()) {
        had = te.Text();
        o << ",\"text\":" << Mac(had);
      }
    }
    if (core && GrafWindow[w]) o << ",\"graphic\":true";
    if (win->growBox) o << ",\"grow\":true";
    // The text's scroll bar: the first line shown, of how many it can be.
    if (core && TEH[w] != nullptr && vScroll[w] != nullptr)
      o << ",\"scroll\":[" << plat::GetControlValue(vScroll[w]) << "," << plat::GetControlMaximum(vScroll[w]) << "]";
    o << ",\"items\":[";
    bool firstItem = true;
    for (int i = 1; i <= plat::CountDITL(win); ++i) {
      const plat::DialogItem* it = plat::DialogItemAt(win, i);
      // Skipped items leave gaps in "n", which stays the item's own number in the dialog.
      if (it == nullptr || it->type < 0) continue;
      const plat::Control* c = it->control;
      // Where an item has a control, the control's visibility, rectangle and title stand in for
      // the item's.
      const bool visible = c != nullptr ? c->visible : it->visible;
      if (!visible) continue;
      const bool active = it->enabled && (c == nullptr || (c->hilite != plat::kControlInactivePart &&
                                                          c->hilite != plat::kControlDisabledPart));
      o << (firstItem ? "" : ",") << "{\"n\":" << i << ",\"kind\":\"" << ItemKind(*it) << "\",\"rect\":"
        << RectJson(c != nullptr ? c->rect : it->rect) << ",\"text\":" << Mac(c != nullptr ? c->title : it->text)
        << ",\"enabled\":" << (active ? "true" : "false");
      if (c != nullptr) o << ",\"value\":" << c->value;
      if (c != nullptr && c->kind == plat::listBoxProc) ListRows(o, *c);
      o << "}";
      firstItem = false;
    }
    o << "]}";
  }
  o << "]}";
  return o.str();
}

std::vector<std::string> UiState::PictureMessages() {
  std::vector<std::string> out;
  for (int w = 0; w < WMAX; ++w) {
    plat::WindowPtr win = Window[w];
    if (!GrafWindow[w] || win == nullptr || !win->visible) continue;
    plat::Raster raster;
    plat::LongPoint origin;
    if (!app::RenderWindowPicture(w, &raster, &origin)) continue;
    // FNV-1a over the pixels: a picture is sent again only when it changed.
    uint64_t hash = 1469598103934665603ull ^ (static_cast<uint64_t>(raster.Width()) << 32 | static_cast<uint32_t>(raster.Height()));
    // The seed holds width and height, so a 2 by 8 and a 4 by 4 picture of one colour differ. Each
    // pixel is mixed in as a whole, modulo 2^64.
    for (const uint32_t px : raster.Pixels()) hash = (hash ^ px) * 1099511628211ull;
    auto known = pictures_.find(win->id);
    if (known != pictures_.end() && known->second == hash) continue;
    std::vector<uint8_t> png;
    std::string error;
    if (!plat::EncodePNG(raster, &png, &error)) continue;
    // Stored only once the encoding has succeeded, so a picture that failed is tried again at the
    // next call.
    pictures_[win->id] = hash;
    // Where the picture lies in the window: a click on it is a click at that point of the window.
    out.push_back("{\"type\":\"picture\",\"id\":" + std::to_string(win->id) + ",\"origin\":[" +
                  std::to_string(origin.v) + "," + std::to_string(origin.h) + "],\"png\":\"" + Base64(png) + "\"}");
  }
  return out;
}

// The kind's name is written without escaping, so KindName must give plain text; the other strings
// go through Mac.
std::string PromptMessage(const plat::Prompt& p, int sequence) {
  std::ostringstream o;
  o << "{\"type\":\"prompt\",\"seq\":" << sequence << ",\"kind\":\"" << plat::KindName(p.kind)
    << "\",\"text\":" << Mac(p.text) << ",\"buttons\":[";
  for (std::size_t i = 0; i < p.buttons.size(); ++i) o << (i ? "," : "") << Mac(p.buttons[i]);
  o << "],\"default\":" << p.defaultItem << ",\"cancel\":" << p.cancelItem << ",\"initial\":" << Mac(p.initialText)
    << ",\"subject\":" << Mac(p.subject);
  if (p.kind == plat::PromptKind::Color) {
    // '#', six digits and the ending zero fill the eight bytes exactly. The mask drops higher
    // bits, which would push the last digits out: 0xFF123456 gives #123456.
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%06x", static_cast<unsigned>(p.initialColor & 0xFFFFFF));
    o << ",\"color\":\"" << rgb << "\"";
  }
  o << "}";
  return o.str();
}

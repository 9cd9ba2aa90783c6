/*
 * Turns the resource text built into the program into tables of string lists, menus, windows,
 * dialogs, alerts and cursors, and answers lookups by kind and id. The first lookup triggers the
 * parse: the text is cut into lines and tokens, the head line of each resource picks a reader, and
 * that reader takes the lines of its block and stores the result. A mistake is noted with its line
 * number and reading goes on, so one bad line does not cost the rest of the text. Lookups hand out
 * pointers into the shared tables and leave their outcome in one shared error value, to be read
 * before the next lookup. Text added later goes through the same parser and replaces entries of
 * the same kind and id, while a generation counter tells callers that the tables may have changed.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/macroman.h"

// Generated from resources/*.qmr by the build.
extern const unsigned char kResourceText[];
extern const std::size_t kResourceTextSize;

namespace plat {
namespace {

// Windows, dialogs and alerts share one record type but have a table each, so the same id can
// stand for one of each kind.
struct Store {
  std::map<int16_t, StringListResource> strings;
  std::map<int16_t, MenuResource> menus;
  std::map<int16_t, WindowResource> windows;
  std::map<int16_t, WindowResource> dialogs;
  std::map<int16_t, WindowResource> alerts;
  std::map<int16_t, CursorResource> cursors;
  std::vector<std::string> problems;
  bool loaded = false;
};

Store& store() {
  static Store s;
  return s;
}

// One value for all kinds of resource: each lookup through Find overwrites it, with 0 on success.
int& lastError() {
  static int e = 0;
  return e;
}

// ---------------------------------------------------------------------------
// Reading the text: a line is cut into words and quoted texts.

struct Token {
  std::string text;   // a word as written, or a quoted text in Mac Roman
  // Keeps a quoted text apart from a keyword: "end" in quotes can be an entry of a string list,
  // while the bare word closes the block.
  bool quoted = false;
};

// Holds a reference to the text, which must outlive the reader.
class LineReader {
 public:
  LineReader(const std::string& text, std::vector<std::string>* problems) : text_(text), problems_(problems) {}

  // The tokens of the next line that holds any; false at the end of the text.
  bool Next(std::vector<Token>* out) {
    while (pos_ < text_.size()) {
      ++lineNumber_;
      std::size_t end = text_.find('\n', pos_);
      if (end == std::string::npos) end = text_.size();
      std::string line = text_.substr(pos_, end - pos_);
      // May step past the end of the text after a last line without a newline; the loop's test
      // then ends the reading.
      pos_ = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out->clear();
      // A line that can't be cut into tokens has been reported by Tokenize and is dropped whole;
      // its partial tokens never reach a caller.
      if (!Tokenize(line, out)) continue;
      if (!out->empty()) return true;
    }
    return false;
  }

  // The number is that of the line read last, so a problem found once a block is complete, such as
  // an item given twice, points at the block's end and not at its head.
  void Problem(const std::string& what) {
    problems_->push_back("line " + std::to_string(lineNumber_) + ": " + what);
  }

 private:
  bool Tokenize(const std::string& line, std::vector<Token>* out) {
    std::size_t i = 0;
    while (i < line.size()) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      if (c == '#') break;
      Token t;
      if (c == '"') {
        t.quoted = true;
        std::string raw;   // UTF-8 text, with escaped Mac Roman bytes kept apart
        std::string bytes;
        ++i;
        bool closed = false;
        // Converts the text gathered so far before a raw byte is appended. The bytes of \x escapes
        // are Mac Roman already and must not pass through the UTF-8 conversion.
        auto flush = [&]() {
          bytes += macroman::FromUtf8(raw);
          raw.clear();
        };
        while (i < line.size()) {
          const char d = line[i];
          if (d == '"') {
            closed = true;
            ++i;
            break;
          }
          if (d == '\\' && i + 1 < line.size()) {
            const char e = line[i + 1];
            i += 2;
            switch (e) {
              case 'r': raw += '\r'; break;
              case 'n': raw += '\n'; break;
              case 't': raw += '\t'; break;
              case '"': raw += '"'; break;
              case '\\': raw += '\\'; break;
              case 'x': {
                // Exactly two hex digits belong to the escape: \x414 gives the byte 0x41, an A,
                // followed by the character 4.
                if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                    !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                  Problem("bad \\x escape");
                  return false;
                }
                flush();
                bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
                i += 2;
                break;
              }
              default:
                Problem(std::string("unknown escape \\") + e);
                return false;
            }
            continue;
          }
          raw += d;
          ++i;
        }
        if (!closed) {
          Problem("missing closing quote");
          return false;
        }
        flush();
        t.text = bytes;
      } else {
        // A word ends only at white space or #, so a quote inside it is an ordinary character: a
        // quoted text needs a space before it.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') {
          t.text += line[i];
          ++i;
        }
      }
      out->push_back(std::move(t));
    }
    return true;
  }

  const std::string& text_;
  std::vector<std::string>* problems_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
};

// Base 0 accepts the C prefixes: 0x10 is 16 and 010 is 8. Trailing characters, as in 12a, and
// values too large for a long give no number.
std::optional<long> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const long v = std::stol(s, &used, 0);
    if (used != s.size()) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// Reads the words from position i as numbers; false when one is not.
bool Numbers(const std::vector<Token>& t, std::size_t i, int count, long* out) {
  // Tokens after the requested ones are left to the caller. On false, out may already hold the
  // numbers read before the bad one.
  if (i + count > t.size()) return false;
  for (int k = 0; k < count; ++k) {
    if (t[i + k].quoted) return false;
    const auto v = Number(t[i + k].text);
    if (!v) return false;
    out[k] = *v;
  }
  return true;
}

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t Short(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The four numbers are top, left, bottom and right, in that order.
Rect RectOf(const long* v) { return Rect{Short(v[0]), Short(v[1]), Short(v[2]), Short(v[3])}; }

std::optional<int16_t> ItemType(const std::string& kind) {
  static const std::map<std::string, int16_t> kinds = {
      {"button", kButtonItem}, {"check", kCheckBoxItem}, {"radio", kRadioButtonItem},
      {"control", kControlItem}, {"static", statText},   {"edit", editText},
      {"user", userItem},        {"icon", iconItem},       {"picture", picItem}};
  const auto it = kinds.find(kind);
  if (it == kinds.end()) return std::nullopt;
  return it->second;
}

std::optional<WindowStyle> Style(const std::string& s) {
  if (s == "document") return WindowStyle::Document;
  if (s == "dialog") return WindowStyle::Dialog;
  if (s == "floating") return WindowStyle::Floating;
  if (s == "modal") return WindowStyle::Modal;
  if (s == "plain") return WindowStyle::Plain;
  return std::nullopt;
}

// The text of one item of a range: %n, %i, %A, %a and %%.
std::string RangeText(const std::string& pattern, int number, int rank) {
  // Single items pass through here too, so a percent sign in front of other text must be written
  // %%. Number is the item's own number and rank its place in the range from 1; letters start over
  // after 26, so rank 27 gives A again. A lone % at the end is kept.
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char c = pattern[++i];
    if (c == 'n') out += std::to_string(number);
    else if (c == 'i') out += std::to_string(rank);
    else if (c == 'A') out += static_cast<char>('A' + (rank - 1) % 26);
    else if (c == 'a') out += static_cast<char>('a' + (rank - 1) % 26);
    else out += c;
  }
  return out;
}

// One item line (or a range of items) of a dialog or an alert.
bool ReadItems(const std::vector<Token>& t, LineReader& in, std::vector<ItemResource>* items) {
  // False makes ReadBlock report the line as unreadable; true after a call of Problem means that a
  // more exact message has been given and the line is skipped.
  const std::string& head = t[0].text;
  long first = 0, last = 0, step = 1;
  // The search starts at the second character, so a leading minus is left as a sign and not taken
  // for a range.
  const std::size_t dash = head.find('-', 1);
  if (dash == std::string::npos) {
    const auto n = Number(head);
    if (!n) return false;
    first = last = *n;
  } else {
    // The form is first-last/step, the step being 1 when left out: 5-20/5 makes items 5, 10, 15
    // and 20.
    const std::size_t slash = head.find('/', dash);
    const auto a = Number(head.substr(0, dash));
    const auto b = Number(head.substr(dash + 1, slash == std::string::npos ? std::string::npos : slash - dash - 1));
    const auto s = slash == std::string::npos ? std::optional<long>(1) : Number(head.substr(slash + 1));
    if (!a || !b || !s || *s < 1 || *b < *a) return false;
    first = *a;
    last = *b;
    step = *s;
  }
  // This also bounds how many items one line can create.
  if (first < 1 || last > 999) {
    in.Problem("item number out of range");
    return true;
  }
  // The item number, the kind and the four coordinates are required; options follow from the
  // seventh token on.
  if (t.size() < 6) return false;
  const auto type = ItemType(t[1].text);
  if (!type) {
    in.Problem("unknown item kind '" + t[1].text + "'");
    return true;
  }
  long r[4];
  if (!Numbers(t, 2, 4, r)) return false;
  ItemResource base;
  base.type = *type;
  base.rect = RectOf(r);
  std::string pattern;
  // The distances between neighbouring items of a range, and how many items fill a line before the
  // next one starts. The count may follow either across or down, and its place decides the order
  // of filling: "across 60 4 down 20" fills rows of four, "down 20 4 across 60" columns of four.
  long acrossStep = 0, downStep = 0, perLine = 0;
  bool columnMajor = false;
  for (std::size_t i = 6; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    if (t[i].quoted) pattern = w;
    else if (w == "disabled") base.enabled = false;
    else if (w == "hidden") base.visible = false;
    else if (w == "value" && i + 1 < t.size() && Number(t[i + 1].text)) base.value = Short(*Number(t[++i].text));
    else if (w == "across" && Numbers(t, i + 1, 1, &acrossStep)) {
      ++i;
      long n = 0;
      // Only one of the two words may carry the count. A second number after the other word is not
      // consumed here and is reported as unexpected on the next pass.
      if (!columnMajor && i + 1 < t.size() && Numbers(t, i + 1, 1, &n)) {
        perLine = n;
        ++i;
      }
    } else if (w == "down" && Numbers(t, i + 1, 1, &downStep)) {
      ++i;
      long n = 0;
      if (perLine == 0 && i + 1 < t.size() && Numbers(t, i + 1, 1, &n)) {
        perLine = n;
        columnMajor = true;
        ++i;
      }
    } else {
      in.Problem("unexpected '" + w + "' in an item line");
      return true;
    }
  }
  int rank = 0;
  for (long n = first; n <= last; n += step, ++rank) {
    ItemResource it = base;
    it.number = static_cast<int>(n);
    it.text = RangeText(pattern, it.number, rank + 1);
    // A single item stays at its written rectangle, whatever steps the line gives.
    if (first != last) {
      const long line = perLine > 0 ? rank / perLine : 0;
      const long place = perLine > 0 ? rank % perLine : rank;
      const long col = columnMajor ? line : place;
      const long row = columnMajor ? place : line;
      const int16_t dh = Short(col * acrossStep), dv = Short(row * downStep);
      it.rect = Rect{static_cast<int16_t>(base.rect.top + dv), static_cast<int16_t>(base.rect.left + dh),
                     static_cast<int16_t>(base.rect.bottom + dv), static_cast<int16_t>(base.rect.right + dh)};
    }
    items->push_back(std::move(it));
  }
  return true;
}

// Items are kept in number order; a number given twice is a mistake in the file.
void SortItems(WindowResource* w, LineReader& in) {
  // Sorting puts equal numbers side by side, which the comparison of neighbours below relies on.
  // The sort is stable, so items with the same number stay in the order of the text; they are
  // reported but both kept.
  std::stable_sort(w->items.begin(), w->items.end(),
                   [](const ItemResource& a, const ItemResource& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < w->items.size(); ++i)
    if (w->items[i].number == w->items[i - 1].number)
      in.Problem("item " + std::to_string(w->items[i].number) + " given twice in resource " + std::to_string(w->id));
}

// Lines up to "end" for the block opened by a strings, menu, dialog or alert line.
template <class F>
void ReadBlock(LineReader& in, F&& line) {
  std::vector<Token> t;
  // A block ends only at its own "end". When that is absent, the resources that follow are taken
  // as lines of this block up to the end of the text.
  while (in.Next(&t)) {
    if (!t[0].quoted && t[0].text == "end") return;
    if (!line(t)) in.Problem("cannot read '" + t[0].text + "'");
  }
  in.Problem("missing 'end'");
}

void ReadStrings(LineReader& in, int16_t id, Store& s) {
  StringListResource list;
  list.id = id;
  ReadBlock(in, [&](const std::vector<Token>& t) {
    if (!t[0].quoted || t.size() != 1) return false;
    // The limit counts Mac Roman bytes after conversion, and it lets GetStringListBlock store each
    // length in one byte. A string that is too long is left out, so those after it move down one
    // index.
    if (t[0].text.size() > 255) {
      in.Problem("a string of a list holds at most 255 characters");
      return true;
    }
    list.strings.push_back(t[0].text);
    return true;
  });
  // Replaces a list of the same id as a whole; nothing is merged.
  s.strings[id] = std::move(list);
}

void ReadMenu(LineReader& in, int16_t id, const std::string& title, Store& s) {
  MenuResource m;
  m.id = id;
  m.title = title;
  ReadBlock(in, [&](const std::vector<Token>& t) {
    MenuItemResource item;
    if (!t[0].quoted && t[0].text == "separator" && t.size() == 1) {
      item.separator = true;
      item.enabled = false;
      m.items.push_back(item);
      return true;
    }
    if (t[0].quoted || t[0].text != "item" || t.size() < 2 || !t[1].quoted) return false;
    item.text = t[1].text;
    for (std::size_t i = 2; i < t.size(); ++i) {
      const std::string& w = t[i].text;
      // The length is counted in bytes. A character outside ASCII must be quoted, which turns it
      // into one Mac Roman byte; as a bare word it stays UTF-8, has several bytes and fails the
      // test.
      if (w == "key" && i + 1 < t.size() && t[i + 1].text.size() == 1) item.key = t[++i].text[0];
      else if (w == "mark" && i + 1 < t.size() && t[i + 1].text.size() == 1) item.mark = t[++i].text[0];
      else if (w == "option") item.option = true;
      else if (w == "shift") item.shift = true;
      else if (w == "disabled") item.enabled = false;
      else return false;
    }
    // The item is added only after all its options were understood, so an unknown word drops the
    // whole item and not just the option.
    m.items.push_back(std::move(item));
    return true;
  });
  s.menus[id] = std::move(m);
}

// window / dialog / alert heads.
bool ReadWindowHead(const std::vector<Token>& t, LineReader& in, WindowResource* w) {
  // Tokens 0 and 1 are the kind and the id. An alert has no title, so its rectangle starts at
  // token 2, and that of a window or dialog at token 3.
  std::size_t i = 2;
  if (w->kind != WindowResource::Alert) {
    if (t.size() < 3 || !t[2].quoted) return false;
    w->title = t[2].text;
    i = 3;
  }
  long r[4];
  if (!Numbers(t, i, 4, r)) return false;
  w->bounds = RectOf(r);
  for (i += 4; i < t.size(); ++i) {
    const std::string& word = t[i].text;
    long v[6];
    if (const auto st = Style(word)) w->style = *st;
    else if (word == "visible") w->visible = true;
    else if (word == "hidden") w->visible = false;
    else if (word == "goaway") w->goAway = true;
    else if (word == "grow") w->grow = true;
    else if (word == "refcon" && Numbers(t, i + 1, 1, v)) {
      w->refCon = static_cast<int32_t>(v[0]);
      ++i;
    } else if (word == "default" && Numbers(t, i + 1, 1, v)) {
      w->defaultItem = static_cast<int>(v[0]);
      ++i;
    } else if (word == "cancel" && Numbers(t, i + 1, 1, v)) {
      w->cancelItem = static_cast<int>(v[0]);
      ++i;
    } else if (word == "panel" && i + 6 < t.size() && Numbers(t, i + 2, 5, v)) {
      // The order is: panel, kind, string list, right, bottom, left slot, top slot. The kind is a
      // word, so the five numbers start two tokens after "panel".
      const std::string& kind = t[i + 1].text;
      const int k = kind == "radio" ? 1 : kind == "push" ? 2 : kind == "check" ? 3 : -1;
      if (k < 0) {
        in.Problem("unknown panel kind '" + kind + "'");
        return true;
      }
      // These 64 ids are stored as 0 to 63, which just fits the six bits PanelRefCon gives the
      // list.
      if (v[0] < 300 || v[0] > 363) {
        in.Problem("a panel's string list is 300 to 363");
        return true;
      }
      // Each field has its bits in the reference constant: a larger value would be cut.
      if (v[1] < 0 || v[1] > 511 || v[2] < 0 || v[2] > 511 || v[3] < 0 || v[3] > 7 || v[4] < 0 || v[4] > 3) {
        in.Problem("a panel's limits are 0 to 511 pixels, its left slot 0 to 7 and its top slot 0 to 3");
        return true;
      }
      // Shares the field with the refcon option: when a line has both, the later one wins.
      w->refCon = PanelRefCon(k, static_cast<int>(v[0] - 300), static_cast<int>(v[1]), static_cast<int>(v[2]),
                              static_cast<int>(v[3]), static_cast<int>(v[4]));
      i += 6;
    } else {
      in.Problem("unexpected '" + word + "'");
      return true;
    }
  }
  return true;
}

void Parse(const std::string& text, Store& s) {
  LineReader in(text, &s.problems);
  std::vector<Token> t;
  while (in.Next(&t)) {
    const std::string& kind = t[0].text;
    long idValue = 0;
    // The order of the tests matters: the id is compared only after Numbers has filled it in.
    if (t[0].quoted || t.size() < 2 || !Numbers(t, 1, 1, &idValue) || idValue < INT16_MIN || idValue > INT16_MAX) {
      in.Problem("expected a resource kind and its id");
      continue;
    }
    const int16_t id = static_cast<int16_t>(idValue);
    if (kind == "strings" && t.size() == 2) {
      ReadStrings(in, id, s);
    } else if (kind == "menu" && t.size() == 3 && t[2].quoted) {
      ReadMenu(in, id, t[2].text, s);
    } else if (kind == "window" || kind == "dialog" || kind == "alert") {
      WindowResource w;
      w.kind = kind == "window" ? WindowResource::Window : kind == "dialog" ? WindowResource::Dialog : WindowResource::Alert;
      w.id = id;
      // Only a default: a style word on the head line replaces it.
      if (w.kind == WindowResource::Dialog) w.style = WindowStyle::Dialog;
      if (w.kind == WindowResource::Alert) w.style = WindowStyle::Modal;
      if (!ReadWindowHead(t, in, &w)) {
        in.Problem("cannot read the " + kind + " line");
        // A window has no block, so its bad line can simply be skipped. A dialog or alert goes on,
        // so that its item lines are consumed up to "end" and not taken for new declarations; it
        // is stored with whatever the head yielded.
        if (w.kind == WindowResource::Window) continue;
      }
      if (w.kind == WindowResource::Window) {
        s.windows[id] = std::move(w);
        continue;
      }
      // ReadItems takes the first token for a number or range without looking at its quotes, so a
      // quoted one is turned away here.
      ReadBlock(in, [&](const std::vector<Token>& line) { return !line[0].quoted && ReadItems(line, in, &w.items); });
      SortItems(&w, in);
      (w.kind == WindowResource::Dialog ? s.dialogs : s.alerts)[id] = std::move(w);
    } else if (kind == "cursor" && t.size() >= 3 && t[2].quoted) {
      CursorResource c;
      c.id = id;
      c.name = t[2].text;
      long hot[2];
      // The vertical coordinate comes first. A cursor line with other extra words is reported, yet
      // the cursor is still stored with its default hotspot.
      if (t.size() == 6 && t[3].text == "hotspot" && Numbers(t, 4, 2, hot)) {
        c.hotV = Short(hot[0]);
        c.hotH = Short(hot[1]);
      } else if (t.size() != 3) {
        in.Problem("cannot read the cursor line");
      }
      s.cursors[id] = std::move(c);
    } else {
      in.Problem("unknown declaration '" + kind + "'");
    }
  }
}

// Every access that needs the parsed tables goes through here, so the built-in text is read once,
// at the first use.
Store& loaded() {
  Store& s = store();
  if (!s.loaded) {
    s.loaded = true;
    Parse(std::string(reinterpret_cast<const char*>(kResourceText), kResourceTextSize), s);
  }
  return s;
}

// The pointer refers to the entry in the table itself. Adding other resources does not move it,
// since map nodes stay in place; adding the same id changes what it points at, and removing that
// resource or resetting the tables ends its life.
template <class T>
const T* Find(const std::map<int16_t, T>& m, int16_t id) {
  const auto it = m.find(id);
  if (it == m.end()) {
    lastError() = resNotFound;
    return nullptr;
  }
  lastError() = 0;
  return &it->second;
}

// The ids come in ascending order, the order of the map.
template <class T>
std::vector<int16_t> Ids(const std::map<int16_t, T>& m) {
  std::vector<int16_t> ids;
  for (const auto& [id, r] : m) ids.push_back(id);
  return ids;
}

}  // namespace

const StringListResource* GetStringList(int16_t id) { return Find(loaded().strings, id); }
const MenuResource* GetMenuResource(int16_t id) { return Find(loaded().menus, id); }
const WindowResource* GetWindowResource(int16_t id) { return Find(loaded().windows, id); }
const WindowResource* GetDialogResource(int16_t id) { return Find(loaded().dialogs, id); }
const WindowResource* GetAlertResource(int16_t id) { return Find(loaded().alerts, id); }
const CursorResource* GetCursorResource(int16_t id) { return Find(loaded().cursors, id); }
int ResError() { return lastError(); }

// The index counts from 1. Both a missing list and an index out of range give an empty string, but
// only the missing list sets the error; after a bad index ResError() is 0.
std::string GetIndString(int16_t id, int index) {
  const StringListResource* list = GetStringList(id);
  if (list == nullptr || index < 1 || index > static_cast<int>(list->strings.size())) return std::string();
  return list->strings[static_cast<std::size_t>(index - 1)];
}

// Builds a fresh block: a two-byte count in the machine's byte order, then each string behind its
// length byte. A list of "Yes" and "No" takes 2 + 4 + 3 = 9 bytes. The block is a copy, so
// changing it leaves the table alone, and the caller gives it back with ReleaseResource.
Handle GetStringListBlock(int16_t id) {
  const StringListResource* list = GetStringList(id);
  if (list == nullptr) return nullptr;
  Size size = 2;
  for (const std::string& s : list->strings) size += 1 + static_cast<Size>(s.size());
  Handle h = NewBlock(size);
  if (h == nullptr) {
    // Lets the caller tell a failed allocation from an unknown id, as both return null.
    lastError() = memFullErr;
    return nullptr;
  }
  char* p = *h;
  const auto count = static_cast<int16_t>(list->strings.size());
  std::memcpy(p, &count, sizeof count);
  p += 2;
  for (const std::string& s : list->strings) {
    *p++ = static_cast<char>(static_cast<unsigned char>(s.size()));
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  return h;
}

void ReleaseResource(Handle h) {
  if (h != nullptr) DisposeBlock(h);
}

std::vector<int16_t> StringListIds() { return Ids(loaded().strings); }
std::vector<int16_t> MenuIds() { return Ids(loaded().menus); }
std::vector<int16_t> DialogIds() { return Ids(loaded().dialogs); }

// From the lowest bit up: kind 2 bits, list 6, right 9, bottom 9, left slot 3, top slot 2. That
// makes 31, so the sign bit stays clear and the result is never negative. Kind 1, list 3, right
// 200, bottom 100 and both slots 0 give 1 + 12 + 51200 + 13107200 = 13158413. Larger values are
// cut by the masks, so the caller checks the ranges first.
int32_t PanelRefCon(int kind, int list, int right, int bottom, int leftSlot, int topSlot) {
  const uint32_t m = (static_cast<uint32_t>(kind) & 3u) | ((static_cast<uint32_t>(list) & 63u) << 2) |
                     ((static_cast<uint32_t>(right) & 511u) << 8) | ((static_cast<uint32_t>(bottom) & 511u) << 17) |
                     ((static_cast<uint32_t>(leftSlot) & 7u) << 26) | ((static_cast<uint32_t>(topSlot) & 3u) << 29);
  return static_cast<int32_t>(m);
}

// The list grows with each text added and is emptied only by ResetResources, which then fills it
// again from the built-in text.
const std::vector<std::string>& ResourceProblems() { return loaded().problems; }

namespace {
// Starts at 1, so a caller that remembers 0 sees a difference on its first comparison. The first
// parse of the built-in text does not raise it.
uint64_t gGeneration = 1;
}  // namespace

uint64_t ResourcesGeneration() { return gGeneration; }

void AddResourceText(const std::string& utf8Text) {
  // loaded() reads the built-in text first if that has not happened yet, so the added text is the
  // one that wins for an id found in both. Its problems are numbered from its own first line.
  Parse(utf8Text, loaded());
  ++gGeneration;
}

void RemoveResource(const std::string& kind, int16_t id) {
  // Raised even when the kind is unknown or the id absent, so a new generation does not prove that
  // a table differs.
  ++gGeneration;
  Store& s = loaded();
  if (kind == "strings") s.strings.erase(id);
  else if (kind == "menu") s.menus.erase(id);
  else if (kind == "window") s.windows.erase(id);
  else if (kind == "dialog") s.dialogs.erase(id);
  else if (kind == "alert") s.alerts.erase(id);
  else if (kind == "cursor") s.cursors.erase(id);
}

void ResetResources() {
  ++gGeneration;
  // The fresh store is marked as not loaded, which makes the next call parse the built-in text
  // again. Added resources vanish, removed ones return, and pointers from earlier lookups must no
  // longer be used.
  store() = Store{};
  loaded();
}

}  // namespace plat

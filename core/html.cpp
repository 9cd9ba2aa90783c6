#include "core/html.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "core/window_table.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/resources.h"

CStringTable p_Diacritical;
Handle p_HTMLdiacritical;
Handle p_HTMLchar1;
Handle p_HTMLchar2;

// The character each decimal entity from 32 to 255 stands for (0: none): ISO 8859-1
// moved to Mac Roman where Mac Roman has the character, and at 128 to 159 the Mac
// Roman characters that ISO 8859-1 lacks.
const unsigned char HTMLlatin[224] = {
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 40
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x00, 0x5F,  // 50
    0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,  // 60
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x00,  // 70
    0xA5, 0xAA, 0xAD, 0xB0, 0xB3, 0xB7, 0xBA, 0xBD, 0xC3, 0xC5, 0xC9, 0xD1, 0xD4, 0xD9, 0xDA, 0xB6,  // 80
    0xC6, 0xCE, 0xE2, 0xE3, 0xE3, 0xE4, 0xF0, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFE, 0xFF, 0xF5, 0xC4,  // 90
    0x00, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x7C, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x00, 0xA8, 0x00,  // A0
    0xA1, 0xB1, 0xD3, 0xD2, 0x00, 0xB5, 0x00, 0xE1, 0xFE, 0xD5, 0xBC, 0xC8, 0xB9, 0xB8, 0xB2, 0xC0,  // B0
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,  // C0
    0x00, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0xD7, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x59, 0x00, 0xA7,  // D0
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,  // E0
    0x00, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x79, 0x00, 0xD8,  // F0
};

void InitHTMLGlobals() {
  p_Diacritical = nullptr;
  p_HTMLdiacritical = p_HTMLchar1 = p_HTMLchar2 = nullptr;
}

namespace {

constexpr int16_t kEntityList = 307;

// A block of the locked tables, made outside the accounting as the string tables are.
Handle LockedBlock(plat::Size n) {
  Handle h = plat::NewBlock(n);
  if (h != nullptr) {
    std::memset(*h, 0, static_cast<std::size_t>(n));
    plat::LockBlock(h, true);
  }
  return h;
}

// The tables never change once made: a start-up made again in the same process (a
// new input of a fuzz harness) takes them as they are, while the memory layer still
// holds them (plat::KeepBlock).
struct KeptTables {
  uint64_t generation = 0;   // plat::KeptBlocksGeneration() when made; 0: none
  CStringTable names = nullptr;
  Handle diacritical = nullptr, char1 = nullptr, char2 = nullptr;
};
KeptTables gKept;

void KeepTables() {
  KeepHandleTable(p_Diacritical, kHTMLentityCount);
  for (const Handle h : {p_HTMLdiacritical, p_HTMLchar1, p_HTMLchar2}) KeepHandle(h);
  gKept = {plat::KeptBlocksGeneration(), p_Diacritical, p_HTMLdiacritical, p_HTMLchar1, p_HTMLchar2};
}

}  // namespace

ReturnCode MakeHTMLTables() {
  if (gKept.generation == plat::KeptBlocksGeneration()) {
    p_Diacritical = gKept.names;
    p_HTMLdiacritical = gKept.diacritical;
    p_HTMLchar1 = gKept.char1;
    p_HTMLchar2 = gKept.char2;
    return OK;
  }
  const plat::StringListResource* list = plat::GetStringList(kEntityList);
  if (list == nullptr || list->strings.size() != 2 * kHTMLentityCount) {
    Alert1("Error in resource string list of HTML entities");
    return ABORT;
  }
  // Start-up may run again (the tests do): the tables of an earlier run are gone with
  // its blocks, and the new ones replace them.
  p_Diacritical = reinterpret_cast<CStringTable>(LockedBlock(kHTMLentityCount * sizeof(CStringHandle)));
  p_HTMLdiacritical = LockedBlock(kHTMLentityCount);
  p_HTMLchar1 = LockedBlock(kHTMLentityCount);
  p_HTMLchar2 = LockedBlock(256);
  if (!p_Diacritical || !p_HTMLdiacritical || !p_HTMLchar1 || !p_HTMLchar2) return ABORT;
  for (int i = 0; i < kHTMLentityCount; ++i) {
    const std::string& name = list->strings[static_cast<std::size_t>(2 * i)];
    const std::string& ch = list->strings[static_cast<std::size_t>(2 * i + 1)];
    if (name.empty() || ch.size() != 1) {
      Alert1("Error in resource string list of HTML entities");
      return ABORT;
    }
    Handle h = LockedBlock(static_cast<plat::Size>(name.size() + 1));
    if (h == nullptr) return ABORT;
    std::memcpy(*h, name.c_str(), name.size() + 1);
    (*p_Diacritical)[i] = reinterpret_cast<CStringHandle>(h);
    (*p_HTMLdiacritical)[i] = ch[0];
    (*p_HTMLchar1)[i] = ch[0];
  }
  std::memcpy(*p_HTMLchar2 + 32, HTMLlatin, sizeof HTMLlatin);
  KeepTables();
  return OK;
}

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The character of decimal entity n (32 to 255), 0 when none.
unsigned char DecimalEntityChar(int n) {
  if (n < 32 || n > 255) return 0;
  if (p_HTMLchar2 != nullptr && MyGetHandleSize(p_HTMLchar2) >= 256) return static_cast<unsigned char>((*p_HTMLchar2)[n]);
  return HTMLlatin[n - 32];
}

// The number of the first decimal entity from 32 that holds c, or 0.
int DecimalEntityOf(unsigned char c) {
  for (int n = 32; n < 256; ++n)
    if (DecimalEntityChar(n) == c) return n;
  return 0;
}

bool IsWhiteCode(char32_t u) { return u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r'; }

// A character that neither entity table holds (the dagger, the en dash, the ligatures,
// control characters...) is written as a hexadecimal reference to its Unicode code
// point: a browser shows it, and the reader gives back the same byte. The decimal
// numbers keep the meaning the decimal table gives them, which is not Unicode's.
std::string HexReference(unsigned char c) {
  const char32_t u = c < 0x80 ? c : macroman::kHigh[c - 0x80];
  char s[16];
  std::snprintf(s, sizeof s, "&#x%lX;", static_cast<unsigned long>(u));
  return s;
}

// What a numeric reference stands for.
struct Referenced {
  char ch = 0;         // its Mac Roman character, 0 when none
  char32_t lost = 0;   // else the code point that Mac Roman has no form for, 0 when none
};

constexpr int64_t kBeyondUnicode = 0x110000;

// The reference's number from its digits (at most six hexadecimal ones), kept from
// growing past kBeyondUnicode; -1 when they are no number of that base.
int64_t ReferenceNumber(const std::string& digits, int base) {
  if (digits.empty() || (base == 16 && digits.size() > 6)) return -1;
  int64_t n = 0;
  for (const char d : digits) {
    const auto x = static_cast<unsigned char>(d);
    if (base == 16 ? !std::isxdigit(x) : !std::isdigit(x)) return -1;
    n = std::min<int64_t>(n * base + (std::isdigit(x) ? x - '0' : std::toupper(x) - 'A' + 10), kBeyondUnicode);
  }
  return n;
}

// The character of a numeric reference (the text after "&#"): a hexadecimal one is
// Unicode; a decimal one up to 255 has the decimal table's meaning, a larger one is
// Unicode. NUL and white space, which HTML writes otherwise, and the numbers the
// decimal table leaves out stand for nothing; a number beyond Unicode stands for
// U+FFFD, as a malformed UTF-8 sequence does.
Referenced ReadNumericReference(const std::string& body) {
  const bool hex = !body.empty() && (body[0] == 'x' || body[0] == 'X');
  const int64_t n = ReferenceNumber(hex ? body.substr(1) : body, hex ? 16 : 10);
  if (n < 0) return {};
  if (!hex && n <= 255) return {static_cast<char>(DecimalEntityChar(static_cast<int>(n))), 0};
  const auto u = static_cast<char32_t>(n);
  if (u == 0 || IsWhiteCode(u)) return {};
  if (n >= kBeyondUnicode || (u >= 0xD800 && u <= 0xDFFF)) return {0, 0xFFFD};
  const int b = macroman::FromCodePoint(u);
  if (b > 0) return {static_cast<char>(b), 0};
  return {0, u};
}

int EntityCount() {
  if (p_Diacritical == nullptr || p_HTMLchar1 == nullptr) return 0;
  const int names = HandleCount(p_Diacritical);
  const int chars = static_cast<int>(MyGetHandleSize(p_HTMLchar1));
  const int n = names < chars ? names : chars;
  return n < kHTMLentityCount ? n : kHTMLentityCount;
}

// The name of the first named entity of c, or null.
const char* NamedEntityOf(unsigned char c) {
  const int n = EntityCount();
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>((*p_HTMLchar1)[i]) == c && (*p_Diacritical)[i]) return *(*p_Diacritical)[i];
  return nullptr;
}

// The character of the named entity, or 0 when the name is not in the table.
char CharOfEntity(const std::string& name) {
  const int n = EntityCount();
  for (int i = 0; i < n; ++i)
    if ((*p_Diacritical)[i] && name == *(*p_Diacritical)[i]) return (*p_HTMLchar1)[i];
  return 0;
}

bool StartsWithNoCase(const char* s, int32_t n, const char* word) {
  const int32_t k = static_cast<int32_t>(std::strlen(word));
  if (n < k) return false;
  for (int32_t i = 0; i < k; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

}  // namespace

int GoodHTMLchar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return 0;
  if (std::isalnum(u)) return 1;
  return std::ispunct(u) && c != '"' && c != '&' && c != '<' && c != '>' ? 1 : 0;
}

int NeedsHTMLConversion(CStringHandle text) {
  if (text == nullptr) return 0;
  const Size n = MyGetHandleSize(text);
  for (Size i = 0; i < n && (*text)[i] != '\0'; ++i)
    if ((*text)[i] != '\r' && !GoodHTMLchar((*text)[i])) return 1;
  return 0;
}

ReturnCode MacToHTML(int mode, CStringHandle* p_text, int wrap) {
  if (p_text == nullptr || *p_text == nullptr || MyGetHandleSize(*p_text) < 1) return OK;
  const std::string text(**p_text, strnlen(**p_text, static_cast<std::size_t>(MyGetHandleSize(*p_text))));
  if (text.empty()) return OK;
  std::string out = wrap ? "<HTML>" : "";
  std::size_t sinceBreak = 0;
  for (const char c : text) {
    if (!wrap && IsWhite(c) && sinceBreak > 80) {
      out += mode == 1 ? "\r\n" : "\r";
      sinceBreak = 0;
      continue;
    }
    std::string piece;
    if (GoodHTMLchar(c)) {
      piece = c;
    } else if (!IsWhite(c)) {
      // The ellipsis too is written as its entity, so that it comes back as itself.
      const char* name = NamedEntityOf(static_cast<unsigned char>(c));
      const int n = name ? 0 : DecimalEntityOf(static_cast<unsigned char>(c));
      if (name) piece = std::string("&") + name + ";";
      else if (n) piece = "&#" + std::to_string(n) + ";";
      else piece = HexReference(static_cast<unsigned char>(c));
    } else {
      piece = (c == ' ' || c == '\t') ? " " : "<BR>";
    }
    out += piece;
    sinceBreak += piece.size();
  }
  if (wrap) out += "</HTML>";
  CStringHandle h = *p_text;
  if (MySetHandleSize(&h, static_cast<Size>(out.size() + 1)) != OK) return ABORT;
  std::memcpy(*h, out.c_str(), out.size() + 1);
  *p_text = h;
  return OK;
}

bool BeginsWithHTMLHead(const char* text, int32_t length) {
  if (text == nullptr) return false;
  int32_t i = 0;
  while (i < length && (IsWhite(text[i]) || text[i] == '\0')) ++i;
  const char* s = text + i;
  const int32_t n = length - i;
  if (n < 2 || s[0] != '<') return false;
  auto tagEnds = [&](int32_t k) { return k < n && (s[k] == '>' || IsWhite(s[k])); };
  if (StartsWithNoCase(s, n, "<HTML")) return tagEnds(5);
  if (StartsWithNoCase(s, n, "<HEAD")) return tagEnds(5);
  if (StartsWithNoCase(s, n, "<!DOCTYPE")) {
    int32_t k = 9;
    while (k < n && IsWhite(s[k])) ++k;
    return StartsWithNoCase(s + k, n - k, "HTML");
  }
  return false;
}

ReturnCode CheckHTML(int w, char* block, int32_t* p_length, int* p_ishtml, std::u32string* p_lost) {
  if (block == nullptr || p_length == nullptr || p_ishtml == nullptr || *p_length <= 0) return OK;
  const int32_t n = *p_length;
  if (!*p_ishtml) {
    // Only a text that begins as an HTML page is read as one: a plain document may hold
    // "&x;" or "</b>" in its own right.
    if (!BeginsWithHTMLHead(block, n)) return OK;
    if (w == wScrap && Answer("Interpret HTML", 'Y') != YES) return OK;
    *p_ishtml = 1;
  }

  bool htmlMode = true;
  bool blankFromCR = false;   // the last character written is a blank that a CR became
  char previous = '\0';       // the previous character read
  int32_t o = 0;              // the output never overtakes the input
  int32_t i = 0;
  auto put = [&](char c) {
    block[o++] = c;
    blankFromCR = false;
  };
  // The marks of the result with what they stand for, in text order: those of the
  // text that stay, and those of the references that Mac Roman can't hold. The text
  // is kept as read, since the output overwrites it.
  const std::string input = p_lost != nullptr ? std::string(block, static_cast<std::size_t>(n)) : std::string();
  std::u32string lost;
  int32_t counted = 0;          // input characters whose marks are counted
  std::size_t marksBefore = 0;  // marks of the input before counted
  auto keepMark = [&](int32_t at) {
    if (p_lost == nullptr) return;
    for (; counted < at; ++counted)
      if (input[static_cast<std::size_t>(counted)] == macroman::kReplacedChar) ++marksBefore;
    // A mark that the caller did not know of stays unknown: the count then tells.
    if (marksBefore < p_lost->size()) lost += (*p_lost)[marksBefore];
  };
  auto pass = [&](int32_t at, char c) {
    if (c == macroman::kReplacedChar) keepMark(at);
    put(c);
  };
  // A line break made from a tag takes the place of the blank that the line end
  // before the tag became.
  auto lineBreaks = [&](int count) {
    if (blankFromCR && o > 0) --o;
    for (int k = 0; k < count; ++k) put('\r');
  };
  while (i < n) {
    const char c = block[i];
    if (htmlMode && c == '\r') {
      const bool drop = i == 0 || previous == '>';
      previous = c;
      ++i;
      if (!drop) {
        put(' ');
        blankFromCR = true;
      }
      continue;
    }
    if (htmlMode && c == '\n') {
      previous = c;
      ++i;
      continue;
    }
    if (c == '<') {
      int32_t j = i + 1;
      while (j < n && block[j] != '>') ++j;
      if (j >= n) break;   // the block ends inside the tag: the tag is dropped
      const int32_t tagStart = i + 1;
      std::string tag(block + i + 1, static_cast<std::size_t>(j - i - 1));
      std::string upper = tag;
      for (char& t : upper) t = static_cast<char>(std::toupper(static_cast<unsigned char>(t)));
      const std::string key = upper.substr(0, 80);
      previous = '>';
      i = j + 1;
      if (key == "/HTML") {
        htmlMode = false;
        continue;
      }
      if (!htmlMode) {
        if (key == "HTML") {
          htmlMode = true;
          continue;
        }
        // The copy is as long as the tag: it fits where the tag was.
        put('<');
        for (std::size_t k = 0; k < upper.size(); ++k) pass(tagStart + static_cast<int32_t>(k), upper[k]);
        put('>');
        continue;
      }
      if (key == "TITLE") {
        // The title is dropped up to the next tag, which is read as any other.
        while (i < n && block[i] != '<') ++i;
        continue;
      }
      bool closingHeading = key.size() > 2 && key[0] == '/' && key[1] == 'H';
      for (std::size_t k = 2; closingHeading && k < key.size(); ++k)
        closingHeading = std::isdigit(static_cast<unsigned char>(key[k])) != 0;
      if (key == "BR" || key == "/UL" || key == "LI" || closingHeading) lineBreaks(1);
      else if (key == "P" || key == "HR") lineBreaks(2);
      continue;
    }
    if (htmlMode && c == '&') {
      int32_t j = i + 1;
      while (j < n && block[j] != ';') ++j;
      if (j >= n) break;   // not closed before the end: dropped
      const std::string body(block + i + 1, static_cast<std::size_t>(j - i - 1));
      previous = ';';
      i = j + 1;
      Referenced r;
      if (!body.empty() && body[0] == '#') r = ReadNumericReference(body.substr(1));
      else if (!body.empty()) r.ch = CharOfEntity(body);
      // A character that Mac Roman lacks is marked, as a document's UTF-8 text marks it;
      // an unknown entity, and one that stands for no character, are dropped.
      if (r.ch != 0) {
        put(r.ch);
      } else if (r.lost != 0) {
        put(macroman::kReplacedChar);
        lost += r.lost;
      }
      continue;
    }
    pass(i, c);
    previous = c;
    ++i;
  }
  *p_length = o;
  if (p_lost != nullptr) *p_lost = std::move(lost);
  return OK;
}

namespace {

// DOS code -> Mac Roman code, for the codes that differ.
constexpr unsigned char kDosCodes[] = {
    0x0A, 0x15, 0x60, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
    0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B,
    0x9C, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xAA, 0xAD, 0xAE, 0xAF,
    0xB0, 0xC4, 0xC5, 0xD8, 0xE0, 0xE1, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEC, 0xED, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7, 0xF8, 0xFB, 0xFE};
constexpr unsigned char kMacCodes[] = {
    0x0D, 0xA4, 0xD4, 0xC6, 0x82, 0x9F, 0x8E, 0x89, 0x8A, 0x88, 0x8C, 0x8D, 0x90, 0x91, 0x8F, 0x95,
    0x94, 0x93, 0x80, 0x81, 0x83, 0xBE, 0xAE, 0x99, 0x9A, 0x98, 0x9E, 0x9D, 0xD8, 0x85, 0x86, 0xA2,
    0xA3, 0xB4, 0xC4, 0x87, 0x92, 0x97, 0x9C, 0x96, 0x84, 0xBB, 0xBC, 0xC0, 0xC2, 0xC1, 0xC7, 0xC8,
    0xAA, 0xD1, 0xA0, 0xAD, 0xB9, 0xA7, 0x8B, 0xB7, 0xB6, 0xB5, 0x8D, 0xA8, 0xBD, 0xB0, 0xAF, 0xA6,
    0xD7, 0xB1, 0xB3, 0xB2, 0xBA, 0xD6, 0xC5, 0xA1, 0xC3, 0xA5};
static_assert(sizeof kDosCodes == sizeof kMacCodes);

// A byte's code in the other character set, looked up at once: a document is
// converted a character at a time. Where two codes read as one, the first wins.
struct CodeMap {
  unsigned char to[256] = {};
};

constexpr CodeMap MakeCodeMap(const unsigned char (&from)[sizeof kDosCodes], const unsigned char (&to)[sizeof kDosCodes]) {
  CodeMap map;
  bool taken[256] = {};
  for (int c = 0; c < 256; ++c) map.to[c] = static_cast<unsigned char>(c);
  for (std::size_t k = 0; k < sizeof kDosCodes; ++k)
    if (!taken[from[k]]) {
      map.to[from[k]] = to[k];
      taken[from[k]] = true;
    }
  return map;
}

constexpr CodeMap kDosToMac = MakeCodeMap(kDosCodes, kMacCodes);
constexpr CodeMap kMacToDos = MakeCodeMap(kMacCodes, kDosCodes);

}  // namespace

ReturnCode DOStoMac(char* p_c) {
  if (p_c == nullptr) return OK;
  // Every other byte stays.
  *p_c = static_cast<char>(kDosToMac.to[static_cast<unsigned char>(*p_c)]);
  return OK;
}

ReturnCode MacToDOS(char* p_c) {
  if (p_c == nullptr || *p_c == '\r' || *p_c == '\n') return OK;   // line ends are the writer's
  // The first DOS code of a Mac Roman one that two DOS codes read as; every other byte stays.
  *p_c = static_cast<char>(kMacToDos.to[static_cast<unsigned char>(*p_c)]);
  return OK;
}

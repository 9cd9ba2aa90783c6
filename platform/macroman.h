#pragma once
// Text inside the program is Mac Roman; these are the conversions at its edges.
// The "_mr" literal lets the code spell its messages in plain UTF-8 while the
// program holds their exact Mac Roman bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace macroman {

// Unicode code point of each Mac Roman byte 0x80..0xFF.
inline constexpr char32_t kHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// The Mac Roman byte of a code point, or -1 when it has none.
constexpr int FromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c == 0x00A4) return 0xDB;  // the old currency sign shares the euro's byte
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns 0xFFFD for a malformed sequence.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += len;
  return c;
}

// Stands in a text for a character that Mac Roman has no form for. A control
// character that no keyboard types, so that it can't be taken for anything a person
// wrote (a '?' would read as a wildcard); shown as U+FFFD.
inline constexpr char kReplacedChar = '\x1A';

// UTF-8 text to Mac Roman; each character without a Mac Roman form (U+FFFD and
// malformed sequences too) becomes kReplacedChar, its code point appended to *p_lost
// when it is given.
std::string FromUtf8(std::string_view utf8, std::u32string* p_lost = nullptr);
// Mac Roman text to UTF-8; kReplacedChar becomes U+FFFD.
std::string ToUtf8(std::string_view macroman);
// A Mac Roman text as a terminal or a text editor takes it: UTF-8, its CR (and CR LF)
// line ends as LF, and a text that is not empty ended by one.
std::string ToUtf8Lines(std::string_view macroman);
// True when the bytes are well-formed UTF-8 with at least one non-ASCII sequence.
bool LooksLikeUtf8(std::string_view bytes);

// Compile-time conversion behind the "_mr" literal.
template <std::size_t N>
struct Literal {
  char bytes[N]{};
  consteval Literal(const char (&utf8)[N]) {
    const std::string_view s(utf8, N - 1);
    std::size_t i = 0, o = 0;
    while (i < s.size()) {
      const int b = FromCodePoint(DecodeUtf8(s, i));
      if (b < 0) throw "character without a Mac Roman form";  // a compile error
      bytes[o++] = static_cast<char>(b);
    }
  }
};

}  // namespace macroman

// "Ignored…"_mr is the NUL-terminated Mac Roman text "Ignored\xC9".
template <macroman::Literal L>
consteval const char* operator""_mr() {
  return L.bytes;
}

/*
 * Converts text between UTF-8 and Mac Roman through the code point table and decoder of the
 * header. The functions share no state; a character lost on the way in leaves a marker byte, which
 * the way out shows as U+FFFD.
 */
#include "platform/macroman.h"

namespace macroman {

std::string FromUtf8(std::string_view utf8, std::u32string* p_lost) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Moves i on by at least one byte, so the loop ends; a malformed sequence is skipped bytewise:
    // a final E2 82 gives two markers.
    const char32_t c = DecodeUtf8(utf8, i);
    const int b = FromCodePoint(c);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    out.push_back(kReplacedChar);
    if (p_lost != nullptr) p_lost->push_back(c);
  }
  return out;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == kReplacedChar) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    if (b < 0x80) {
      out.push_back(ch);
      continue;
    }
    // No table entry exceeds 0xFFFF, so three bytes suffice. Byte 0x8A is U+00E4, written C3 A4.
    const char32_t c = kHigh[b - 0x80];
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string ToUtf8Lines(std::string_view macroman) {
  const std::string text = ToUtf8(macroman);
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a pair, so "a\r\nb" becomes "a\nb\n", without a blank line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}


bool LooksLikeUtf8(std::string_view bytes) {
  bool high = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    high = true;
    if (DecodeUtf8(bytes, i) == 0xFFFD) return false;
  }
  // Still false for empty or pure ASCII bytes.
  return high;
}

}  // namespace macroman

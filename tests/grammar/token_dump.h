#pragma once
// Helpers of the encoder tests: an array printed as "T3:2 T0:18 ..." and a call of
// the encoder on UTF-8 text that keeps everything the call produced.

#include <sstream>
#include <string>

#include "core/memory.h"
#include "grammar/encoder.h"
#include "tests/support/qm_test.h"

// The alphabet the item tests share: terminals _ - a b ab c (indexes 0 to 5), the
// homomorphism mirror (a <-> b, C4 to D4) and the time pattern t1.
class MirrorAlphabetTest : public QmTest {
 protected:
  void SetUp() override;
};

// The pairs of a token array up to its end pair; "null" for none.
inline std::string Dump(TokenArray a) {
  if (a == nullptr) return "null";
  std::ostringstream out;
  const int32_t words = HandleCount(a);
  for (int32_t i = 0; i + 1 < words; i += 2) {
    if ((*a)[i] == -1 && (*a)[i + 1] == -1) break;
    if (i > 0) out << ' ';
    out << 'T' << (*a)[i] << ':' << (*a)[i + 1];
  }
  return out.str();
}

// One encoding with its outputs; the arrays and records it made are freed with it.
struct Encoding {
  int loose = 1, igram = 0, irul = 0, kind = kItemText, g = 0;
  Hdl<RemoteContext> left = nullptr, right = nullptr;
  Hdl<FlagOp> flags = nullptr;
  char wild = 0;
  int status = 0;
  TokenArray result = nullptr;
  std::size_t consumed = 0;

  std::string Run(const std::string& utf8) {
    Free();
    const std::string text = MR(utf8);
    const char* start = text.c_str();
    const char* end = start + text.size() - 1;
    result = Encode(loose, igram, irul, &start, &end, &left, &right, &wild, kind, &flags, g, &status);
    consumed = static_cast<std::size_t>(start - text.c_str());
    return Dump(result);
  }
  void Free() {
    MyDisposeHandle(&result);
    for (Hdl<RemoteContext>* c : {&left, &right}) {
      if (*c == nullptr) continue;
      MyDisposeHandle(&(**c)->p_context);
      MyDisposeHandle(c);
    }
    DisposeFlagList(&flags);
    wild = 0;
  }
  ~Encoding() { Free(); }
};

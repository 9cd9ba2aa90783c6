#pragma once
// What the benchmarks share: the system started once per program, the check that
// skips a benchmark when start-up failed, and items built as token arrays.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/startup.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/alphabet.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/tokens.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"

namespace bench {

// Start-up on the virtual clock, every prompt answered by its default silently;
// shut down when the session ends. A derived session adds its own set-up to ok_.
class Session {
 public:
  Session() : responder_(nullptr) {
    plat::UseVirtualClock();
    plat::SetResponder(&responder_);
    ok_ = Inits() == 1;
    InitOn = 0;
  }
  ~Session() {
    Shutdown();
    plat::SetResponder(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return ok_; }
  plat::BatchResponder& responder() { return responder_; }

 protected:
  bool ok_ = false;

 private:
  plat::BatchResponder responder_;
};

// The session with the alphabet a to l compiled, each terminal a prototype that plays.
class PrototypeSession : public Session {
 public:
  PrototypeSession() {
    if (!ok_) return;
    TEH[wAlphabet]->SetText("a b c d e f g h i j k l\r");
    ok_ = CompileAlphabet() == OK && ResizeObjectSpace(1, Jvok + Jpatt, 0) == OK;
    for (int32_t j = 2; ok_ && j < Jvok; ++j) {
      Hdl<MIDIcode> code = GiveSpaceFor<MIDIcode>(3);
      ok_ = code != nullptr;
      if (!ok_) break;
      (*code)[0] = MIDIcode{0, 0x90, 0};
      (*code)[1] = MIDIcode{0, 60, 0};
      (*code)[2] = MIDIcode{0, 64, 0};
      (*pp_MIDIcode)[j] = code;
      (*p_MIDIsize)[j] = 3;
      (*p_Dur)[j] = (*p_Tref)[j] = 1000;
    }
    // The sizing keeps the item as it is: no question about memory or quantization.
    FixedMaxQuantization = 1;
  }
};

// The program's one session of type S, started on first use.
template <class S = Session>
S& TheSession() {
  static S session;
  return session;
}

// True when start-up succeeded (ok); otherwise the benchmark is skipped.
inline bool Started(benchmark::State& state, bool ok) {
  if (ok) return true;
  state.SkipWithError("start-up failed");
  return false;
}

// The program's session of type S is up, or the benchmark is skipped.
template <class S = Session>
bool Started(benchmark::State& state) {
  return Started(state, TheSession<S>().ok());
}

// A variable-length number of a MIDI file (7 bits a byte, the highest group first, bit
// 7 set on every byte but the last; values below 2^28) appended to b.
inline void PutVarLen(std::vector<unsigned char>& b, uint32_t v) {
  unsigned char g[4];
  int n = 0;
  do {
    g[n++] = static_cast<unsigned char>(v & 0x7F);
    v >>= 7;
  } while (v != 0 && n < 4);
  while (n-- > 1) b.push_back(static_cast<unsigned char>(g[n] | 0x80));
  b.push_back(g[0]);
}

// Pairs appended to a token array under construction.
struct TokenBuilder {
  std::vector<int32_t> words;

  void Pair(int32_t c, int32_t v) {
    words.push_back(c);
    words.push_back(v);
  }
  void Sign(int32_t v) { Pair(T0, v); }
  // n terminals in the order a to l, round again, the first being `first` after a.
  void Symbols(int n, int first = 0) {
    for (int i = 0; i < n; ++i) Pair(T3, 2 + (first + i) % 12);
  }
  // The array with its end pair; null when memory is short.
  TokenArray Make() {
    Pair(kEndMark, kEndMark);
    TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(words.size()));
    if (a != nullptr)
      for (std::size_t i = 0; i < words.size(); ++i) (*a)[i] = words[i];
    return a;
  }
};

}  // namespace bench

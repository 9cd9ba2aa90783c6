// Compiling an alphabet and a grammar from any bytes and producing an item from them,
// as `quelmor --menu "Produce items" g.qmgr -ho.f` does. The input is the grammar, or
// an alphabet, a NUL and the grammar. The derivation is bounded by the session's
// heap: a grammar whose item grows without end stops at the out-of-memory path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Project project;
  if (!project.Started()) return 0;
  const void* nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
  std::vector<std::string> names = {"g.qmgr"};
  if (nul == nullptr) {
    fuzz::WriteFile("g.qmgr", data, size);
  } else {
    const std::size_t split = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - data);
    fuzz::WriteFile("-ho.f", data, split);
    fuzz::WriteFile("g.qmgr", data + split + 1, size - split - 1);
    names.push_back("-ho.f");
  }
  fuzz::Open(names);
  fuzz::Choose("Produce items");
  return 0;
}

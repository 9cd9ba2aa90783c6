// Opening a document of one kind from any bytes, as the command line opens it: the
// reading (character sets, line ends, HTML), the header and the documents that its
// header lines name. The kind is the window QM_FUZZ_WINDOW; the file is named with
// that kind's extension.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/window_table.h"
#include "core/windows.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Project project;
  if (!project.Started()) return 0;
  const std::string name = std::string("f") + FileExtension[QM_FUZZ_WINDOW];
  fuzz::WriteFile(name, data, size);
  fuzz::Open({name});
  return 0;
}

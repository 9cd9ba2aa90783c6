#pragma once
// A fixture for the document tests: a pinned date, files in the test's own work
// folder, and documents written and read through the system's own writers and readers.

#include <fstream>
#include <sstream>
#include <string>

#include "core/document_header.h"
#include "core/document_io.h"
#include "core/file_access.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/qm_test.h"

class DocumentTest : public FixedDateTest {
 protected:

  // The plain-text header a save of window `window` under `name` writes.
  static std::string Header(const char* window, const std::string& name) {
    return "// Quelmor version QM2.9.8\r// " + std::string(window) + " file saved as '" + name +
           "'. Date: Tue, Mar 5, 2024 -- 14:07\r";
  }

  std::string Work() const { return sandbox + "/work"; }
  std::string At(const std::string& name) const { return Work() + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  std::string Slurp(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  plat::FSSpec Spec(const std::string& name) const {
    plat::FSSpec s;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(Work()), name.c_str(), &s);
    return s;
  }
  // Opens the file for reading (or, with write, creates it empty for writing); -1 on failure.
  int16_t Open(const std::string& name, bool write = false) const {
    plat::FSSpec s = Spec(name);
    if (write) {
      plat::FSpDelete(s);
      if (plat::FSpCreate(s, 0, 0, 0) != 0) return -1;
    }
    int16_t ref = -1;
    return MyOpen(&s, write ? plat::fsWrPerm : plat::fsRdPerm, &ref) == 0 ? ref : -1;
  }

  static void SetText(int w, const std::string& macroman) { TEH[w]->SetText(macroman); }

  // Saves window w's document as SaveFile does: header, text, end.
  void Save(int w, const std::string& name) const {
    const int16_t ref = Open(name, true);
    ASSERT_NE(ref, -1);
    ASSERT_EQ(WriteHeader(w, ref, Spec(name)), OK);
    ASSERT_EQ(WriteFile(1, 0, ref, w, GetTextLength(w)), OK);
    ASSERT_EQ(WriteEnd(w, ref), OK);
    int16_t r = ref;
    CloseMe(&r);
  }
  // Reads the file into window w, emptied first, and takes its header off as a loader does.
  int Load(int w, const std::string& name) const {
    TEH[w]->SetText("");
    int16_t ref = Open(name);
    if (ref == -1) return -1;
    const int r = ReadFile(w, ref);
    CloseMe(&ref);
    GetHeader(w);
    return r;
  }
};

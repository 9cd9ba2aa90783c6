/*
 * Moves data between memory blocks and the system clipboard by way of the platform layer. The text
 * engine gets in through the hooks object, other code through the CCU functions, and both end in
 * the same platform calls. Writers of text empty the clipboard first, since CCUPutScrap does not
 * do so itself.
 */
#include "core/clipboard.h"

#include <cstring>
#include <string>

#include "platform/clipboard.h"

namespace {

struct SystemHooks : plat::ClipboardHooks {
  void PutText(const std::string& text) override {
    CCUZeroScrap();
    CCUPutScrap(static_cast<int32_t>(text.size()), plat::kTextFlavor, text.data());
  }
  bool GetText(std::string* text) override { return plat::GetClipboard(plat::kTextFlavor, text); }
};

}  // namespace

plat::ClipboardHooks* SystemClipboardHooks() {
  static SystemHooks hooks;
  return &hooks;
}

int CCUZeroScrap() { return plat::ClearClipboard(); }

int32_t CCUGetScrap(Handle* p_h, uint32_t flavor, int32_t* offset) {
  if (offset) *offset = 0;
  std::string data;
  if (!plat::GetClipboard(flavor, &data)) return 0;
  const auto size = static_cast<int32_t>(data.size());
  if (p_h != nullptr && size > 0) {
    // The block must have its new size before the copy. Empty data skips this step and leaves the
    // caller's block as it was.
    if (MySetHandleSize(p_h, size) != OK) return plat::memFullErr;
    std::memcpy(**p_h, data.data(), data.size());
  }
  return size;
}

int CCUPutScrap(int32_t length, uint32_t flavor, const char* data) {
  // A null pointer is accepted with length 0 and stores empty data.
  if (length < 0 || (length > 0 && data == nullptr)) return -50;
  return plat::PutClipboard(flavor, std::string(data ? data : "", static_cast<std::size_t>(length)));
}

int CCUTEToScrap() {
  if (RunningOnOSX) return 0;
  CCUZeroScrap();
  const std::string s = plat::DialogScrap();
  return CCUPutScrap(static_cast<int32_t>(s.size()), plat::kTextFlavor, s.data());
}

ReturnCode CheckScrapContents() {
  Handle h = nullptr;
  CCUGetScrap(&h, plat::kTextFlavor, nullptr);
  MyDisposeHandle(&h);
  return OK;
}

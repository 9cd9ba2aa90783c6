/*
 * Keeps the clipboard's data by flavour and the dialog fields' scrap in one static record, made at
 * first use; neither is copied to the other here.
 */
#include "platform/clipboard.h"

#include <map>

namespace plat {
namespace {

struct Clip {
  std::map<uint32_t, std::string> flavors;
  std::string dialogScrap;
};

Clip& clip() {
  static Clip c;
  return c;
}

}  // namespace

int ClearClipboard() {
  // The dialog scrap stays: CopyField sets it just before calling this.
  clip().flavors.clear();
  return 0;
}

int PutClipboard(uint32_t flavor, const std::string& data) {
  clip().flavors[flavor] = data;
  return 0;
}

bool GetClipboard(uint32_t flavor, std::string* data) {
  const auto it = clip().flavors.find(flavor);
  if (it == clip().flavors.end()) return false;
  if (data) *data = it->second;
  return true;
}

std::string DialogScrap() { return clip().dialogScrap; }
void SetDialogScrap(const std::string& text) { clip().dialogScrap = text; }

}  // namespace plat

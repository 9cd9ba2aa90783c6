#include "core/constants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "platform/macroman.h"

CStringTable p_StringConstant;
Hdl<double> p_NumberConstant;

namespace {

constexpr int kFreshSlots = 10;
constexpr const char* kBuiltInNames[] = {"pitchbend", "volume", "modulation", "pressure", "panoramic"};

ReturnCode MakeStringConstants() {
  p_StringConstant = GiveSpaceFor<CStringHandle>(kFreshSlots);
  if (p_StringConstant == nullptr) return ABORT;
  for (int i = 0; i < kFreshSlots; ++i) (*p_StringConstant)[i] = nullptr;
  int i = 0;
  for (const char* name : kBuiltInNames) {
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, name) != OK) return ABORT;
    (*p_StringConstant)[i++] = h;
  }
  return OK;
}

void AlertTooMany(const char* format, const char* what) {
  // The text names the refused entry, which may be long: format it whole.
  const int n = std::snprintf(nullptr, 0, format, static_cast<long>(kMaxConstants), what);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, static_cast<long>(kMaxConstants), what);
  Alert1(text.c_str());
}

}  // namespace

void InitConstants() {
  p_StringConstant = nullptr;
  p_NumberConstant = nullptr;
}

ReturnCode FixStringConstant(char* name) {
  if (name == nullptr) name = const_cast<char*>("");
  Strip(name);
  if (name[0] == '\0') {
    Alert1("Missing parameter name");
    return ABORT;
  }
  if (p_StringConstant == nullptr && MakeStringConstants() != OK) return ABORT;
  const int32_t size = HandleCount(p_StringConstant);
  int32_t i = 0;
  for (; i < size; ++i) {
    CStringHandle h = (*p_StringConstant)[i];
    if (h == nullptr) break;
    if (Mystrcmp(h, name) == 0) return i;
  }
  if (i >= kMaxConstants) {
    AlertTooMany("Too many identifiers found (max %ld)\rCan't store ‘%s’\r"_mr, name);
    return ABORT;
  }
  if (i >= HandleCount(p_StringConstant) &&
      IncreaseTable(&p_StringConstant) != OK)
    return ABORT;
  CStringHandle copy = nullptr;
  if (MystrcpyStringToHandle(&copy, name) != OK) return ABORT;
  (*p_StringConstant)[i] = copy;
  return i;
}

ReturnCode FixNumberConstant(char* text) {
  if (text == nullptr) text = const_cast<char*>("");
  Strip(text);
  if (text[0] == '\0') {
    Alert1("Missing value");
    return ABORT;
  }
  const double v = Myatof(text, nullptr, nullptr);
  // A text that is no number would be stored as the reader's error value and used as one.
  if (v < static_cast<double>(Infneg)) {
    const std::string message = "Incorrect numerical value\rCan't store ‘"_mr + std::string(text) + "’\r"_mr;
    Alert1(message.c_str());
    return ABORT;
  }
  // A new table takes part in the scan below like any other, so that 0 keeps index 0
  // and no value is handed a slot that still reads as free.
  if (p_NumberConstant == nullptr) {
    p_NumberConstant = GiveSpaceFor<double>(kFreshSlots);
    if (p_NumberConstant == nullptr) return ABORT;
    for (int k = 0; k < kFreshSlots; ++k) (*p_NumberConstant)[k] = 0.;
  }
  // Slots past the last entry allowed are never handed out, even when the table grew beyond it.
  const int32_t size = std::min<int32_t>(HandleCount(p_NumberConstant), kMaxConstants);
  int32_t i = 0;
  for (; i < size; ++i) {
    double& slot = (*p_NumberConstant)[i];
    if (slot == v) return i;
    if (i >= 1 && slot == 0.) {
      slot = v;
      return i;
    }
  }
  if (i >= kMaxConstants) {
    AlertTooMany("Too many numeric constants found (max %ld)\rCan't store ‘%s’\r"_mr, text);
    return ABORT;
  }
  if (IncreaseTable(&p_NumberConstant) != OK) return ABORT;
  (*p_NumberConstant)[i] = v;
  return i;
}

ReturnCode ReleaseConstants() {
  if (p_StringConstant != nullptr) {
    for (int32_t i = 0; i < HandleCount(p_StringConstant); ++i)
      if ((*p_StringConstant)[i] != nullptr) MyDisposeHandle(&(*p_StringConstant)[i]);
    MyDisposeHandle(&p_StringConstant);
  }
  if (p_NumberConstant != nullptr) MyDisposeHandle(&p_NumberConstant);
  return OK;
}

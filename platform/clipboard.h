#pragma once
// The system clipboard, in process: data by flavour ('TEXT' for text), and the
// separate scrap that dialog text fields cut and paste with.

#include <cstdint>
#include <string>

namespace plat {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}
inline constexpr uint32_t kTextFlavor = FourCC("TEXT");
inline constexpr int noTypeErr = -102;   // the clipboard holds no data of that flavour

int ClearClipboard();                                        // 0
int PutClipboard(uint32_t flavor, const std::string& data);  // 0
bool GetClipboard(uint32_t flavor, std::string* data);       // false when there is none
std::string DialogScrap();                                   // the dialog fields' clipboard
void SetDialogScrap(const std::string& text);

}  // namespace plat

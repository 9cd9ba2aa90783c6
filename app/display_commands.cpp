/*
 * Menu handlers that change display state held in globals shared with the rest of the program,
 * such as Color, Code and KeyboardType. The size handlers act on the window passed in; the others
 * ignore it. Small helpers carry the shared steps, so a handler mostly supplies a value or the
 * address of a switch. The colour handler instead loops between an alert and a colour picker until
 * the alert is closed.
 */
#include "app/display_commands.h"

#include "app/resource_alerts.h"
#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/keyboard_tokens.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/tokens.h"
#include "platform/cursors.h"
#include "platform/responder.h"

namespace {

constexpr int16_t kColorAlert = 151;

// The entry of Color each button of the colour alert chooses, with its prompt.
struct ColorButton {
  int item;
  int entry;
  const char* prompt;
};
// Up to item 15, and again for 22 and 23, two neighbouring items share one entry: items 4 and 5
// both edit Color[1]. Items 16 to 18 have an entry each.
constexpr ColorButton kColorButtons[] = {
    {2, 0, "Color for variables"},         {3, 0, "Color for variables"},
    {4, 1, "Color for terminal symbols"},  {5, 1, "Color for terminal symbols"},
    {6, 2, "Color for homomorphism"},      {7, 2, "Color for homomorphism"},
    {8, 3, "Color for time patterns"},     {9, 3, "Color for time patterns"},
    {10, 4, "Color for flags"},            {11, 4, "Color for flags"},
    {12, 5, "Color for controls"},         {13, 5, "Color for controls"},
    {14, 6, "Color for sync tags"},        {15, 6, "Color for sync tags"},
    {16, 7, "Color for sound-objects (graphic)"},
    {17, 8, "Color for streaks (graphic)"},
    {18, 9, "Color for time pivots (graphic)"},
    {22, 10, "Color for simple notes"},    {23, 10, "Color for simple notes"},
};

ReturnCode FontSize(int w, int size) { return SetFontSize(w, size) == 1 ? OK : NO; }

// The token keys follow the layout; the keyboard document keeps it.
ReturnCode ChooseKeyboard(int type) {
  // Choosing the current layout again does nothing, so the keyboard document is not marked changed
  // for it.
  if (KeyboardType != type) {
    KeyboardType = type;
    UpdateDirty(1, wKeyboard);
    SetKeyboard();
  }
  return OK;
}

// A printing switch of items, kept with the settings.
ReturnCode ToggleSetting(int* setting) {
  *setting = 1 - *setting;
  Dirty[wSettings] = 1;
  MaintainMenus();
  return OK;
}

}  // namespace

ReturnCode app::ChangeColor() {
  constexpr int kDone = 1;
  for (;;) {
    plat::SetArrowCursor();
    const int item = AskResourceAlert(kColorAlert);
    // 0 must end the loop too: it matches no button, so the alert would otherwise come straight
    // back.
    if (item == kDone || item == 0) return OK;
    const ColorButton* button = nullptr;
    for (const ColorButton& b : kColorButtons)
      if (b.item == item) button = &b;
    // Items 19 to 21 choose no colour.
    if (button == nullptr) continue;
    plat::Prompt p;
    p.kind = plat::PromptKind::Color;
    p.text = button->prompt;
    p.buttons = {"OK", "Cancel"};
    p.cancelItem = 2;
    // The picker opens on the entry's present colour.
    p.initialColor = static_cast<uint32_t>(TextColor(Color[button->entry]));
    const plat::Reply reply = plat::Ask(p);
    // Anything but OK leaves the entry as it was and returns to the alert.
    if (reply.cancelled || reply.item != 1) continue;
    // Multiplying by 257 spreads 8 bits over 16 by repeating the byte: 0x80 becomes 0x8080 and
    // 0xFF becomes 0xFFFF, so full intensity stays full.
    const plat::RGBColor chosen{static_cast<uint16_t>(((reply.color >> 16) & 0xFF) * 257),
                                static_cast<uint16_t>(((reply.color >> 8) & 0xFF) * 257),
                                static_cast<uint16_t>((reply.color & 0xFF) * 257)};
    // The change flags are set only once the new colour has been stored.
    if (CopyColor(chosen, button->entry) != OK) continue;
    NewColors = 1;
    Dirty[wSettings] = 1;
  }
}

ReturnCode m9pt(int w) { return FontSize(w, 9); }
ReturnCode m10pt(int w) { return FontSize(w, 10); }
ReturnCode m11pt(int w) { return FontSize(w, 11); }
ReturnCode m12pt(int w) { return FontSize(w, 12); }
ReturnCode m13pt(int w) { return FontSize(w, 13); }
ReturnCode m14pt(int w) { return FontSize(w, 14); }
ReturnCode m16pt(int w) { return FontSize(w, 16); }
ReturnCode m18pt(int w) { return FontSize(w, 18); }
ReturnCode mChangeColor(int /*w*/) { return app::ChangeColor(); }

ReturnCode mUseGraphicsColor(int /*w*/) {
  // This flips only between 0 and 1; a value of 2 would become -1.
  UseGraphicsColor = 1 - UseGraphicsColor;
  return OK;
}

ReturnCode mUseTextColor(int /*w*/) {
  UseTextColor = 1 - UseTextColor;
  return OK;
}

ReturnCode mAzerty(int /*w*/) { return ChooseKeyboard(0); }
ReturnCode mQwerty(int /*w*/) { return ChooseKeyboard(1); }

ReturnCode mUseBullet(int /*w*/) {
  UseBullet = 1 - UseBullet;
  // 0xA5 is the bullet in Mac Roman, a single byte that fits the one-character entry.
  Code[kSignPeriod] = UseBullet ? '\xA5' : '.';
  MaintainMenus();
  return OK;
}

ReturnCode mSplitTimeObjects(int /*w*/) { return ToggleSetting(&SplitTimeObjects); }
ReturnCode mSplitVariables(int /*w*/) { return ToggleSetting(&SplitVariables); }

/*
 * Gives the rest of the program one way to reach dialog items, by dialog record or by window
 * index. DialogFor resolves the address and ControlOf finds the control; the public functions then
 * switch, highlight, read or write the item. Failures come back as return codes, with an alert for
 * wrong items in Beta mode. Changes to buttons that mirror commands also raise MenuStateChanges.
 * Several functions end in DoSystem and return its result, so a caller must be ready for events to
 * be handled during the call.
 */
#include "core/dialog_items.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

// The largest signed 32-bit integer, handed to Simplify as its limit for the ratio's terms.
constexpr double kRatioLimit = 2147483647.;

// The dialog of an item: the record given, else the dialog of window w (which must
// have fields when asked).
plat::WindowRecord* DialogFor(plat::WindowRecord* dialog, int w, bool needFields) {
  // A record that is given decides alone: when its window is no longer live the answer is null,
  // without falling back on w.
  if (dialog != nullptr) return plat::IsLiveWindow(dialog) ? dialog : nullptr;
  if (!IsWindowIndex(w) || gpDialogs[w] == nullptr) return nullptr;
  if (needFields && !HasFields[w]) return nullptr;
  return gpDialogs[w];
}

// The control of a dialog item, or null.
plat::Control* ControlOf(plat::WindowRecord* d, int item) {
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  return it != nullptr ? it->control : nullptr;
}

// Push buttons are left out because they are shown by highlight and not by a value.
bool IsSwitch(const plat::Control* c) {
  return c != nullptr && (c->kind == plat::checkBoxProc || c->kind == plat::radioButProc);
}

// The format must take two longs. Outside Beta mode the failure shows only in the caller's return
// code.
void Diagnose(const char* format, long a, long b) {
  if (!Beta) return;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, a, b);
  Alert1(line);
}

// A button of the dialogs whose buttons mirror commands may change: the menu
// maintenance must look again.
void NoteMirrorChange(plat::WindowRecord* dialog, int w) {
  // Any call by dialog record counts as a change, since the record does not tell which panel it
  // is.
  if (dialog != nullptr || w == wControlPannel || w == wKeyboard || w == wTimeBase) ++MenuStateChanges;
}

ReturnCode Switch(plat::WindowRecord* dialog, int w, int item, bool on) {
  // Noted before the lookup, so even a call that finds no dialog or item makes the menus look
  // again.
  NoteMirrorChange(dialog, w);
  plat::WindowRecord* d = DialogFor(dialog, w, false);
  if (d == nullptr) return 0;
  plat::Control* c = ControlOf(d, item);
  if (IsSwitch(c)) {
    plat::SetControlValue(c, on ? 1 : 0);
    return 1;
  }
  if (c != nullptr && c->kind == plat::pushButProc) {
    plat::HiliteControl(c, on ? plat::kControlButtonPart : 0);
    return 1;
  }
  // w is reported even when the item was addressed by record, where it may mean nothing.
  if (on) Diagnose(dialog == nullptr ? "Err SwitchOn(NULL,%ld,%ld)" : "Err SwitchOn(%ld,%ld)", w, item);
  else Diagnose("Err SwitchOff(%ld,%ld)", w, item);
  return ABORT;
}

ReturnCode Panel(int w, int item, int16_t hilite, const char* diagnosis) {
  NoteMirrorChange(nullptr, w);
  plat::WindowRecord* d = DialogFor(nullptr, w, false);
  if (d == nullptr) return 0;
  plat::Control* c = ControlOf(d, item);
  if (c == nullptr) {
    Diagnose(diagnosis, w, item);
    return ABORT;
  }
  plat::HiliteControl(c, hilite);
  return 1;
}

// Leading and trailing white space removed, every other white-space character a blank.
std::string Cleaned(const std::string& s) {
  // The casts to unsigned char are needed because isspace is undefined for negative values, which
  // characters above 127 can have. A text of tab, "12", return, "3", blank comes out as "12 3".
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  std::string out = s.substr(a, b - a);
  for (char& c : out)
    if (std::isspace(static_cast<unsigned char>(c))) c = ' ';
  return out;
}

}  // namespace

int GetCtrlValue(int w, int item) {
  plat::WindowRecord* d = DialogFor(nullptr, w, false);
  if (d == nullptr) return 0;
  plat::Control* c = ControlOf(d, item);
  if (!IsSwitch(c)) {
    Diagnose("Err GetCtrlValue(%ld,%ld)", w, item);
    return 0;
  }
  return plat::GetControlValue(c);
}

ReturnCode SwitchOn(plat::WindowRecord* dialog, int w, int item) { return Switch(dialog, w, item, true); }
ReturnCode SwitchOff(plat::WindowRecord* dialog, int w, int item) { return Switch(dialog, w, item, false); }

ReturnCode SwitchOnOff(plat::WindowRecord* dialog, int w, int item, int state) {
  // Only 1 switches on; any other state, 2 or -1 included, switches off.
  return state == 1 ? SwitchOn(dialog, w, item) : SwitchOff(dialog, w, item);
}

ReturnCode SwitchOnOffHilited(int w, int item, int state, int16_t hilite) {
  const ReturnCode r = SwitchOnOff(nullptr, w, item, state);
  plat::WindowRecord* d = DialogFor(nullptr, w, false);
  // Done after the switch so that hilite replaces the highlight a push button has just been given.
  // It is applied even when the switch returned ABORT, provided the item has a control.
  if (plat::Control* c = d != nullptr ? ControlOf(d, item) : nullptr) plat::HiliteControl(c, hilite);
  return r;
}

ReturnCode ShowPannel(int w, int item) { return Panel(w, item, 0, "Err ShowPannel(%ld,%ld)"); }
ReturnCode HidePannel(int w, int item) { return Panel(w, item, plat::kControlInactivePart, "Err HidePannel(%ld,%ld)"); }

ReturnCode ResetPannel() {
  // The results of these calls are dropped, so a missing button does not stop the others from
  // being set.
  for (int item : {2, 4, 6, 11}) HidePannel(wControlPannel, item);
  ShowPannel(wControlPannel, 10);
  return DoSystem();
}

ReturnCode ToggleButton(int w, int item) {
  plat::WindowRecord* d = DialogFor(nullptr, w, false);
  if (d == nullptr) return 0;
  plat::Control* c = ControlOf(d, item);
  if (!IsSwitch(c)) {
    Diagnose("Err ToggleButton(%ld,%ld)", w, item);
    return 0;
  }
  // Noted only once the item is known to be a switch, unlike in Switch, so a failed toggle leaves
  // the menus alone.
  NoteMirrorChange(nullptr, w);
  plat::SetControlValue(c, plat::GetControlValue(c) <= 0 ? 1 : 0);
  return DoSystem();
}

int SelectField(plat::WindowRecord* dialog, int w, int item, int all) {
  plat::WindowRecord* d = DialogFor(dialog, w, true);
  if (d == nullptr) return 0;
  // The range 0 to 32767 reaches past the end of any field text and so selects it whole; 0 to 0 is
  // just a caret.
  plat::SelectDialogItemText(d, item, 0, all == 1 ? 32767 : 0);
  return 1;
}

ReturnCode SetField(plat::WindowRecord* dialog, int w, int item, const char* text) {
  plat::WindowRecord* d = DialogFor(dialog, w, true);
  if (d == nullptr) return 0;
  if (text == nullptr) text = "";
  // 255 characters pass and 256 are refused, before the item is touched.
  if (std::strlen(text) >= kFieldSize) {
    if (Beta) Alert1("Err SetField(): string is too long");
    return ABORT;
  }
  if (plat::DialogItemAt(d, item) == nullptr) return ABORT;
  plat::SetDialogItemText(d, item, text);
  return DoSystem();
}

int GetField(plat::WindowRecord* dialog, int strict, int w, int item, char* text, long* p, long* q) {
  char own[kFieldSize];
  if (text == nullptr) text = own;
  text[0] = '\0';
  long p0 = 0, q0 = 1;
  // Set before the first return, so that a caller who ignores the result still reads 0/1 and never
  // divides by an unset q.
  if (p) *p = p0;
  if (q) *q = q0;
  plat::WindowRecord* d = DialogFor(dialog, w, true);
  if (d == nullptr) return 0;
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  if (it == nullptr || (it->type != plat::editText && it->type != plat::statText)) {
    Diagnose("Err GetField(%ld,%ld)", w, item);
    return 0;
  }
  // The number is read from the whole text: a long text is never cut to a number it
  // does not say.
  const std::string s = Cleaned(it->text);
  // Only the caller's copy is cut to 255 characters. It is filled in before the number is parsed,
  // so the text is available even when 0 is returned.
  const std::string held = s.substr(0, kFieldSize - 1);
  std::memcpy(text, held.c_str(), held.size() + 1);
  if (strict && s.empty()) return 0;
  int32_t num = 0, den = 1;
  // Myatof reports a text that is no number by a value below Infneg.
  if (Myatof(s.c_str(), &num, &den) < static_cast<double>(Infneg)) {
    // A leading '[' is passed over quietly, so the "[?]" left by an earlier refusal does not raise
    // the alert again.
    if (!strict || s.empty() || s[0] == '[') return 0;
    // Show the user which field is wrong.
    plat::ShowWindow(d);
    // The dialog comes to the front before the alert, and the marker is selected afterwards so
    // that typing replaces it.
    plat::SelectWindow(d);
    RefuseValue("Incorrect numerical value");
    plat::SetDialogItemText(d, item, "[?]");
    plat::SelectDialogItemText(d, item, 0, 32767);
    return 0;
  }
  // The sign moves to the numerator, so 3/-4 becomes -3/4 and callers can count on a denominator
  // that is not negative.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  double pr = 0., qr = 1.;
  const int result = Simplify(kRatioLimit, static_cast<double>(num), static_cast<double>(den), &pr, &qr);
  if (p) *p = static_cast<long>(pr);
  if (q) *q = static_cast<long>(qr);
  return result;
}

std::string FieldText(plat::WindowRecord* dialog, int w, int item) {
  plat::WindowRecord* d = DialogFor(dialog, w, true);
  const plat::DialogItem* it = d != nullptr ? plat::DialogItemAt(d, item) : nullptr;
  // Unlike GetField, this does not cut the text at 255 characters. Items with a control give an
  // empty string.
  return it != nullptr && it->control == nullptr ? Cleaned(it->text) : std::string();
}

int GetValue(plat::WindowRecord* dialog, int w, int index, int item, Hdl<Hdl<double>> table, int tableNumber) {
  // Both indexes are checked against the real block sizes before the dialog is read, so a bad
  // address changes nothing.
  if (table == nullptr || tableNumber < 0 || tableNumber >= HandleCount(table)) return 0;
  Hdl<double> block = (*table)[tableNumber];
  if (block == nullptr || index < 0 || index >= HandleCount(block)) return 0;
  long p = 0, q = 1;
  char text[kFieldSize];
  // An empty field reads as 0 but holds no number.
  const bool number = GetField(dialog, 0, w, item, text, &p, &q) == 1 && q != 0 && text[0] != '\0';
  (*block)[index] = number ? static_cast<double>(p) / static_cast<double>(q) : Infpos1;
  // Also returned when Infpos1 was stored: 1 means that the element was written, not that the
  // field held a number.
  return 1;
}

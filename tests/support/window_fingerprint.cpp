/*
 * Turns the window model into one string, so that two states can be compared with plain string
 * equality. WindowModelFingerprint starts from the platform's snapshot and appends one block for
 * each listed window, then one for each menu in the bar, so a change of order shows as well. A
 * window's block holds its own snapshot, its fields, its items and, through Extras, its controls.
 */
#include "tests/support/window_fingerprint.h"

#include <sstream>

#include "platform/menus.h"
#include "platform/snapshot.h"
#include "platform/windows.h"

namespace {

void Extras(std::ostream& o, const plat::Control& c) {
  o << "   control " << c.kind << " item " << c.item << " refcon " << c.refCon << " font " << c.fontSize << " range "
    << c.minimum << ".." << c.maximum << " value " << c.value << " hilite " << static_cast<int>(c.hilite)
    << (c.visible ? " visible" : " hidden") << (c.rowsClicked ? " clicked" : "") << " rows";
  // rowSelected may be shorter than rows, so the index is checked first; its size is printed after
  // the rows to show such a difference. Rows A and B with only the first flag present and set give
  // " [A*] [B] of 1".
  for (std::size_t i = 0; i < c.rows.size(); ++i)
    o << " [" << c.rows[i] << (i < c.rowSelected.size() && c.rowSelected[i] ? "*" : "") << "]";
  o << " of " << c.rowSelected.size() << "\n";
}

}  // namespace

std::string WindowFingerprint(const plat::WindowRecord* w) {
  std::ostringstream o;
  // The cast only fits WindowSnapshot's parameter type; w must not be null, as its fields are read
  // next.
  o << plat::WindowSnapshot(const_cast<plat::WindowRecord*>(w));
  // The port is printed as present or not, since an address would differ between equal models.
  o << "window " << w->resourceId << (w->isDialog ? " dialog" : "") << " font " << w->textFont << "/" << w->textSize
    << (w->themeBackground ? " theme" : "") << (w->goAwayBox ? " goaway" : "") << (w->growBox ? " grow" : "")
    << " items " << w->items.size() << " default " << w->defaultItem << " cancel " << w->cancelItem << " focus "
    << w->editField << " " << w->selStart << "-" << w->selEnd << " port " << (w->port != nullptr) << "\n";
  for (const plat::DialogItem& it : w->items)
    o << "  item " << it.type << " " << it.rect.top << "," << it.rect.left << "," << it.rect.bottom << ","
      << it.rect.right << " \"" << it.text << "\"" << (it.enabled ? "" : " disabled") << (it.visible ? "" : " hidden")
      << (it.control != nullptr ? " control" : "") << "\n";
  for (const auto& c : w->controls) Extras(o, *c);
  return o.str();
}

std::string MenuFingerprint(const plat::Menu* m) {
  std::ostringstream o;
  o << "menu " << m->id << " \"" << m->title << "\"" << (m->enabled ? "" : " off") << " items " << m->items.size()
    << "\n";
  // Key and mark are printed as numbers, so a control character or a zero stays visible in the
  // text.
  for (const plat::MenuItem& it : m->items)
    o << "  \"" << it.text << "\" key " << static_cast<int>(it.key) << (it.option ? " option" : "")
      << (it.shift ? " shift" : "") << " mark " << static_cast<int>(it.mark) << (it.enabled ? "" : " off")
      << (it.separator ? " separator" : "") << " icon " << it.icon << "\n";
  return o.str();
}

std::string WindowModelFingerprint() {
  std::string s = plat::ModelSnapshot();
  for (const plat::WindowRecord* w : plat::WindowList()) s += WindowFingerprint(w);
  for (const plat::Menu* m : plat::MenuBar()) s += MenuFingerprint(m);
  return s;
}

#include "platform/dialogs.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/clipboard.h"
#include "platform/responder.h"

namespace plat {
namespace {

constexpr char kTab = 9, kBackspace = 8, kLeftArrow = 28, kRightArrow = 29, kReturn = 13, kEnter = 3;

ControlKind KindOf(int16_t type) {
  switch (type) {
    case kCheckBoxItem: return checkBoxProc;
    case kRadioButtonItem: return radioButProc;
    case kControlItem: return listBoxProc;
    default: return pushButProc;
  }
}

bool IsControlType(int16_t type) { return type >= ctrlItem && type <= kControlItem; }

// The item's record to change, or null; whoever changes it marks it
// (NoteItemChanged) when a value really changes.
DialogItem* ItemAt(DialogPtr d, int item) {
  if (!IsLiveWindow(d) || item < 1 || item > static_cast<int>(d->items.size())) return nullptr;
  DialogItem& it = d->items[static_cast<std::size_t>(item - 1)];
  return it.type < 0 ? nullptr : &it;
}

template <typename T, typename V>
void ChangeItemField(DialogPtr d, DialogItem* it, T& field, const V& value) {
  if (field == value) return;
  field = value;
  NoteItemChanged(d, it);
}

Point Middle(const Rect& r) {
  return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

// The edit field after `from`, wrapping round; 0 when the dialog has none.
int NextEditField(DialogPtr d, int from) {
  const int n = CountDITL(d);
  for (int k = 1; k <= n; ++k) {
    const int i = (from + k - 1) % n + 1;
    const DialogItem& it = d->items[static_cast<std::size_t>(i - 1)];
    if (it.type == editText && it.visible) return i;
  }
  return 0;
}

// The focus and the selection are set back from the first state at every restart,
// so they mark nothing.
void Focus(DialogPtr d, int item, int32_t start, int32_t end) {
  const DialogItem* it = DialogItemAt(d, item);
  if (it == nullptr || it->type != editText) return;
  const auto len = static_cast<int32_t>(it->text.size());
  d->editField = item;
  d->selStart = std::clamp<int32_t>(std::min(start, end), 0, len);
  d->selEnd = std::clamp<int32_t>(std::max(start, end), 0, len);
}

// A key typed into the focused field.
void KeyIntoField(DialogPtr d, char c) {
  DialogItem* it = ItemAt(d, d->editField);
  if (it == nullptr) return;
  std::string& s = it->text;
  const auto a = static_cast<std::size_t>(d->selStart), b = static_cast<std::size_t>(d->selEnd);
  if (c != kLeftArrow && c != kRightArrow && (c != kBackspace || a != b || a > 0)) NoteItemChanged(d, it);
  switch (c) {
    case kBackspace:
      if (a == b && a > 0) {
        s.erase(a - 1, 1);
        d->selStart = d->selEnd = static_cast<int32_t>(a - 1);
      } else {
        s.erase(a, b - a);
        d->selEnd = d->selStart;
      }
      return;
    case kLeftArrow:
      d->selStart = d->selEnd = std::max<int32_t>(d->selStart - (a == b ? 1 : 0), 0);
      return;
    case kRightArrow:
      d->selStart = d->selEnd = std::min<int32_t>(d->selEnd + (a == b ? 1 : 0), static_cast<int32_t>(s.size()));
      return;
    default:
      s.replace(a, b - a, 1, c);
      d->selStart = d->selEnd = static_cast<int32_t>(a + 1);
  }
}

// The state a dialog is in when GetNewDialog has made it from its resource, kept
// while the resources stay the same: start-up makes some fifty dialogs with
// hundreds of items and controls each time it runs, and copies them as they were
// in place of reading the resource item by item again.
struct FirstState {
  uint64_t generation = 0;           // of the resources it was made from; 0 none
  std::vector<DialogItem> items;     // without their controls
  std::vector<Control> controls;     // without their owner
  std::vector<int> controlOfItem;    // by item index: its control's index in controls, -1 none
  int editField = 0;
  int32_t selStart = 0, selEnd = 0;
};

std::unordered_map<int16_t, FirstState>& firstStates() {
  static std::unordered_map<int16_t, FirstState> states;
  return states;
}

void KeepFirstState(DialogPtr d, FirstState* first) {
  first->generation = ResourcesGeneration();
  first->items = d->items;
  for (DialogItem& it : first->items) it.control = nullptr;
  first->controls.clear();
  first->controlOfItem.assign(first->items.size(), -1);
  for (const auto& c : d->controls) {
    first->controlOfItem[static_cast<std::size_t>(c->item - 1)] = static_cast<int>(first->controls.size());
    first->controls.push_back(*c);
    first->controls.back().owner = nullptr;
  }
  first->editField = d->editField;
  first->selStart = d->selStart;
  first->selEnd = d->selEnd;
}

// A dialog record taken back at a restart, filled from its first state before and
// none of its item controls disposed since: its items are as they were but for those
// marked changed, and its controls are the first of those TakeSpareWindow set aside,
// in the order they were made (the others, made after the dialog, are made again by
// whoever made them). The marked ones are copied again. False when its controls are
// not all there.
bool TakeBackFirstState(const FirstState& first, DialogPtr d) {
  WindowRecord::SpareControls& spare = d->spareControls;
  const std::size_t n = first.controls.size();
  if (spare.next != 0 || spare.records.size() < n || d->items.size() != first.items.size()) return false;
  if (spare.records.size() == n) {
    d->controls.swap(spare.records);   // the common case: no control was made after the dialog
  } else {
    d->controls.reserve(n);
    for (std::size_t i = 0; i < n; ++i) d->controls.push_back(std::move(spare.records[i]));
    spare.next = n;
  }
  for (const auto& c : d->controls) NoteControlLive(c.get(), true);
  for (const int number : d->changedItems) {
    const auto i = static_cast<std::size_t>(number - 1);
    DialogItem& it = d->items[i];
    Control* const c = it.control;
    if (it.changed) {
      it = first.items[i];
      it.control = c;
    }
    if (c == nullptr || !c->changed || first.controlOfItem[i] < 0) continue;
    *c = first.controls[static_cast<std::size_t>(first.controlOfItem[i])];
    c->owner = d;
  }
  return true;
}

void CopyFirstState(const FirstState& first, DialogPtr d) {
  d->items = first.items;
  d->controls.reserve(first.controls.size());
  for (const Control& kept : first.controls) {
    std::unique_ptr<Control> c = TakeSpareControl(d);
    *c = kept;
    c->owner = d;
    ControlHandle h = c.get();
    d->controls.push_back(std::move(c));
    NoteControlLive(h, true);
    d->items[static_cast<std::size_t>(kept.item - 1)].control = h;
  }
}

}  // namespace

DialogPtr GetNewDialog(int16_t id) {
  const WindowResource* r = GetDialogResource(id);
  if (r == nullptr) return nullptr;
  DialogPtr d = NewResourceWindow(id, true, *r);
  d->goAwayBox = r->goAway;
  d->refCon = r->refCon;
  d->defaultItem = r->defaultItem;
  d->cancelItem = r->cancelItem;
  FirstState& first = firstStates()[id];
  if (first.generation == ResourcesGeneration()) {
    if (d->firstStateKept != first.generation || !TakeBackFirstState(first, d)) CopyFirstState(first, d);
    d->editField = first.editField;
    d->selStart = first.selStart;
    d->selEnd = first.selEnd;
    d->firstStateKept = first.generation;
    d->changedItems.clear();
    return d;
  }
  const int count = r->items.empty() ? 0 : r->items.back().number;
  // Every item's fields are set, those of numbers the dialog leaves out too: a dialog
  // made again from its resource finds its items' records as they were.
  d->items.resize(static_cast<std::size_t>(count));
  // Room for its controls at once: start-up makes some hundred of them.
  std::size_t controls = 0;
  for (const ItemResource& ir : r->items) controls += IsControlType(ir.type) ? 1 : 0;
  d->controls.reserve(controls);
  auto next = r->items.begin();
  for (int n = 1; n <= count; ++n) {
    DialogItem& it = d->items[static_cast<std::size_t>(n - 1)];
    it.control = nullptr;
    it.changed = false;
    if (next == r->items.end() || next->number != n) {
      it.type = -1;
      it.rect = Rect{};
      it.text.clear();
      it.enabled = it.visible = true;
      continue;
    }
    const ItemResource& ir = *next++;
    it.type = ir.type;
    it.rect = ir.rect;
    it.enabled = ir.enabled;
    it.visible = ir.visible;
    if (IsControlType(ir.type)) {
      it.text.clear();
      const int16_t maximum = ir.type == kControlItem ? 0 : 1;
      it.control = NewControl(d, ir.rect, ir.text, ir.visible, ir.value, 0, maximum, KindOf(ir.type), 0);
      it.control->item = ir.number;
    } else {
      it.text.assign(ir.text);
    }
  }
  // The first field has the focus, its text selected.
  if (const int field = NextEditField(d, 0)) Focus(d, field, 0, 32767);
  KeepFirstState(d, &first);
  d->firstStateKept = first.generation;
  d->changedItems.clear();
  return d;
}

int CountDITL(DialogPtr d) { return IsLiveWindow(d) ? static_cast<int>(d->items.size()) : 0; }

const DialogItem* DialogItemAt(DialogPtr d, int item) { return ItemAt(d, item); }

bool GetDialogItem(DialogPtr d, int item, int16_t* type, ControlHandle* control, Rect* rect) {
  const DialogItem* it = DialogItemAt(d, item);
  if (it == nullptr) return false;
  if (type) *type = static_cast<int16_t>(it->type | (it->enabled ? 0 : itemDisable));
  if (control) *control = it->control;
  if (rect) *rect = it->control ? it->control->rect : it->rect;
  return true;
}

std::string GetDialogItemText(DialogPtr d, int item) {
  const DialogItem* it = DialogItemAt(d, item);
  if (it == nullptr) return std::string();
  return it->control ? it->control->title : it->text;
}

void SetDialogItemText(DialogPtr d, int item, const std::string& text) {
  DialogItem* it = ItemAt(d, item);
  if (it == nullptr) return;
  if (it->control) {
    SetControlTitle(it->control, text);
    return;
  }
  ChangeItemField(d, it, it->text, text);
  if (d->editField == item) d->selStart = d->selEnd = static_cast<int32_t>(text.size());
}

void SelectDialogItemText(DialogPtr d, int item, int32_t start, int32_t end) { Focus(d, item, start, end); }

int GetDialogKeyboardFocusItem(DialogPtr d) { return IsLiveWindow(d) ? d->editField : 0; }

namespace {

// The focused field of d, its selection kept within its text; or null.
DialogItem* FocusedField(DialogPtr d) {
  DialogItem* it = ItemAt(d, d->editField);
  if (it == nullptr || it->type != editText) return nullptr;
  Focus(d, d->editField, d->selStart, d->selEnd);
  return it;
}

// The selected text of d's focused field goes to the clipboard; the host keeps one
// clipboard, which the fields' scrap follows.
bool CopyField(DialogPtr d) {
  const DialogItem* it = FocusedField(d);
  if (it == nullptr) return false;
  const std::string s = it->text.substr(static_cast<std::size_t>(d->selStart),
                                        static_cast<std::size_t>(d->selEnd - d->selStart));
  SetDialogScrap(s);
  ClearClipboard();
  PutClipboard(kTextFlavor, s);
  return true;
}

}  // namespace

void DialogCopy(DialogPtr d) { CopyField(d); }

void DialogCut(DialogPtr d) {
  if (CopyField(d)) DialogDelete(d);
}

void DialogPaste(DialogPtr d) {
  DialogItem* it = FocusedField(d);
  if (it == nullptr) return;
  std::string s;
  if (!GetClipboard(kTextFlavor, &s)) s = DialogScrap();
  if (!s.empty() || d->selEnd != d->selStart) NoteItemChanged(d, it);
  it->text.replace(static_cast<std::size_t>(d->selStart), static_cast<std::size_t>(d->selEnd - d->selStart), s);
  d->selStart = d->selEnd = d->selStart + static_cast<int32_t>(s.size());
}

void DialogDelete(DialogPtr d) {
  DialogItem* it = FocusedField(d);
  if (it == nullptr) return;
  if (d->selEnd != d->selStart) NoteItemChanged(d, it);
  it->text.erase(static_cast<std::size_t>(d->selStart), static_cast<std::size_t>(d->selEnd - d->selStart));
  d->selEnd = d->selStart;
}

void HideDialogItem(DialogPtr d, int item) {
  DialogItem* it = ItemAt(d, item);
  if (it == nullptr) return;
  ChangeItemField(d, it, it->visible, false);
  if (it->control) HideControl(it->control);
  if (d->editField == item) {
    d->editField = 0;
    if (const int next = NextEditField(d, item)) Focus(d, next, 0, 32767);
  }
}

void ShowDialogItem(DialogPtr d, int item) {
  DialogItem* it = ItemAt(d, item);
  if (it == nullptr) return;
  ChangeItemField(d, it, it->visible, true);
  if (it->control) ShowControl(it->control);
}

void EnableDialogItem(DialogPtr d, int item, bool enabled) {
  if (DialogItem* it = ItemAt(d, item)) ChangeItemField(d, it, it->enabled, enabled);
}

int FindDialogItem(DialogPtr d, Point local) {
  const int n = CountDITL(d);
  for (int i = 1; i <= n; ++i) {
    const DialogItem& it = d->items[static_cast<std::size_t>(i - 1)];
    if (it.type < 0 || !it.visible) continue;
    const Rect r = it.control ? it.control->rect : it.rect;
    if (r.Contains(local)) return i;
  }
  return 0;
}

bool IsDialogEvent(const Event& e) {
  switch (e.what) {
    case mouseDown: {
      WindowPtr w = nullptr;
      return FindWindow(e.where, &w) == inContent && w != nullptr && w->isDialog;
    }
    case keyDown:
    case autoKey: {
      WindowPtr w = FrontWindow();
      return w != nullptr && w->isDialog;
    }
    case updateEvt:
    case activateEvt: {
      WindowPtr w = WindowById(e.message);
      return w != nullptr && w->isDialog;
    }
    default:
      return false;
  }
}

bool DialogSelect(const Event& e, DialogPtr* dialog, int* item) {
  if (dialog) *dialog = nullptr;
  if (item) *item = 0;
  DialogPtr d = nullptr;
  int hit = 0;
  if (e.what == mouseDown) {
    if (FindWindow(e.where, &d) != inContent || d == nullptr || !d->isDialog) return false;
    const Point local = GlobalToLocal(d, e.where);
    hit = FindDialogItem(d, local);
    const DialogItem* it = DialogItemAt(d, hit);
    if (it == nullptr) {
      TrackMouseUp(e.where);
      return false;
    }
    if (it->control) {
      // A dimmed control takes the whole click, its release too, and does nothing.
      if (!IsControlActive(it->control)) {
        TrackMouseUp(e.where);
        return false;
      }
      if (TrackControl(it->control, local) == kControlNoPart) return false;
    } else {
      TrackMouseUp(e.where);
      if (it->type == editText) Focus(d, hit, static_cast<int32_t>(it->text.size()), static_cast<int32_t>(it->text.size()));
    }
    if (!it->enabled) return false;
  } else if (e.what == keyDown || e.what == autoKey) {
    d = FrontWindow();
    if (d == nullptr || !d->isDialog || d->editField == 0) return false;
    const char c = static_cast<char>(e.message & 0xFF);
    if (c == kReturn || c == kEnter) return false;
    if (c == kTab) {
      if (const int next = NextEditField(d, d->editField)) Focus(d, next, 0, 32767);
      return false;
    }
    KeyIntoField(d, c);
    hit = d->editField;
  } else {
    return false;
  }
  if (dialog) *dialog = d;
  if (item) *item = hit;
  return true;
}

namespace {

// The question that asks which of the dialog's visible active controls to press,
// with those controls in the order of its buttons; its default is the one titled
// "Cancel", else the first.
Prompt ControlQuestion(DialogPtr d, std::vector<ControlHandle>* choices) {
  Prompt p;
  p.kind = PromptKind::Question;
  p.text = d->title;
  for (const auto& c : d->controls) {
    if (!c->visible || !IsControlActive(c.get())) continue;
    choices->push_back(c.get());
    p.buttons.push_back(c->title);
    if (c->title == "Cancel" && p.cancelItem == 0) p.cancelItem = static_cast<int>(choices->size());
  }
  p.defaultItem = p.cancelItem != 0 ? p.cancelItem : 1;
  return p;
}

// The control the reply chose: the default one for a reply that fits none.
ControlHandle ChosenControl(const Prompt& p, const Reply& r, const std::vector<ControlHandle>& choices) {
  int chosen = r.cancelled && p.cancelItem != 0 ? p.cancelItem : r.item;
  if (chosen < 1 || chosen > static_cast<int>(choices.size())) chosen = p.defaultItem;
  return choices[static_cast<std::size_t>(chosen - 1)];
}

}  // namespace

ControlHandle NextControlClick(DialogPtr d, bool* missed) {
  if (missed) *missed = false;
  if (!IsLiveWindow(d)) return nullptr;
  Event e;
  if (GetNextEvent(MaskOf(mouseDown), &e)) {
    WindowPtr w = nullptr;
    ControlHandle c = nullptr;
    const Point local = GlobalToLocal(d, e.where);
    if (FindWindow(e.where, &w) == inContent && w == d && FindControl(local, d, &c) != kControlNoPart) {
      if (TrackControl(c, local) != kControlNoPart) return c;
    } else {
      TrackMouseUp(e.where);   // the release of a click that hit nothing
    }
    if (missed) *missed = true;
    return nullptr;
  }
  // Nobody clicked: whoever drives the program chooses.
  std::vector<ControlHandle> choices;
  const Prompt p = ControlQuestion(d, &choices);
  if (choices.empty()) return nullptr;
  return ChosenControl(p, Ask(p), choices);
}

namespace {

std::string WithoutColon(std::string label) {
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  return label;
}

bool IsCaption(const DialogItem& other, const DialogItem* it) {
  return &other != it && other.visible && (other.type & ~itemDisable) == statText && !other.text.empty();
}

// The caption at the left of item n on its row, or "".
std::string RowLabelOf(DialogPtr d, int n) {
  const DialogItem* it = DialogItemAt(d, n);
  if (it == nullptr) return "";
  const DialogItem* best = nullptr;
  for (const DialogItem& other : d->items) {
    if (!IsCaption(other, it)) continue;
    const bool sameRow = other.rect.top < it->rect.bottom && it->rect.top < other.rect.bottom;
    if (!sameRow || other.rect.right > it->rect.left) continue;
    if (best == nullptr || other.rect.right > best->rect.right) best = &other;
  }
  return best != nullptr ? WithoutColon(best->text) : std::string();
}

// The caption above item n that heads its column (it spans the item's middle), or "".
std::string ColumnHeadOf(DialogPtr d, int n) {
  const DialogItem* it = DialogItemAt(d, n);
  if (it == nullptr) return "";
  const int middle = (it->rect.left + it->rect.right) / 2;
  const DialogItem* best = nullptr;
  for (const DialogItem& other : d->items) {
    if (!IsCaption(other, it) || other.rect.bottom > it->rect.top) continue;
    if (other.rect.left > middle || other.rect.right < middle) continue;
    if (best == nullptr || other.rect.bottom > best->rect.bottom) best = &other;
  }
  return best != nullptr ? WithoutColon(best->text) : std::string();
}

}  // namespace

std::string FieldLabel(DialogPtr d, int n) {
  const std::string label = RowLabelOf(d, n);
  if (label.empty()) return label;
  // Fields of one row (a grid) are told apart by the heads of their columns.
  for (const int f : EditFields(d)) {
    if (f == n || RowLabelOf(d, f) != label) continue;
    const std::string head = ColumnHeadOf(d, n);
    return head.empty() ? label : label + " " + head;
  }
  return label;
}

std::string ItemRowLabel(DialogPtr d, int n) { return RowLabelOf(d, n); }

std::vector<int> EditFields(DialogPtr d) {
  std::vector<int> fields;
  const int n = CountDITL(d);
  for (int i = 1; i <= n; ++i) {
    const DialogItem& it = d->items[static_cast<std::size_t>(i - 1)];
    if (it.visible && (it.type & ~itemDisable) == editText) fields.push_back(i);
  }
  return fields;
}

int FieldNamed(DialogPtr d, const std::string& nameUtf8) {
  const std::vector<int> fields = EditFields(d);
  std::vector<std::string> labels;
  for (const int f : fields) labels.push_back(FieldLabel(d, f));
  return FieldOfName(fields, labels, nameUtf8);
}

namespace {

int ItemOfControl(DialogPtr d, ControlHandle c) {
  for (std::size_t i = 0; i < d->items.size(); ++i)
    if (d->items[i].control == c) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

int ModalDialogItem(DialogPtr d) {
  if (!IsLiveWindow(d)) return -1;
  Event e;
  if (GetNextEvent(MaskOf(mouseDown) | MaskOf(keyDown) | MaskOf(autoKey), &e)) {
    DialogPtr hit = nullptr;
    int item = 0;
    if (!DialogSelect(e, &hit, &item) || hit != d) return 0;
    return item;
  }
  std::vector<ControlHandle> choices;
  Prompt p = ControlQuestion(d, &choices);
  if (choices.empty()) return -1;
  // Titles that two controls share are told apart by their labels.
  const std::vector<std::string> titles = p.buttons;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (std::count(titles.begin(), titles.end(), titles[i]) < 2) continue;
    const std::string label = ItemRowLabel(d, ItemOfControl(d, choices[i]));
    if (!label.empty()) p.buttons[i] = label + ": " + titles[i];
  }
  for (const int n : EditFields(d)) {
    p.fieldItems.push_back(n);
    p.fieldNames.push_back(FieldLabel(d, n));
  }
  const Reply r = Ask(p);
  if (r.fieldItem != 0) {
    SetDialogItemText(d, r.fieldItem, r.text);
    return r.fieldItem;
  }
  // As after DialogSelect, a check box or radio button is left for the dialog's owner to set.
  return ItemOfControl(d, ChosenControl(p, r, choices));
}

void ClickDialogItem(DialogPtr d, int item, uint16_t modifiers) {
  Rect r;
  if (!GetDialogItem(d, item, nullptr, nullptr, &r)) return;
  ClickInWindow(d, Middle(r), modifiers);
}

void ClickInWindow(WindowPtr w, Point local, uint16_t modifiers) {
  if (!IsLiveWindow(w)) return;
  const Point where = LocalToGlobal(w, local);
  PostMouseDown(where, modifiers);
  PostMouseUp(where);
}

void ClickCloseBox(WindowPtr w) {
  if (!IsLiveWindow(w) || !w->goAwayBox) return;
  // The box is at the left of the title bar, above the content.
  const Point where{static_cast<int16_t>(w->bounds.top - kTitleBarHeight / 2),
                    static_cast<int16_t>(w->bounds.left + kTitleBarHeight / 2)};
  PostMouseDown(where);
  PostMouseUp(where);
}

void TypeKeys(const std::string& text, uint16_t modifiers) {
  for (const char c : text) PostKey(c, modifiers);
}

}  // namespace plat

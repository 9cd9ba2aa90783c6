/*
 * Keeps two lists of MIDI endpoints, sources and destinations, in step with what the system
 * reports and with the rows of the settings dialog. A rescan takes the user's clicks from the list
 * boxes into the entries, matches the reported endpoints to entries, sorts them by name and
 * redraws the rows, then copies the selected online references into zero-terminated arrays for the
 * driver. A row number is also an entry index, so an index found before a sort has to be looked up
 * again after it.
 */
#include "midi/endpoint_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/return_code.h"
#include "midi/midi_driver.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"

Hdl<EndpointList> CMInputListData = nullptr;
Hdl<EndpointList> CMOutputListData = nullptr;
plat::WindowRecord* CMSettings = nullptr;

namespace {

constexpr int kMemFullErr = -108;
constexpr int16_t kCMSettingsDialog = 1000;

constexpr int kInputListItem = 4, kOutputListItem = 5;

// The reference points into the handle's block, which may move when the list grows, so it must not
// be held across Grow or GetNewListEntry.
EndpointEntry& At(Hdl<EndpointList> list, int32_t i) { return (*(*list)->entries)[i]; }

// The list box control of a dialog item, null when the item is none.
plat::ControlHandle ListBoxOf(plat::DialogPtr d, int item) {
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  plat::ControlHandle c = it != nullptr ? it->control : nullptr;
  // A control of another kind counts as none, so that the row calls are not made on a control
  // without rows.
  return c != nullptr && c->kind == plat::listBoxProc ? c : nullptr;
}

// The handle, its block and the entries handle must all be present. For a list that fails this,
// the searches answer -1 and the counts 0.
bool Valid(Hdl<EndpointList> list) { return list != nullptr && *list != nullptr && (*list)->entries != nullptr; }

// The Mac Roman name of an endpoint, as the lists keep it.
std::string EndpointName(plat::MIDIEndpointRef e) {
  std::string utf8;
  if (plat::MIDIEndpointGetName(e, &utf8) != 0 || utf8.empty()) return "<unknown>";
  std::string name = macroman::FromUtf8(utf8);
  // The cut is made after the conversion, when each character is one byte, so it can't split a
  // character.
  if (name.size() > static_cast<std::size_t>(kEndpointNameMax)) name.resize(kEndpointNameMax);
  return name;
}

// Capacity only rises; a smaller request succeeds without any change. The new capacity is stored
// only once the block has been resized, so a failure leaves the old count of usable entries
// standing.
ReturnCode Grow(Hdl<EndpointList> list, int32_t capacity) {
  if ((*list)->capacity >= capacity) return OK;
  Hdl<EndpointEntry> entries = (*list)->entries;
  if (MySetHandleSize(&entries, static_cast<Size>(capacity) * static_cast<Size>(sizeof(EndpointEntry))) != OK)
    return ABORT;
  // The added slots are cleared so that they hold a null name and no stale reference before they
  // are used.
  for (int32_t i = (*list)->capacity; i < capacity; ++i) (*entries)[i] = EndpointEntry{};
  (*list)->entries = entries;
  (*list)->capacity = capacity;
  return OK;
}

// Marks every entry offline, then finds each reported endpoint's entry (by unique
// ID, else by name, else by reference) or appends one; then redraws the rows.
int UpdateListBoxEntries(Hdl<EndpointList> list, std::size_t (*count)(), plat::MIDIEndpointRef (*get)(std::size_t)) {
  if (!Valid(list)) {
    if (Beta) Alert1("Err. UpdateListBox(): ldh is NULL");
    return 0;
  }
  // Everything is presumed absent first, and each match below clears the mark again. What is still
  // marked after the loop was not reported, and it stays in the list with its selection.
  MarkAllOffline(list);
  const std::size_t n = count();
  // Half as much again is reserved for later arrivals: 5 reported endpoints ask for 7 entries.
  // This counts only the reported ones, so remembered offline entries can still make
  // GetNewListEntry grow the list during the loop.
  const int64_t room = static_cast<int64_t>(n) * 3 / 2;
  if (room > INT32_MAX / 2 || Grow(list, static_cast<int32_t>(room)) != OK) return kMemFullErr;
  for (std::size_t i = 0; i < n; ++i) {
    const plat::MIDIEndpointRef e = get(i);
    if (e == 0) {
      if (Beta) Alert1("Err. UpdateListBox():  getEndpointFunc() returned NULL.");
      continue;
    }
    int32_t id = 0;
    if (plat::MIDIEndpointGetUniqueID(e, &id) != 0) id = 0;
    const std::string name = EndpointName(e);
    // ID 0 stands for none and is not searched for, since it would match the first entry that also
    // lacks an ID.
    int32_t k = id != 0 ? FindListEntryByID(list, id) : -1;
    // The placeholder name is left out of the search, or different endpoints without a name would
    // all be taken for the same entry.
    if (k < 0 && name != "<unknown>") k = FindListEntryByName(list, name.c_str());
    if (k < 0) k = FindListEntryByRef(list, e);
    if (k >= 0) {
      At(list, k).offline = 0;
      // The reference is renewed too: an entry read from a settings document holds 0 until its
      // endpoint is seen here.
      At(list, k).endpoint = e;
      continue;
    }
    int32_t fresh = 0;
    if (GetNewListEntry(list, &fresh) != OK) return kMemFullErr;
    if (InitNewListEntry(list, fresh, e, id, name.c_str(), 0, 0) != OK) return kMemFullErr;
  }
  // Sorting waits until all endpoints are placed, so that the indexes used in the loop stay right.
  return SetListBoxContentsAndSelection(list);
}

// The row a list that had no entry selects first: the row of the back end's own port
// where the connections are the user's patchbay's (so that nothing is connected on
// our own), else the first name.
int32_t FirstChoiceRow(Hdl<EndpointList> list, plat::MIDIEndpointRef patchbay) {
  // A reference of 0 is never found, so without a patchbay port this falls back to row 0.
  const int32_t k = FindListEntryByRef(list, patchbay);
  return k >= 0 ? k : 0;
}

}  // namespace

// The dialog comes first because the lists take their boxes from it. A box that isn't found is
// stored as null, and the list then works without being drawn.
int CreateCMSettings() {
  CMSettings = plat::GetNewDialog(kCMSettingsDialog);
  if (CMSettings == nullptr) return -1;
  CMInputListData = NewListDataHandle(1);
  CMOutputListData = NewListDataHandle(1);
  if (CMInputListData == nullptr || CMOutputListData == nullptr) return kMemFullErr;
  (*CMInputListData)->box = ListBoxOf(CMSettings, kInputListItem);
  (*CMOutputListData)->box = ListBoxOf(CMSettings, kOutputListItem);
  plat::SetThemeBackground(CMSettings, YES);
  return 0;
}

Hdl<EndpointList> NewListDataHandle(int32_t capacity) {
  // At least one entry is allocated, so the entries handle that Valid asks for exists even for an
  // empty list.
  if (capacity < 1) capacity = 1;
  Hdl<EndpointList> list = GiveSpaceFor<EndpointList>(1);
  if (list == nullptr) return nullptr;
  Hdl<EndpointEntry> entries = GiveSpaceFor<EndpointEntry>(capacity);
  if (entries == nullptr) {
    // The list block is given back here, so a caller that gets null has nothing to free.
    MyDisposeHandle(&list);
    return nullptr;
  }
  for (int32_t i = 0; i < capacity; ++i) (*entries)[i] = EndpointEntry{};
  **list = EndpointList{nullptr, 0, entries, capacity, 0};
  return list;
}

ReturnCode GetNewListEntry(Hdl<EndpointList> list, int32_t* p_index) {
  if (!Valid(list)) return ABORT;
  // A full list grows by 3, for example from 1 entry to 4. The growth comes before the count is
  // raised, so a failure leaves the list as it was.
  if ((*list)->count >= (*list)->capacity && Grow(list, (*list)->capacity + 3) != OK) return ABORT;
  *p_index = (*list)->count++;
  At(list, *p_index) = EndpointEntry{};
  return OK;
}

// Meant for an entry just appended by GetNewListEntry: the whole entry is overwritten, and a name
// handle it already held would not be disposed.
ReturnCode InitNewListEntry(Hdl<EndpointList> list, int32_t index, plat::MIDIEndpointRef endpoint, int32_t uniqueID,
                     const char* name, int selected, int offline) {
  if (!Valid(list) || index < 0 || index >= (*list)->count) return 0;
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, name) != OK) {
    // Only the last entry can be taken back by lowering the count; an entry further up stays as it
    // was.
    if (index == (*list)->count - 1) --(*list)->count;   // taken back
    return 0;
  }
  At(list, index) = EndpointEntry{endpoint, uniqueID, h, static_cast<uint8_t>(selected != 0),
                                  static_cast<uint8_t>(offline != 0)};
  return OK;
}

// Callers leave out ID 0 themselves, as entries without an ID hold 0 and would match.
int32_t FindListEntryByID(Hdl<EndpointList> list, int32_t uniqueID) {
  if (!Valid(list)) return -1;
  for (int32_t i = 0; i < (*list)->count; ++i)
    if (At(list, i).uniqueID == uniqueID) return i;
  return -1;
}

int32_t FindListEntryByName(Hdl<EndpointList> list, const char* name) {
  if (!Valid(list)) return -1;
  for (int32_t i = 0; i < (*list)->count; ++i)
    if (At(list, i).name != nullptr && Mystrcmp(At(list, i).name, name) == 0) return i;
  return -1;
}

// A 0 is refused here because entries not yet seen online hold it.
int32_t FindListEntryByRef(Hdl<EndpointList> list, plat::MIDIEndpointRef endpoint) {
  if (!Valid(list) || endpoint == 0) return -1;
  for (int32_t i = 0; i < (*list)->count; ++i)
    if (At(list, i).endpoint == endpoint) return i;
  return -1;
}

void MarkAllOffline(Hdl<EndpointList> list) {
  if (!Valid(list)) return;
  for (int32_t i = 0; i < (*list)->count; ++i) At(list, i).offline = 1;
}

void MarkAllNotSelected(Hdl<EndpointList> list) {
  if (!Valid(list)) return;
  for (int32_t i = 0; i < (*list)->count; ++i) At(list, i).selected = 0;
}

int32_t CountSelectedEntries(Hdl<EndpointList> list) {
  if (!Valid(list)) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < (*list)->count; ++i) n += At(list, i).selected ? 1 : 0;
  return n;
}

// Both flags are compared as yes or no, so any nonzero argument means yes: (1, 0) counts the
// selected entries that are online.
int32_t CountMatchingEntries(Hdl<EndpointList> list, int selected, int offline) {
  if (!Valid(list)) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < (*list)->count; ++i) {
    const EndpointEntry& e = At(list, i);
    if ((e.selected != 0) == (selected != 0) && (e.offline != 0) == (offline != 0)) ++n;
  }
  return n;
}

int CompareEntryNames(const EndpointEntry& a, const EndpointEntry& b) {
  const char* x = a.name != nullptr ? *a.name : "";
  const char* y = b.name != nullptr ? *b.name : "";
  return std::strcmp(x, y);   // plain byte order: case matters
}

ReturnCode GetListBoxSelection(Hdl<EndpointList> list) {
  // The rows are the entries in their order, so a row's selection is its entry's.
  if (!Valid(list)) {
    if (Beta) Alert1("Err. GetListBoxSelection(): ldh is NULL");
    return 0;
  }
  plat::ControlHandle box = (*list)->box;
  // Only what the user clicked is taken: a selection that a document or a front end
  // made in the entries is shown by the rows once they are set again.
  if (box == nullptr || !plat::ListRowsClicked(box) || static_cast<int32_t>(box->rows.size()) != (*list)->count)
    return OK;
  // Both directions are copied, so a row the user has deselected clears its entry. A box whose row
  // count differs from the entries was refused above, since its rows would not line up with them.
  for (int32_t i = 0; i < (*list)->count; ++i) At(list, i).selected = plat::IsListRowSelected(box, i) ? 1 : 0;
  // The click is used up, so a later call can't write the same old rows over a selection made in
  // the entries since.
  plat::ForgetListRowsClicked(box);
  return OK;
}

// Entry and row are set together so that they agree without a redraw. A row outside the list
// selects nothing and still returns OK.
ReturnCode SelectListBoxItem(Hdl<EndpointList> list, int32_t row) {
  if (!Valid(list)) return 0;
  if (row >= 0 && row < (*list)->count) {
    At(list, row).selected = 1;
    plat::SetListRowSelected((*list)->box, row, true);
  }
  return OK;
}

// The sort moves whole entries, so flags, name and reference travel together, and entries of equal
// name keep their order. The row count has to be set before the texts are made, because
// GetListRowText refuses rows beyond it; an entry appended later has no row text until the next
// call.
ReturnCode SetListBoxContentsAndSelection(Hdl<EndpointList> list) {
  if (!Valid(list)) {
    if (Beta) Alert1("Err. SetListBoxContentsAndSelection(): ldh is NULL");
    return 0;
  }
  EndpointEntry* first = *(*list)->entries;
  std::stable_sort(first, first + (*list)->count,
                   [](const EndpointEntry& a, const EndpointEntry& b) { return CompareEntryNames(a, b) < 0; });
  (*list)->rows = (*list)->count;
  plat::ControlHandle box = (*list)->box;
  if (box == nullptr) return OK;
  std::vector<std::string> rows;
  // A name of 127 characters, the 10 of the offline suffix and the end mark need 138 bytes, which
  // fit in these 143.
  char row[kEndpointNameMax + 16];
  for (int32_t i = 0; i < (*list)->count; ++i) {
    GetListRowText(list, i, row, sizeof row);
    rows.emplace_back(row);
  }
  const int16_t shown = plat::GetControlValue(box);   // the rows in view stay in view
  plat::SetListRows(box, rows);
  // New rows take their selection from the entries, which is why clicks must be fetched with
  // GetListBoxSelection before this function runs.
  for (int32_t i = 0; i < (*list)->count; ++i) plat::SetListRowSelected(box, i, At(list, i).selected != 0);
  plat::SetListFirstRowShown(box, shown);
  return OK;
}

ReturnCode GetListRowText(Hdl<EndpointList> list, int32_t row, char* out, int32_t size) {
  if (!Valid(list) || out == nullptr || size < 1 || row < 0 || row >= (*list)->rows) return 0;
  const EndpointEntry& e = At(list, row);
  std::snprintf(out, static_cast<std::size_t>(size), "%s%s", e.name != nullptr ? *e.name : "",
                e.offline ? " (offline)" : "");
  return OK;
}

ReturnCode UpdateActiveEndpoints(Hdl<EndpointList> list, Hdl<plat::MIDIEndpointRef>* p_array, int32_t* p_capacity,
                          char* p_on) {
  const int32_t n = Valid(list) ? CountMatchingEntries(list, 1, 0) : 0;
  // The array needs one place more than n for the closing 0, hence the test for equality: 2
  // endpoints don't fit in a capacity of 2, and the new one is 2 x 3 / 2 + 1 = 4. An array that is
  // large enough is refilled in place and *p_on is left alone.
  if (n > 0 && n >= *p_capacity) {
    if (*p_array != nullptr) MyDisposeHandle(p_array);
    const int32_t capacity = n * 3 / 2 + 1;
    *p_array = GiveSpaceFor<plat::MIDIEndpointRef>(capacity);
    if (*p_array == nullptr) {
      *p_capacity = 0;
      *p_on = 0;
      return 0;
    }
    *p_capacity = capacity;
    *p_on = 1;
  }
  // With nothing selected and no array yet, there is nothing to fill and none is made.
  if (*p_array == nullptr || *p_capacity < 1) return OK;
  int32_t k = 0;
  for (int32_t i = 0; Valid(list) && i < (*list)->count && k < n; ++i) {
    const EndpointEntry& e = At(list, i);
    if (e.selected && !e.offline) (**p_array)[k++] = e.endpoint;
  }
  (**p_array)[k] = 0;
  return OK;
}

int UpdateCMSettingsListBoxes(int first) {
  if (CMSettings == nullptr) return 0;
  // Pending clicks are saved first, as the rescan rebuilds the rows from the entries and would
  // lose them.
  GetListBoxSelection(CMInputListData);
  GetListBoxSelection(CMOutputListData);

  // Noted before the scan, because afterwards a list that was empty can't be told from one that
  // already had remembered entries.
  const bool noSources = !Valid(CMInputListData) || (*CMInputListData)->count == 0;
  int r = UpdateListBoxEntries(CMInputListData, plat::MIDIGetNumberOfSources, plat::MIDIGetSource);
  if (r != OK) return r;
  const bool tellSources = first && noSources && (*CMInputListData)->count > 0;
  if (tellSources)
    SelectListBoxItem(CMInputListData, FirstChoiceRow(CMInputListData, plat::MIDIGetPatchbaySource()));
  // The old connections are undone while the array still names them; the next step overwrites or
  // replaces it.
  if (CMActiveSources != nullptr) CMDisconnectFromSources(CMActiveSources);
  if (UpdateActiveEndpoints(CMInputListData, &CMActiveSources, &CMActiveSourcesSize, &CoreMidiInputOn) != OK)
    return kMemFullErr;
  if (CMActiveSources != nullptr) CMConnectToSources(CMActiveSources, tellSources ? 1 : 0);
  else CoreMidiInputOn = 0;

  const bool noDestinations = !Valid(CMOutputListData) || (*CMOutputListData)->count == 0;
  r = UpdateListBoxEntries(CMOutputListData, plat::MIDIGetNumberOfDestinations, plat::MIDIGetDestination);
  if (r != OK) return r;
  const bool tellDestinations = first && noDestinations && (*CMOutputListData)->count > 0;
  if (tellDestinations)
    SelectListBoxItem(CMOutputListData, FirstChoiceRow(CMOutputListData, plat::MIDIGetPatchbayDestination()));
  // Runs after the first choice is made, so that a newly selected row is already part of the
  // active array.
  if (UpdateActiveEndpoints(CMOutputListData, &CMActiveDestinations, &CMActiveDestinationsSize,
                            &CoreMidiOutputOn) != OK)
    return kMemFullErr;
  if (CMOutPort == 0) CoreMidiOutputOn = 0;   // a grown array is no output without the port
  if (tellDestinations && CMActiveDestinations != nullptr) TellDestinations(CMActiveDestinations);
  return OK;
}

void ReleaseEndpointLists() {
  for (Hdl<EndpointList>* p : {&CMInputListData, &CMOutputListData}) {
    if (*p == nullptr) continue;
    if ((**p)->entries != nullptr) {
      // Freed from the inside out: the names are reachable only through the entries, and the
      // entries only through the list.
      for (int32_t i = 0; i < (**p)->count; ++i) MyDisposeHandle(&(*(**p)->entries)[i].name);
      MyDisposeHandle(&(**p)->entries);
    }
    MyDisposeHandle(p);
  }
}

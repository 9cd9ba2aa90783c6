#pragma once
// The endpoint lists behind the MIDI devices dialog: every source (inputs) and
// destination (outputs) that the MIDI system reports, plus the remembered ones that
// are absent now (offline). The driver plays to, and listens to, exactly the
// selected online entries, which a rescan copies into the active endpoint arrays.
// Entries are matched by unique ID first and by name second, so that a set-up
// survives devices being unplugged and plugged in again; they are never removed.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "platform/midi_endpoints.h"

namespace plat {
struct WindowRecord;
struct Control;
using ControlHandle = Control*;
}

// One endpoint of a list.
struct EndpointEntry {
  plat::MIDIEndpointRef endpoint;   // 0: read from a settings document, not seen online yet
  int32_t uniqueID;                 // 0: none
  CStringHandle name;               // Mac Roman, at most 127 characters; "<unknown>" when missing
  uint8_t selected;                 // chosen by the user
  uint8_t offline;                  // not reported at the last scan
};

// One list box's list. Its rows are the entries in name order (SetListBoxContentsAndSelection).
struct EndpointList {
  plat::ControlHandle box;          // the dialog's list box, null without the dialog
  int32_t rows;                     // rows the list box shows
  Hdl<EndpointEntry> entries;
  int32_t capacity;                 // entries allocated
  int32_t count;                    // entries used
};

inline constexpr int kEndpointNameMax = 127;

extern Hdl<EndpointList> CMInputListData;    // sources
extern Hdl<EndpointList> CMOutputListData;   // destinations
extern plat::WindowRecord* CMSettings;       // the MIDI devices dialog (resource 1000)

// Makes the dialog and both lists (capacity 1). 0, -1 when the dialog resource is
// missing, -108 when memory fails.
int CreateCMSettings();
// Rescans both lists and rebuilds the active arrays and the connections. With first
// (driver start-up), a list that was empty and now has entries gets its first row
// selected (on a back end with a patchbay, the row of our own port), and the sources
// connected and destinations played to are told in the Message window. 1, 0 when the dialog does not exist, or the failing step's code.
int UpdateCMSettingsListBoxes(int first);
// The active array of the list: the references of its selected online entries in
// list order, then 0; replaced by one of n x 3 / 2 + 1 entries when n selected online
// entries reach its capacity (and *p_on set). 1, or 0 when memory fails (the array
// is then null, its capacity 0 and *p_on 0).
ReturnCode UpdateActiveEndpoints(Hdl<EndpointList> list, Hdl<plat::MIDIEndpointRef>* p_array, int32_t* p_capacity,
                          char* p_on);

// List functions.
Hdl<EndpointList> NewListDataHandle(int32_t capacity);   // null when memory fails
ReturnCode GetNewListEntry(Hdl<EndpointList> list, int32_t* p_index);   // appends (growing by 3): 1 or ABORT
// Fills entry index; 1, or 0 when the name can't be stored (the entry is taken back).
ReturnCode InitNewListEntry(Hdl<EndpointList> list, int32_t index, plat::MIDIEndpointRef endpoint, int32_t uniqueID,
                     const char* name, int selected, int offline);
int32_t FindListEntryByID(Hdl<EndpointList> list, int32_t uniqueID);   // first match or -1
int32_t FindListEntryByName(Hdl<EndpointList> list, const char* name); // exact bytes
int32_t FindListEntryByRef(Hdl<EndpointList> list, plat::MIDIEndpointRef endpoint);
void MarkAllOffline(Hdl<EndpointList> list);
void MarkAllNotSelected(Hdl<EndpointList> list);
int32_t CountSelectedEntries(Hdl<EndpointList> list);
int32_t CountMatchingEntries(Hdl<EndpointList> list, int selected, int offline);
int CompareEntryNames(const EndpointEntry& a, const EndpointEntry& b);   // <0, 0, >0 in byte order
ReturnCode GetListBoxSelection(Hdl<EndpointList> list);   // the list box rows' selection into the entries; 1
ReturnCode SelectListBoxItem(Hdl<EndpointList> list, int32_t row);   // selects the row; 1, 0 without a list
ReturnCode SetListBoxContentsAndSelection(Hdl<EndpointList> list);   // sorts by name, one row per entry; 1
// The text of a row: the name, and " (offline)" for an offline entry.
ReturnCode GetListRowText(Hdl<EndpointList> list, int32_t row, char* out, int32_t size);

// Frees both lists (start-up begins from none).
void ReleaseEndpointLists();

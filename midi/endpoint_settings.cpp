/*
 * Saves the selected MIDI endpoints as lines of text, reads them back into the endpoint lists, and
 * answers clicks in the devices dialog. Reading has two phases: the whole block is parsed into
 * temporary vectors, and only then are the lists changed. Each change of a selection is followed
 * by a rebuild of that side's active array, since the driver works from the arrays and not from
 * the lists. Sources must also be disconnected before their array is rewritten and connected again
 * afterwards.
 */
#include "midi/endpoint_settings.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/memory.h"
#include "core/midi_driver_settings.h"
#include "core/return_code.h"
#include "midi/endpoint_lists.h"
#include "midi/midi_driver.h"
#include "platform/files.h"

namespace {

constexpr int kBlockVersion = 2;
constexpr int kMaxSecondNumber = 2;
constexpr int kReservedLines = 5;
constexpr int kInputList = 4, kOutputList = 5, kSaveStartup = 9, kSave = 10, kOpen = 11;
constexpr int kDialogUsed = 5;
// The fewest bytes an endpoint takes in a block: a one-digit ID, an empty name and
// their line ends. A count of more than the rest of the file holds is refused.
constexpr int32_t kLeastEndpointBytes = 3;

struct NamedEndpoint {
  int32_t uniqueID = 0;
  std::string name;
};

ReturnCode WriteLine(const char* s, int16_t refnum) { return WriteToFile(0, 0, s, refnum); }

ReturnCode WriteNumber(long v, int16_t refnum) {
  char s[32];
  std::snprintf(s, sizeof s, "%ld", v);
  return WriteLine(s, refnum);
}

bool Valid(Hdl<EndpointList> list) { return list != nullptr && *list != nullptr && (*list)->entries != nullptr; }

ReturnCode WriteList(Hdl<EndpointList> list, int16_t refnum) {
  int r = WriteNumber(CountSelectedEntries(list), refnum);
  for (int32_t i = 0; r == OK && Valid(list) && i < (*list)->count; ++i) {
    const EndpointEntry& e = (*(*list)->entries)[i];
    if (!e.selected) continue;
    r = WriteNumber(e.uniqueID, refnum);
    if (r == OK) r = WriteLine(e.name != nullptr ? *e.name : "<unknown>", refnum);
    if (r == OK) r = WriteNumber(65535, refnum);
  }
  return r;
}

// Both 1 and STOP count as a value read; any other result makes the block unreadable.
bool Integer(int16_t refnum, int32_t* p_pos, int* v) {
  const int r = ReadInteger(refnum, v, p_pos);
  return r == 1 || r == STOP;
}

bool Name(int16_t refnum, int32_t* p_pos, std::string* out) {
  const int r = ReadLineText(0, 0, refnum, 0, LineForm::Complete, out, p_pos);
  // A longer name is refused rather than cut, which keeps the limit that the row buffer of the
  // list box relies on.
  return (r == 1 || r == STOP) && out->size() <= static_cast<std::size_t>(kEndpointNameMax);
}

// One list of the block into *out. False when it is cut or unreadable.
bool ReadList(int16_t refnum, int32_t* p_pos, int version, std::vector<NamedEndpoint>* out) {
  int count = 0;
  if (!Integer(refnum, p_pos, &count) || count < 0) return false;
  int32_t length = 0;
  if (plat::GetEOF(refnum, &length) != 0) return false;
  // Tested before memory is reserved, so a damaged count can't ask for a huge block. With 30 bytes
  // left, at most 30 / 3 + 1 = 11 endpoints are accepted.
  if (count > (length - *p_pos) / kLeastEndpointBytes + 1) return false;
  out->reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    NamedEndpoint e;
    int id = 0, extra = 0;
    if (!Integer(refnum, p_pos, &id) || !Name(refnum, p_pos, &e.name)) return false;
    // The extra line is read only to move past it; in a version 1 block this would swallow the
    // next endpoint's ID.
    if (version > 1 && !Integer(refnum, p_pos, &extra)) return false;
    e.uniqueID = id;
    out->push_back(std::move(e));
  }
  return true;
}

// The list selects exactly the endpoints named. 1, or 0 when memory fails.
ReturnCode SelectNamed(Hdl<EndpointList> list, const std::vector<NamedEndpoint>& named) {
  if (!Valid(list)) return 0;
  // Earlier choices are cleared first, so the result is the document's selection and not a mixture
  // of both.
  MarkAllNotSelected(list);
  for (const NamedEndpoint& e : named) {
    int32_t k = e.uniqueID != 0 ? FindListEntryByID(list, e.uniqueID) : -1;
    if (k < 0) k = FindListEntryByName(list, e.name.c_str());
    if (k >= 0) {
      (*(*list)->entries)[k].selected = 1;
      continue;
    }
    int32_t fresh = 0;
    if (GetNewListEntry(list, &fresh) != OK) return 0;
    // An unknown endpoint is kept as selected and offline with reference 0. UpdateActiveEndpoints
    // skips it until a scan matches it and fills in the reference.
    if (InitNewListEntry(list, fresh, 0, e.uniqueID, e.name.c_str(), 1, 1) != OK) return 0;
  }
  // The sort is left to the end, because it would change the indexes that the loop works with.
  return SetListBoxContentsAndSelection(list);
}

// The sources' active array and connections follow the input list.
int RebuildSources() {
  // Has to come before the update, which overwrites the references that the disconnection goes by.
  if (CMActiveSources != nullptr) CMDisconnectFromSources(CMActiveSources);
  if (UpdateActiveEndpoints(CMInputListData, &CMActiveSources, &CMActiveSourcesSize, &CoreMidiInputOn) != OK)
    return 0;
  if (CMActiveSources != nullptr) CMConnectToSources(CMActiveSources, 0);
  else CoreMidiInputOn = 0;
  return 1;
}

int RebuildDestinations() {
  if (UpdateActiveEndpoints(CMOutputListData, &CMActiveDestinations, &CMActiveDestinationsSize,
                            &CoreMidiOutputOn) != OK)
    return 0;
  if (CMOutPort == 0) CoreMidiOutputOn = 0;   // a grown array is no output without the port
  return 1;
}

}  // namespace

ReturnCode WriteCoreMIDISettings(int16_t refnum) {
  int r = WriteNumber(kBlockVersion, refnum);
  if (r == OK) r = WriteNumber(kMaxSecondNumber, refnum);
  if (r == OK) r = WriteNumber(0, refnum);   // MIDI thru is the listener's
  // With the three lines above, this makes the 8 numbers that ReadCoreMIDISettings expects ahead
  // of the lists.
  for (int i = 0; r == OK && i < kReservedLines; ++i) r = WriteNumber(0, refnum);
  if (r == OK) r = WriteList(CMInputListData, refnum);
  if (r == OK) r = WriteList(CMOutputListData, refnum);
  return r;
}

int ReadCoreMIDISettings(int16_t refnum, int32_t* p_pos) {
  if (p_pos == nullptr) return 0;
  int head[3 + kReservedLines] = {};
  for (int& v : head)
    if (!Integer(refnum, p_pos, &v)) return 0;
  const int version = head[0];
  // Only the first two numbers decide whether the block is read; the other six are passed over.
  if (version <= 0 || head[1] > kMaxSecondNumber) return 0;
  std::vector<NamedEndpoint> sources, destinations;
  // Both lists are parsed before either is applied, so a cut in the destinations leaves the
  // sources untouched as well.
  if (!ReadList(refnum, p_pos, version, &sources) || !ReadList(refnum, p_pos, version, &destinations)) return 0;
  // The whole block read: the lists take it.
  if (SelectNamed(CMInputListData, sources) != OK || RebuildSources() != 1) return 0;
  if (SelectNamed(CMOutputListData, destinations) != OK || RebuildDestinations() != 1) return 0;
  return 1;
}

// The index is that of the entry before the call. The flag is set before the sort and moves with
// its entry, so the right one stays selected even if its index changes. For an offline entry the
// active array, if there is one, holds just the closing 0.
int ChooseOnlyDestination(int32_t index) {
  if (!Valid(CMOutputListData) || index < 0 || index >= (*CMOutputListData)->count) return 0;
  MarkAllNotSelected(CMOutputListData);
  (*(*CMOutputListData)->entries)[index].selected = 1;
  SetListBoxContentsAndSelection(CMOutputListData);   // the list box shows the choice
  return RebuildDestinations();
}

// A step's success code 1 is turned into 5 for the dialog, while any other result is passed on
// unchanged.
int DoCMSettingsEvent(plat::DialogPtr /*dialog*/, int item) {
  int r = 1;
  switch (item) {
    case kInputList:
      // The clicks must reach the entries first, as the rebuild reads only the entries.
      GetListBoxSelection(CMInputListData);
      r = RebuildSources();
      break;
    case kOutputList:
      GetListBoxSelection(CMOutputListData);
      r = RebuildDestinations();
      break;
    case kSaveStartup: r = SaveMidiDriverStartup(); break;
    case kSave: r = SaveMidiDriverSettings(); break;
    case kOpen: r = OpenMidiDriverSettings(); break;
    default: break;
  }
  return r == 1 ? kDialogUsed : r;
}

/*
 * Turns a prototype's stored MIDI records into one line of text and shows it in the Notice window.
 * ShowCodes walks the records, and Entry formats the message at the current one and reports how
 * many records it used, which sets the next position.
 */
#include "soundobjects/prototype_code_listing.h"

#include <cstdio>
#include <string>

#include "core/document_windows.h"
#include "core/file_save_preferences.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "soundobjects/prototype_store.h"

namespace {

// The text of the message at record i of n records, and how many records it takes.
std::string Entry(const MIDIcode* c, int32_t i, int32_t n, long* channel, int32_t* used) {
  char s[64];
  const int32_t b = c[i].byte;
  const auto at = [&](int32_t k) { return i + k < n ? static_cast<long>(c[i + k].byte) : -1L; };
  *used = 1;
  // The low four bits count channels from 0, so 0x93 gives channel 4.
  if (b >= 0x80 && b < 0xF0) *channel = (b & 0x0F) + 1;
  const int kind = b & 0xF0;
  if (b < 0x80) {
    std::snprintf(s, sizeof s, "%ld ", static_cast<long>(b));
  } else if (kind == 0x90 && i + 2 < n && at(2) > 127) {
    // The third record is a status byte, so the note is incomplete. Only this record is used, and
    // what follows is listed on its own.
    std::snprintf(s, sizeof s, "<%ld> ", 144L);
  } else if ((kind == 0x90 || kind == 0x80) && i + 2 < n) {
    std::snprintf(s, sizeof s, kind == 0x90 && at(2) > 0 ? "NoteOn#%ld[%ld] " : "NoteOff#%ld[%ld] ", at(1), *channel);
    *used = 3;
  } else if (kind == 0xB0 && i + 2 < n) {
    if (at(1) == 123 && at(2) == 0) {
      std::snprintf(s, sizeof s, "AllNotesOff[%ld] ", *channel);
    } else if (at(1) == 1 && i + 5 < n && at(4) == 33) {
      // A 14-bit modulation: the coarse value, then the fine one.
      std::snprintf(s, sizeof s, "Mod=%ld[%ld] ", at(2) * 128 + at(5), *channel);
      *used = 6;
      return s;
    } else {
      std::snprintf(s, sizeof s, "Ctrl#%ld=%ld[%ld] ", at(1), at(2), *channel);
    }
    *used = 3;
  } else if (kind == 0xC0 && i + 1 < n) {
    std::snprintf(s, sizeof s, "Progr#%ld[%ld] ", at(1) + ProgNrFrom, *channel);
    *used = 2;
  } else if (kind == 0xD0 && i + 1 < n) {
    std::snprintf(s, sizeof s, "ChPress=%ld[%ld] ", at(1), *channel);
    *used = 2;
  } else if (kind == 0xE0 && i + 2 < n) {
    // The low seven bits come first: data 0 and 64 give 8192.
    std::snprintf(s, sizeof s, "Bend=%ld[%ld] ", at(1) + 128 * at(2), *channel);
    *used = 3;
  } else if (b == 0xF8) {
    // Printed only as the last record, where its delay is the silence at the end. As the sole
    // record it prints nothing, since ShowCodes has already listed that delay as the opening
    // silence.
    if (i == n - 1 && i > 0) std::snprintf(s, sizeof s, "Silence %ldms ", static_cast<long>(c[i].time));
    else s[0] = '\0';
  } else {
    // Also reached by a channel message that the end of the code cuts short: 0x92 prints as <144>,
    // without its channel.
    std::snprintf(s, sizeof s, "<%ld> ", static_cast<long>(b < 0xF0 ? (b & 0xF0) : b));
  }
  return s;
}

}  // namespace

ReturnCode ShowCodes(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  ClearWindow(0, wNotice);
  const int32_t n = UsableMIDIsize(j);
  if (n <= 0) {
    PrintBehind(wNotice, "This object is empty");
  } else {
    const MIDIcode* c = *(*pp_MIDIcode)[j];
    std::string text;
    if (c[0].time > 0) {
      char s[48];
      std::snprintf(s, sizeof s, "Silence=%ldms ", static_cast<long>(c[0].time));
      text += s;
    }
    long channel = 0;
    // Entry sets used to at least 1, so the loop always advances.
    for (int32_t i = 0; i < n;) {
      int32_t used = 1;
      text += Entry(c, i, n, &channel, &used);
      i += used;
    }
    PrintBehind(wNotice, text.c_str());
  }
  PrintBehind(wNotice, "\r");
  if (TEH[wNotice] != nullptr) SetSelect(0, 0, TEH[wNotice]);
  ShowSelect(1, wNotice);
  return 1;
}

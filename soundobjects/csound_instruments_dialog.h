#pragma once
// The Csound instruments dialog (window 35) and its further-parameters dialog
// (CsoundInstrMorePtr): one instrument, slot iCsoundInstrument, shown in their
// fields, read back from them with their checks, and printed as a text profile.
//
// The fields show a slot as the table holds it: an argument of -1 as an empty
// field, a GEN number as "07", a mapping point as WriteFloatToLine writes it (empty
// when unset). Reading them back stores field by field, in a fixed order; a refused
// entry is alerted, shows "[?]" and is selected, and the fields after it keep their
// old values. The check boxes and radio buttons reach the table at once (their
// clicks belong to the dialog controller, app/csound_dialog_actions.cpp).

#include <string>

#include "core/return_code.h"
#include "platform/windows.h"

// Items of window 35 that the dialog controller switches.
inline constexpr int kPitchFormatRadio = 17;        // 17, 18, 19: OPPC, OPD, CPS
// Items of the further-parameters dialog for parameter ip (0 to 5).
inline constexpr int MoreNameItem(int ip) { return 2 + 7 * ip; }
inline constexpr int MoreStartItem(int ip) { return 3 + 7 * ip; }
inline constexpr int MoreEndItem(int ip) { return 4 + 7 * ip; }
inline constexpr int MoreCommentItem(int ip) { return 5 + 7 * ip; }
inline constexpr int MoreTableItem(int ip) { return 44 + ip; }
inline constexpr int MoreDefaultItem(int ip) { return 57 + 4 * ip; }
inline constexpr int MoreGENItem(int ip) { return 59 + 4 * ip; }
inline constexpr int MoreMultItem(int ip) { return 80 + 2 * ip; }   // the ADD radio follows it

// The x-log and y-log boxes of each control: xitem (yitem is xitem + 1), and the
// control (control-index order) they belong to; 0 for another item.
struct LogBox {
  int control;
  bool y;
};
bool IsLogBox(int item, LogBox* box);

// Shows slot j in both dialogs; with w above 0 also prints its profile at the end of
// window w (the Trace window), leaving the log boxes, the mapping points and the
// absent parameters' fields as they are. 1, or 0 for a j outside the table.
// Reads the table, CsoundOrchestraName and WhichCsoundInstrument.
ReturnCode SetCsoundInstrument(int j, int w);
// Shows slot j's further parameters in their dialog; with w above 0 prints them. 1.
ReturnCode SetCsoundMoreParametersWindow(int j, int w);
// Sets the ten log check boxes of window 35 from slot j's Regression flags. 1.
ReturnCode SetCsoundLogButtons(int j);

// Reads both dialogs back into slot j: 1 read and stored; 0 an entry was refused (its
// message alerted and kept as the running command's failure, the field marked);
// ABORT an argument that another field uses (BadParameter) or memory exhausted.
// Every slot read has IPMAX further parameters afterwards. Sets the slot,
// CsoundOrchestraName, WhichCsoundInstrument; clears CompiledRegressions.
ReturnCode GetCsoundInstrument(int j);

// Whether argument arg may not be used by field item of slot j (of the
// further-parameters dialog when more, else of window 35): 1 after telling why and
// marking the field (1, 2 and 3 are reserved; the slot holds arg for another of its
// argument fields), else 0.
int BadParameter(int j, bool more, int arg, int item);

// The profile of slot j as the Trace window shows it, one line after another (CR).
std::string CsoundInstrumentProfile(int j);

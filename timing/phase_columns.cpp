#include "timing/phase_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "timing/item_timing.h"

int ToldSkipped;

void InitPhaseColumnsGlobals() { ToldSkipped = 0; }

namespace {

// Keeps the compression rate usable: a column merges at least one position.
void CheckKpress() {
  if (Kpress >= 1.) return;
  if (Beta) Alert1("Err. Class(). Kpress < 1.");
  Kpress = 1.;
}

// The cell at (line, col), or null when the line doesn't exist or has no such column.
PhaseCell* CellAt(Hdl<PhaseLine> seq, int64_t line, int64_t col) {
  if (seq == nullptr || line < 0 || line >= HandleCount(seq) || col < 0) return nullptr;
  PhaseLine cells = (*seq)[line];
  if (cells == nullptr || col >= HandleCount(cells)) return nullptr;
  return &(*cells)[col];
}

bool HasSpecs(int32_t k) {
  return p_ObjectSpecs != nullptr && k >= 0 && k < HandleCount(p_ObjectSpecs) && (*p_ObjectSpecs)[k] != nullptr;
}

void ReachColumn(Hdl<int32_t> p_linecol, int64_t line, int64_t col) {
  if (p_linecol == nullptr || line < 0 || line >= HandleCount(p_linecol)) return;
  const int32_t c = col > INT32_MAX ? INT32_MAX : static_cast<int32_t>(col);
  (*p_linecol)[line] = std::max((*p_linecol)[line], c);
}

int32_t ToColumn(int64_t c) { return c > INT32_MAX ? INT32_MAX : static_cast<int32_t>(c); }

// Stacks k on the next overflow line of the column, or later. fromNextColumn
// starts one column on (the line it was meant for could not be made).
ReturnCode Overflow(bool fromNextColumn, int32_t* p_nextline, int32_t* p_nextcol, char* p_skipped, int force,
             int32_t* p_nmax, Hdl<int32_t> p_linecol, Hdl<double> p_im, Hdl<PhaseLine> p_seq, double maxcol,
             uint32_t col, int32_t k) {
  const int64_t first = static_cast<int64_t>(Minconc) + 1;
  bool nextColumn = fromNextColumn;
  if (!fromNextColumn) {
    // The cursor serves one column: a later column starts afresh, and so does an
    // earlier one, which the next field of an expression comes back to (its free
    // cells are found there, not where the field before left the cursor).
    if (*p_nextcol != static_cast<int64_t>(col)) {
      *p_nextcol = ToColumn(col);
      *p_nextline = static_cast<int32_t>(first);
    }
    if (k <= 1) return 1;
    nextColumn = *p_nextline >= Maxconc;
  }
  const int64_t wait = 200 / std::max<int32_t>(Quantization, 1);
  for (;;) {
    if (nextColumn) {
      *p_nextline = static_cast<int32_t>(first);
      if (*p_nextcol < INT32_MAX) ++*p_nextcol;
      nextColumn = false;
    }
    const int64_t c = *p_nextcol;
    // No overflow line can exist at all, the estimated end is reached, or the
    // object would come too late.
    if (first >= Maxconc || static_cast<double>(c) >= maxcol || (!force && c - static_cast<int64_t>(col) > wait)) {
      *p_skipped = 1;
      TellSkipped();
      return 1;
    }
    if (*p_nextline >= Maxconc) {
      nextColumn = true;
      continue;
    }
    if (*p_nextline > *p_nmax) {
      const int r = MakeNewLineInPhaseTable(*p_nextline, p_nmax, p_im, maxcol, p_linecol);
      if (r == ABORT) return ABORT;
      if (r == 0) {
        nextColumn = true;
        continue;
      }
    }
    PhaseCell* cell = CellAt(p_seq, *p_nextline, c);
    if (cell == nullptr) {
      nextColumn = true;
      continue;
    }
    // A cell that another placement took since is not overwritten.
    if (*cell > 1) {
      ++*p_nextline;
      continue;
    }
    *cell = k;
    ReachColumn(p_linecol, *p_nextline, c);
    ++*p_nextline;
    return 1;
  }
}

}  // namespace

uint32_t Class(double x) {
  if (!(x >= 0.)) return 0;
  CheckKpress();
  // Without compression the class is the floor of x, which truncation gives for x >= 0.
  if (Kpress < 2. || x < 1.) return x < 4294967295. ? static_cast<uint32_t>(x) : 4294967295u;
  const double c = std::floor((std::ceil(x) - 1.) / Kpress) + 1.;
  if (c >= 4294967295.) return 4294967295u;
  return static_cast<uint32_t>(c);
}

ReturnCode MakeNewLineInPhaseTable(int32_t nseq, int32_t* p_nmax, Hdl<double> p_im, double maxcol, Hdl<int32_t> p_linecol) {
  if (nseq < 0 || nseq >= Maxconc || p_Seq == nullptr || nseq >= HandleCount(p_Seq)) {
    if (Beta) Alert1("Err. MakeNewLineInPhaseTable(). nseq >= Maxconc");
    TellSkipped();
    return 0;
  }
  if (p_im == nullptr || p_linecol == nullptr || nseq >= HandleCount(p_im) || nseq >= HandleCount(p_linecol)) {
    if (Beta) Alert1("Err. MakeNewLineInPhaseTable(). Line tables too short");
    return ABORT;
  }
  const double cells = (maxcol >= 0. ? std::floor(maxcol) : 0.) + 1.;
  if (cells > static_cast<double>(INT32_MAX / static_cast<int32_t>(sizeof(PhaseCell)))) {
    Alert1("QM2 ran out of memory before completing the current task.You may want to save your work before "
           "continuing.");
    return ABORT;
  }
  const int32_t n = static_cast<int32_t>(cells);
  PhaseLine line = GiveSpaceFor<PhaseCell>(n);
  if (line == nullptr) return ABORT;
  for (int32_t i = 0; i < n; ++i) (*line)[i] = 1;
  MyDisposeHandle(&(*p_Seq)[nseq]);
  (*p_Seq)[nseq] = line;
  CheckKpress();
  (*p_im)[nseq] = Round(1. - Kpress);
  (*p_linecol)[nseq] = static_cast<int32_t>(std::min<uint32_t>(Class((*p_im)[nseq]), INT32_MAX));
  if (p_nmax != nullptr) *p_nmax = std::max(*p_nmax, nseq);
  return 1;
}

int Plot(int mode, int32_t* p_nextline, int32_t* p_nextcol, char* p_skipped, int force, int32_t* p_nmax,
         Hdl<int32_t> p_linecol, Hdl<double> p_im, Hdl<PhaseLine> p_seq, int32_t* p_nseq, double maxcol, uint32_t col,
         int32_t k) {
  if (p_nextline == nullptr || p_nextcol == nullptr || p_skipped == nullptr || p_nmax == nullptr ||
      p_nseq == nullptr)
    return ABORT;
  *p_skipped = 0;
  auto overflow = [&](bool nextColumn, int forced) {
    return Overflow(nextColumn, p_nextline, p_nextcol, p_skipped, forced, p_nmax, p_linecol, p_im, p_seq, maxcol,
                    col, k);
  };
  switch (mode) {
    case 0: {
      PhaseCell* cell = CellAt(p_seq, *p_nseq, col);
      if (cell == nullptr) {
        // Beyond the line: nothing of the object can be shown there.
        if (k > 1) {
          *p_skipped = 1;
          TellSkipped();
        }
        return 1;
      }
      if (*cell > 1) {
        if (!force) return overflow(false, force);
        if (k != 1 && p_Instance != nullptr && *cell < HandleCount(p_Instance)) {
          (*p_Instance)[*cell].object = 0;
          if (Beta) Print(wTrace, "Overwrote an object\r");
        }
      }
      *cell = k;
      return 1;
    }
    case 1:
      return overflow(false, force);
    case 2: {
      if (k <= 1) return 1;
      for (int32_t i = 0; i < Maxconc; ++i) {
        if (i > *p_nmax) {
          if (!HasSpecs(k)) {
            *p_skipped = 1;
            return 1;
          }
          const int r = MakeNewLineInPhaseTable(i, p_nmax, p_im, maxcol, p_linecol);
          if (r == ABORT) return ABORT;
          if (r == 0) return overflow(true, 1);
        }
        // A line's end cell is not room: the line would lose its end.
        PhaseCell* cell = CellAt(p_seq, i, col);
        if (cell != nullptr && *cell >= 0 && *cell <= 1) {
          *cell = k;
          *p_nseq = i;
          ReachColumn(p_linecol, i, col);
          return 1;
        }
      }
      *p_skipped = 1;
      TellSkipped();
      return 1;
    }
    case 3: {
      if (k <= 1) return 1;
      PhaseCell* cell = CellAt(p_seq, Minconc, col);
      if (cell != nullptr && *cell < 2) {
        *cell = k;
        ReachColumn(p_linecol, Minconc, col);
        return 1;
      }
      if (!HasSpecs(k)) {
        *p_skipped = 1;
        return 1;
      }
      return overflow(false, 1);
    }
    default:
      if (Beta) Alert1("Err. Plot(). mode");
      return 1;
  }
}

ReturnCode PutZeros(int toofast, Hdl<double> p_im, Hdl<int32_t> p_linecol, int32_t nseq, double maxcol, double dur,
             int32_t* p_nmax) {
  if (nseq < 0 || nseq >= Maxconc) {
    if (Beta) Alert1("Err. PutZeros(). nseq >= Maxconc");
    TellSkipped();
    return 0;
  }
  if (!(dur > 0.)) return 1;
  if (p_im == nullptr || p_linecol == nullptr || nseq >= HandleCount(p_im) || nseq >= HandleCount(p_linecol))
    return ABORT;
  CheckKpress();
  // Objects already in the way are left; only this local cursor moves for them.
  int32_t nextline = Minconc + 1, nextcol = 0;
  char skipped = 0;
  int32_t line = nseq;
  double x = (*p_im)[nseq];
  // The line's cells, as CellAt finds them; looked up again after Plot, which may
  // make lines.
  PhaseCell* cells = nullptr;
  int64_t count = 0;
  const auto lookUp = [&] {
    cells = nullptr;
    count = 0;
    if (p_Seq == nullptr || line < 0 || line >= HandleCount(p_Seq) || (*p_Seq)[line] == nullptr) return;
    cells = *(*p_Seq)[line];
    count = HandleCount((*p_Seq)[line]);
  };
  lookUp();
  double t = Kpress;
  for (; t <= dur; t += Kpress) {
    x += Kpress;
    if (toofast) continue;
    double c = Class(x);
    if (c > maxcol) {
      if (c < (maxcol + 1.) * 1.005) {
        c = std::floor(maxcol);
      } else {
        if (Beta) {
          char text[kMessageSize];
          std::snprintf(text, sizeof text, "\rErr. PutZeros(). nseq=%ld (*p_im)[nseq]=%.1f ip=%u  maxseq=%.1f\r",
                        static_cast<long>(nseq), (*p_im)[nseq], static_cast<unsigned>(c), maxcol);
          Print(wTrace, text);
        } else {
          Print(wTrace, "\rUnexpected overflow in PutZeros(). You may send this project to the designer");
        }
        return ABORT;
      }
    }
    // A free cell, or none, takes the zero as Plot would; only an object in the way
    // needs Plot.
    const uint32_t col = static_cast<uint32_t>(c);
    PhaseCell* cell = p_nmax != nullptr && cells != nullptr && col < count ? cells + col : nullptr;
    if (p_nmax != nullptr && cell == nullptr) continue;
    if (cell != nullptr && *cell <= 1) {
      *cell = 0;
      continue;
    }
    if (Plot(0, &nextline, &nextcol, &skipped, 0, p_nmax, p_linecol, p_im, p_Seq, &line, maxcol, col, 0) == ABORT)
      return ABORT;
    lookUp();
  }
  (*p_im)[nseq] = dur + x + 1. - t;
  (*p_linecol)[nseq] = static_cast<int32_t>(std::min<uint32_t>(Class((*p_im)[nseq]), INT32_MAX));
  return 1;
}

int TellSkipped() {
  if (ToldSkipped) return 1;
  ToldSkipped = 1;
  const char* text = "Some objects have been skipped…"_mr;
  ShowMessage(1, wMessage, text);
  FlashInfo(text);
  return 1;
}

int ShowProgress(int32_t n) {
  if (!ShowMessages || n % 50 != 0) return 1;
  PleaseWait();
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Time-objects created: %ld.  Estimated: %ld", static_cast<long>(n),
                static_cast<long>(Maxevent) - 1);
  FlashInfo(text);
  return 1;
}

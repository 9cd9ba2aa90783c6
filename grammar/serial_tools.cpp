#include "grammar/serial_tools.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/messages.h"
#include "core/random.h"
#include "core/run_state.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/rewriting.h"
#include "timing/parameter_streaks.h"

namespace {

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

constexpr int32_t kInitialChunks = 100;
constexpr int32_t kInitialFieldWords = 100;
constexpr int kMinRotation = -128, kMaxRotation = 127;

bool IsEnd(int32_t code, int32_t value) { return code == kEndMark && value == kEndMark; }
bool IsOpenBrace(int32_t code, int32_t value) {
  return code == T0 && (value == kSignOpenBrace || value == kSignBufferOpen);
}
bool IsCloseBrace(int32_t code, int32_t value) {
  return code == T0 && (value == kSignCloseBrace || value == kSignBufferClose);
}
bool EndsField(int32_t code, int32_t value) {
  return IsEnd(code, value) || IsCloseBrace(code, value) || (code == T0 && value == kSignComma);
}
bool IsTempoSign(int32_t code, int32_t value) {
  return code == T0 && (value == kSignSpeed || value == kSignScale || value == kSignInverseScale ||
                        value == kSignInverseSpeed);
}
bool IsTool(int32_t code, int32_t value) {
  return code == T39 || (code == T12 && (value == 21 || value == 22 || value == 24));
}
bool IsSymbol(int32_t code) { return code == T3 || code == T4 || code == T9 || code == T25; }
bool IsProlongation(int32_t code, int32_t value) { return code == T3 && value == 0; }

// The order a field is rebuilt in.
struct Order {
  int retro;
  int rndseq;
  int rotation;
  int seed;
};

// Scratch storage released whatever way the rebuild ends.
template <class T>
struct Scratch {
  Hdl<T> h = nullptr;
  ~Scratch() { MyDisposeHandle(&h); }
};

// The pair at word i of the item; the end pair beyond its words.
struct Cursor {
  TokenArray* pp;
  int32_t Words() const { return HandleCount(*pp); }
  bool Has(int32_t i) const { return i >= 0 && i + 1 < Words(); }
  int32_t Code(int32_t i) const { return Has(i) ? (**pp)[i] : kEndMark; }
  int32_t Value(int32_t i) const { return Has(i) ? (**pp)[i + 1] : kEndMark; }
};

// The order a tool token asks for, inside the order in force.
Order ToolOrder(const Order& in, int32_t code, int32_t value) {
  Order out = in;
  if (code == T39) {
    const double v = FindValue(T39, value, 0);
    const int64_t k = static_cast<int64_t>(v);
    const int64_t sum = static_cast<int64_t>(in.rotation) + k;
    out.rotation = sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()
                       ? 0
                       : static_cast<int>(sum);
    return out;
  }
  switch (value) {
    case 21:   // retrograde
      out.retro = !in.retro;
      break;
    case 22:   // random order
      out.rndseq = 1;
      out.retro = 0;
      out.rotation = 0;
      break;
    default:   // written order
      out.retro = out.rndseq = out.rotation = 0;
      break;
  }
  return out;
}

// One run of a field being rebuilt: from its first word to the field's end. The
// inner expressions and the runs that tools govern are rebuilt first, each then
// becoming one chunk of the run; the run waits for them on a stack of its own, so
// that no nesting, however deep, costs the call stack.
struct Run {
  enum Wait { kScanning, kBrace, kTool };
  int32_t from = 0;
  Order order{};
  int level = 0;
  Hdl<Chunk> table = nullptr;
  int32_t count = 0, capacity = 0;
  int32_t i = 0;            // where the chunk scan stands
  Wait wait = kScanning;    // what the run waits for
  int32_t start = 0;        // the brace's word, or the first word the tool governs
  int inner = 0;            // the level of the braced fields being rebuilt
  int32_t q = 0;            // where the next braced field starts
  bool loses = false;       // the field holds a tool or braces that may go
};

// The runs under way, innermost last; their tables go whatever way the walk ends.
class RunStack {
 public:
  RunStack() = default;
  RunStack(const RunStack&) = delete;
  RunStack& operator=(const RunStack&) = delete;
  ~RunStack() {
    for (Run& r : runs_) MyDisposeHandle(&r.table);
  }
  bool Empty() const { return runs_.empty(); }
  Run& Top() { return runs_.back(); }
  void Push(int32_t from, const Order& order, int level) {
    Run r;
    r.from = r.i = from;
    r.order = order;
    r.level = level;
    runs_.push_back(r);
  }
  void Pop() {
    MyDisposeHandle(&runs_.back().table);
    runs_.pop_back();
  }

 private:
  std::vector<Run> runs_;
};

enum class Scan { kFieldEnd, kBrace, kTool, kFailed };

// The chunk scan of run r from where it stands, up to its field's end or to the next
// place that needs an inner run first: a '{' (r.start is its word, r.q its first
// field) or a tool (r.start is the first word it governs, *p_toolorder its order).
Scan ScanChunks(const Cursor& c, Run& r, Order* p_toolorder) {
  int32_t& i = r.i;
  for (;;) {
    const int32_t code = c.Code(i), value = c.Value(i);
    if (!c.Has(i) || EndsField(code, value)) return Scan::kFieldEnd;
    if (IsOpenBrace(code, value)) {
      if (value == kSignBufferOpen) r.loses = true;
      r.wait = Run::kBrace;
      r.start = i;
      r.inner = r.level + 1;
      r.q = i + 2;
      return Scan::kBrace;
    }
    if (IsTempoSign(code, value)) {
      for (i += 2; c.Has(i) && c.Code(i) == T1;) i += 2;
    } else if (code == T1) {
      const int32_t start = i;
      while (c.Has(i) && c.Code(i) == T1) i += 2;
      if (c.Code(i) == T0 && c.Value(i) == kSignSpeed && c.Code(i + 2) == T1)
        for (i += 2; c.Has(i) && c.Code(i) == T1;) i += 2;
      if (StoreChunk(&r.table, &r.count, &r.capacity, start, i) != OK) return Scan::kFailed;
    } else if (IsSymbol(code)) {
      const int32_t start = i;
      for (i += 2; c.Has(i) && IsProlongation(c.Code(i), c.Value(i));) i += 2;
      if (StoreChunk(&r.table, &r.count, &r.capacity, start, i) != OK) return Scan::kFailed;
    } else if (code == T6 || code == T7) {
      if (StoreChunk(&r.table, &r.count, &r.capacity, i, i + 2) != OK) return Scan::kFailed;
      i += 2;
    } else if (code == T12 && value == 23) {
      r.order.seed = -2;
      i += 2;
    } else if (code == T42) {
      r.order.seed = value;
      i += 2;
    } else if (IsTool(code, value)) {
      // A rotation by 0 is a tool like the others: it goes, and what follows it
      // moves as one chunk.
      r.loses = true;
      r.wait = Run::kTool;
      r.start = i + 2;
      *p_toolorder = ToolOrder(r.order, code, value);
      return Scan::kTool;
    } else {
      i += 2;
    }
  }
}

// Every chunk goes back into its own slot.
bool KeepsOrder(Hdl<int32_t> p_sequence, int32_t count, int retro) {
  for (int32_t slot = 0; slot < count; ++slot) {
    int32_t index = retro ? count - 1 - slot : slot;
    if (p_sequence != nullptr) {
      if (index >= HandleCount(p_sequence)) return false;
      index = (*p_sequence)[index];
    }
    if (index != slot) return false;
  }
  return true;
}

// Run r, scanned up to its field's end at r.i, rebuilt in place in the order asked;
// *p_end is then the word of the field's end. *p_total: the item's length in words,
// kept as the field shrinks.
ReturnCode RebuildRun(TokenArray* pp_item, Run& r, int replay, int32_t* p_total, int32_t* p_end) {
  const int32_t from = r.from, end = r.i, count = r.count;
  Order order = r.order;
  if (replay && ProduceStackDepth == -1) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't repeat: more than %ld computations", static_cast<long>(kDeftMaxDeriv));
    Alert1(line);
    return ABORT;
  }
  Scratch<int32_t> sequence;
  if (order.rndseq) {
    if (!replay) ReseedOrShuffle(order.seed);
    const int record = !replay && ComputeOn && ProduceStackDepth >= 0 && p_MemPos != nullptr;
    if (MakeRandomSequence(&sequence.h, count, replay, record) != OK) return ABORT;
  } else if (order.rotation != 0) {
    if (order.rotation < kMinRotation || order.rotation > kMaxRotation) {
      Internal("Err. Zouleb(). Rotation out of range");
      order.rotation = 0;
    } else if (RotateSequence(&sequence.h, count, order.rotation) != OK) {
      return ABORT;
    }
  }

  // A field whose chunks all keep their places and that loses nothing stays as it
  // is: a deep nest of single chunks costs no copy of what it holds.
  if (!r.loses && KeepsOrder(sequence.h, count, order.retro)) {
    *p_end = end;
    return OK;
  }

  // The rebuild: chunks go into the chunk slots in the order chosen, every other
  // pair stays where it is, and the tools go.
  Scratch<int32_t> field;
  int32_t fieldsize = kInitialFieldWords;
  field.h = GiveSpaceFor<int32_t>(fieldsize);
  if (field.h == nullptr) return ABORT;
  int32_t windex = 0, counter = 0, sizechange = 0;
  const Cursor c{pp_item};
  for (int32_t i = from;;) {
    // A tool at the end of its field governs an empty chunk, whose slot still
    // takes a chunk.
    if (counter < count && i == (*r.table)[counter].start) {
      if (GetChunk(r.table, &counter, count, 0, order.retro, 0, &windex, &fieldsize, &i, *pp_item, &field.h,
                   sequence.h, 1, &sizechange) != OK)
        return ABORT;
      continue;
    }
    if (i >= end) break;
    const int32_t code = c.Code(i), value = c.Value(i);
    if (IsTool(code, value) && counter < count && i + 2 == (*r.table)[counter].start) {
      if (NeedZouleb > 0) --NeedZouleb;
      sizechange += 2;
      i += 2;
      continue;
    }
    if (CheckBuffer(windex + 4, &fieldsize, &field.h) != OK) return ABORT;
    (*field.h)[windex++] = code;
    (*field.h)[windex++] = value;
    i += 2;
  }

  // The rebuilt field replaces the old one; it is never longer.
  const int32_t oldlength = end - from;
  if (windex > oldlength) {
    Internal("Err. Zouleb(). Field grew");
    return ABORT;
  }
  const int32_t total = *p_total;
  if (end > total || total + 2 > HandleCount(*pp_item)) {
    Internal("Err. Zouleb(). Length");
    return ABORT;
  }
  int32_t* s = **pp_item;
  if (windex < oldlength)
    std::memmove(s + from + windex, s + end, static_cast<std::size_t>(total + 2 - end) * sizeof(int32_t));
  if (windex > 0) std::memcpy(s + from, *field.h, static_cast<std::size_t>(windex) * sizeof(int32_t));
  *p_total = total - (oldlength - windex);
  *p_end = from + windex;
  return OK;
}

// The braces run r stands at: their next field goes on the stack (1), or, all of
// them rebuilt, they become one chunk and the scan goes on after them (0); ABORT.
ReturnCode NextBracedField(const Cursor& c, RunStack* p_runs, Run& r) {
  if (r.inner > r.level && !c.Has(r.q)) --r.inner;   // braces the item doesn't close
  if (r.inner > r.level) {
    const Order order = r.order;
    const int32_t q = r.q;
    const int inner = r.inner;
    p_runs->Push(q, order, inner);   // r is not to be touched after this
    return 1;
  }
  if (StoreChunk(&r.table, &r.count, &r.capacity, r.start, r.q) != OK) return ABORT;
  r.i = r.q;
  r.wait = Run::kScanning;
  return 0;
}

// The run from word from to the end of its field, with every run nested in it,
// rebuilt in place in the order asked; *p_end is then the word of the field's end.
ReturnCode RebuildField(TokenArray* pp_item, int32_t from, const Order& order, int replay, int level, int32_t* p_end) {
  const Cursor c{pp_item};
  int32_t total = LengthOf(pp_item);
  RunStack runs;
  runs.Push(from, order, level);
  int32_t finished = from;   // the end of the run that finished last
  bool back = false;         // the top run's inner run has just finished there
  while (!runs.Empty()) {
    Run& r = runs.Top();
    if (back) {
      back = false;
      if (r.wait == Run::kTool) {
        if (StoreChunk(&r.table, &r.count, &r.capacity, r.start, finished) != OK) return ABORT;
        r.i = finished;
        r.wait = Run::kScanning;
      } else {
        // Past a braced field as Zouleb leaves it: after a ',' at the next field,
        // after the '}' one level up.
        const int32_t before = r.q;
        const int32_t code = c.Code(finished), value = c.Value(finished);
        if (code == T0 && value == kSignComma) {
          r.q = finished + 2;
        } else {
          --r.inner;
          r.q = IsEnd(code, value) ? finished : finished + 2;
        }
        if (r.inner > r.level && r.q <= before) {
          Internal("Err. Zouleb(). No progress");
          return ABORT;
        }
        const int next = NextBracedField(c, &runs, r);
        if (next == ABORT) return ABORT;
        if (next == 1) continue;
      }
    }
    Order toolorder{};
    switch (ScanChunks(c, r, &toolorder)) {
      case Scan::kFailed:
        return ABORT;
      case Scan::kBrace:
        if (NextBracedField(c, &runs, r) == ABORT) return ABORT;
        break;
      case Scan::kTool: {
        const int32_t start = r.start;
        const int lvl = r.level;
        runs.Push(start, toolorder, lvl);
        break;
      }
      case Scan::kFieldEnd:
        if (RebuildRun(pp_item, r, replay, &total, &finished) != OK) return ABORT;
        runs.Pop();
        back = true;
        break;
    }
  }
  *p_end = finished;
  return OK;
}

// One place of the insertion, 0..m-1: a recorded one when replaying.
ReturnCode NextPlace(int32_t m, int* p_replay, int record, int32_t* p_f) {
  if (*p_replay) {
    if (p_MemPos == nullptr || ProduceStackIndex >= ProduceStackDepth || ProduceStackIndex < 0 ||
        ProduceStackIndex >= HandleCount(p_MemPos)) {
      if (Answer("End of known computation.\rContinue", 'Y') != YES) return ABORT;
      *p_replay = 0;
    } else {
      int32_t f = (*p_MemPos)[ProduceStackIndex++];
      if (f < 0 || f >= m) {
        Internal("Err. MakeRandomSequence(). Recorded place");
        f = f < 0 ? 0 : m - 1;
      }
      *p_f = f;
      return OK;
    }
  }
  const double r1 = DrawRandom(), r2 = DrawRandom();
  const double u = (r1 + r2 / kTwoPower31) / kTwoPower31;
  int64_t f = static_cast<int64_t>(u * static_cast<double>(m));
  if (f < 0 || f >= m) {
    Internal("Err. MakeRandomSequence(). Place drawn");
    f = f < 0 ? 0 : m - 1;
  }
  UsedRandom = 1;
  *p_f = static_cast<int32_t>(f);
  if (record && p_MemPos != nullptr && p_MemGram != nullptr && p_MemRul != nullptr && ProduceStackDepth >= 0) {
    const int32_t d = ProduceStackDepth;
    if (d >= HandleCount(p_MemPos) || d >= HandleCount(p_MemGram) || d >= HandleCount(p_MemRul)) return ABORT;
    // Not a rule's decision: no subgrammar, no rule.
    (*p_MemGram)[d] = 0;
    (*p_MemRul)[d] = 0;
    (*p_MemPos)[d] = *p_f;
    ProduceStackDepth = d + 1;
    if (ProduceStackDepth >= MaxDeriv && IncreaseComputeSpace() == ABORT) return ABORT;
    ProduceStackIndex = ProduceStackDepth;
  }
  return OK;
}

// A sequence handle of at least n entries.
ReturnCode SequenceSpace(Hdl<int32_t>* pp_sequence, int32_t n) {
  if (pp_sequence == nullptr) return ABORT;
  if (*pp_sequence == nullptr) {
    *pp_sequence = GiveSpaceFor<int32_t>(n);
    return *pp_sequence == nullptr ? ABORT : OK;
  }
  if (HandleCount(*pp_sequence) >= n) return OK;
  return MySetHandleSize(pp_sequence, static_cast<Size>(n) * static_cast<Size>(sizeof(int32_t)));
}

}  // namespace

ReturnCode Zouleb(TokenArray* pp_item, int* p_level, int32_t* p_pos, int retro, int rndseq, int rotation, int replay,
           int inner, int seed) {
  if (pp_item == nullptr || *pp_item == nullptr || p_level == nullptr || p_pos == nullptr) {
    Internal("Err. Zouleb(). No item");
    return OK;
  }
  const Cursor c{pp_item};
  if (*p_pos < 0 || !c.Has(*p_pos)) {
    Internal("Err. Zouleb(). Position");
    --*p_level;
    return OK;
  }
  int32_t end = *p_pos;
  if (RebuildField(pp_item, *p_pos, Order{retro, rndseq, rotation, seed}, replay, *p_level, &end) != OK)
    return ABORT;
  const int32_t code = c.Code(end), value = c.Value(end);
  if (code == T0 && value == kSignComma) {
    *p_pos = end + 2;
  } else {
    --*p_level;
    // The end pair itself is never passed.
    *p_pos = inner && !IsEnd(code, value) ? end + 2 : end;
  }
  return OK;
}

ReturnCode StoreChunk(Hdl<Chunk>* pp_table, int32_t* p_count, int32_t* p_capacity, int32_t start, int32_t end) {
  if (pp_table == nullptr || p_count == nullptr || p_capacity == nullptr) return ABORT;
  if (*pp_table == nullptr) {
    *pp_table = GiveSpaceFor<Chunk>(kInitialChunks);
    if (*pp_table == nullptr) return ABORT;
    *p_capacity = kInitialChunks;
    *p_count = 0;
  }
  if (*p_count >= *p_capacity || *p_count >= HandleCount(*pp_table)) {
    const int64_t grown = static_cast<int64_t>(*p_capacity) * 3 / 2 + 1;
    if (grown > std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(Chunk))) return ABORT;
    if (MySetHandleSize(pp_table, static_cast<Size>(grown) * static_cast<Size>(sizeof(Chunk))) != OK) return ABORT;
    *p_capacity = static_cast<int32_t>(grown);
  }
  (**pp_table)[*p_count] = Chunk{start, end};
  ++*p_count;
  return OK;
}

ReturnCode GetChunk(Hdl<Chunk> p_table, int32_t* p_counter, int32_t count, int /*unused1*/, int retro, int /*unused2*/,
             int32_t* p_windex, int32_t* p_capacity, int32_t* p_pos, TokenArray item, TokenArray* pp_field,
             Hdl<int32_t> p_sequence, int strip, int32_t* p_sizechange) {
  if (p_table == nullptr || p_counter == nullptr || p_windex == nullptr || p_capacity == nullptr ||
      p_pos == nullptr || item == nullptr || pp_field == nullptr || *pp_field == nullptr || p_sizechange == nullptr)
    return ABORT;
  if (count > HandleCount(p_table)) count = HandleCount(p_table);
  const int32_t slot = *p_counter;
  if (slot < 0 || slot >= count) {
    Internal("Err. GetChunk(). Counter");
    return ABORT;
  }
  int32_t index = retro ? count - 1 - slot : slot;
  if (p_sequence != nullptr) {
    if (index >= HandleCount(p_sequence)) {
      Internal("Err. GetChunk(). Sequence");
      return ABORT;
    }
    index = (*p_sequence)[index];
  }
  if (index < 0 || index >= count) {
    Internal("Err. GetChunk(). Index");
    index = index < 0 ? 0 : count - 1;
  }
  const Chunk chosen = (*p_table)[index];
  const int32_t words = HandleCount(item);
  if (chosen.start < 0 || chosen.end > words || chosen.end < chosen.start) return ABORT;
  int32_t from = chosen.start, to = chosen.end;
  // Braces that only the buffer mode wrote go, unless a control scopes what they hold.
  if (strip && to - from >= 4 && (*item)[from] == T0 && (*item)[from + 1] == kSignBufferOpen &&
      (*item)[to - 2] == T0 && (*item)[to - 1] == kSignBufferClose) {
    const int32_t code = (*item)[from + 2], value = (*item)[from + 3];
    if (code != T26 && code != T39 && code != T40 && !IsTool(code, value)) {
      from += 2;
      to -= 2;
      *p_sizechange += 4;
    }
  }
  if (CheckBuffer(*p_windex + (to - from) + 2, p_capacity, pp_field) != OK) return ABORT;
  std::memcpy(**pp_field + *p_windex, *item + from, static_cast<std::size_t>(to - from) * sizeof(int32_t));
  *p_windex += to - from;
  const Chunk own = (*p_table)[slot];
  *p_pos += own.end - own.start;
  ++*p_counter;
  return OK;
}

ReturnCode RotateSequence(Hdl<int32_t>* pp_sequence, int32_t n, int32_t k) {
  if (n <= 0) return OK;
  if (SequenceSpace(pp_sequence, n) != OK) return ABORT;
  int32_t shift = k % n;
  if (shift < 0) shift += n;
  for (int32_t i = 0; i < n; ++i) (**pp_sequence)[i] = static_cast<int32_t>((static_cast<int64_t>(shift) + i) % n);
  return OK;
}

ReturnCode MakeRandomSequence(Hdl<int32_t>* pp_sequence, int32_t n, int replay, int record) {
  if (n <= 0) return OK;
  if (SequenceSpace(pp_sequence, n) != OK) return ABORT;
  // Insertion: the permutation of m elements is the one of m - 1 with m - 1 put at
  // a place drawn among m, the element there moved to the end.
  for (int32_t m = 1; m <= n; ++m) {
    int32_t f = 0;
    if (NextPlace(m, &replay, record, &f) != OK) return ABORT;
    int32_t* s = **pp_sequence;
    if (f < m - 1) {
      s[m - 1] = s[f];
      s[f] = m - 1;
    } else {
      s[m - 1] = m - 1;
    }
  }
  return OK;
}

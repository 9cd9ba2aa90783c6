/*
 * Keeps a string of token pairs cut into blocks and answers where tracked pairs stand in it. Load
 * cuts a flat array into blocks; Replace then edits one block in place, or hands over to Rebuild
 * when the words do not fit there, and WriteTo joins the blocks again. Counts per block and per
 * string, a mark per pair, and the first and last places are kept in step by each rewrite, so that
 * Next, Previous and DrawUntilKey can skip blocks or test a single byte or bit. Whenever blocks
 * are made or dropped, Restart must run before Guide, and Guide before anything that goes through
 * Locate or the cached pointers words_ and ids_.
 */
#include "grammar/block_string.h"

#include <algorithm>
#include <cstring>

#include "core/random.h"
#include "grammar/rewriting.h"

// With length_ and nkeys_ at 0 the bounds tests of the lookups fail before Locate would touch the
// emptied start_ and guide_, and Replace refuses because there are no blocks.
void BlockString::Release() {
  blocks_.clear();
  wordpool_.clear();
  markpool_.clear();
  freeslots_.clear();
  start_.clear();
  guide_.clear();
  words_.clear();
  ids_.clear();
  countpool_.clear();
  total_.clear();
  first_.clear();
  last_.clear();
  keys_.clear();
  dense_[0].clear();
  dense_[1].clear();
  sparse_.clear();
  places_.clear();
  listed_.clear();
  nkeys_ = 0;
  length_ = 0;
  drift_ = 0;
  lastguide_ = lastblock_ = 0;
}

// The keys are read from the words themselves, so a count of -1 has to run before the words are
// overwritten or moved, and +1 after the new ones are in place. Offsets are words within the
// block.
inline void BlockString::CountWords(std::size_t b, int32_t from, int32_t to, int sign) {
  const Block& block = blocks_[b];
  const int32_t* w = WordsOf(block);
  uint8_t* mark = MarksOf(block);
  int32_t* counts = CountsOf(block);
  for (int32_t o = from; o + 1 < to; o += 2) {
    const int k = nkeys_ == 0 ? -1 : KeyOf(w[o], w[o + 1]);
    // The mark fits a byte: key 0 gives 1, key 253 gives 254, and every key from 254 on gives 255,
    // which only says that some key stands there. 0 means no key.
    if (sign > 0) mark[o >> 1] = static_cast<uint8_t>(k < 0 ? 0 : k < kNamedKeys ? k + 1 : kNamedKeys + 1);
    if (k < 0) continue;
    counts[k] += sign;
    total_[static_cast<std::size_t>(k)] += sign;
  }
}

// The old content is released before the arguments are checked, so an ABORT leaves the string
// empty. An odd length loses its last word, because only whole pairs are held.
ReturnCode BlockString::Load(TokenArray a, int32_t length, const std::vector<TokenPair>& keys) {
  Release();
  if (a == nullptr || length < 0 || length > HandleCount(a)) return ABORT;
  length &= ~1;
  for (const TokenPair& key : keys) {
    // KeyOf reads the tables being filled here, so a kind listed twice keeps its first number and
    // gets no second one.
    if (KeyOf(key.code, key.value) >= 0) continue;
    const int k = static_cast<int>(keys_.size());
    // The largest key is thus 32767, the most that the int16_t entries of dense_ can hold.
    if (k >= kDense) break;   // more kinds than a key can name: the others are searched for
    keys_.push_back(key);
    if ((key.code == T3 || key.code == T4) && key.value >= 0 && key.value < kDense) {
      std::vector<int16_t>& d = dense_[key.code == T4 ? 1 : 0];
      if (d.size() <= static_cast<std::size_t>(key.value)) d.resize(static_cast<std::size_t>(key.value) + 1, -1);
      d[static_cast<std::size_t>(key.value)] = static_cast<int16_t>(k);
    } else {
      sparse_[SparseKey(key.code, key.value)] = k;
    }
  }
  nkeys_ = keys_.size();
  total_.assign(nkeys_, 0);
  places_.assign(nkeys_, Places{});
  // Rounded up: 1600 words give 3 blocks of 768, 768 and 64 words. An empty string still gets one
  // block, since Guide and Locate count on a last block.
  const std::size_t nblocks = length == 0 ? 1 : static_cast<std::size_t>((length + kLoadWords - 1) / kLoadWords);
  // Room for about a third more slots than the load takes, so that blocks made by later rewrites
  // seldom force the pools to move.
  wordpool_.reserve(nblocks * 4 / 3 * kBlockWords);
  markpool_.reserve(nblocks * 4 / 3 * kBlockPairs);
  countpool_.reserve(nblocks * 4 / 3 * nkeys_);
  length_ = length;
  for (std::size_t b = 0; b < nblocks; ++b) NewBlock(b);
  const int32_t* w = *a;
  for (std::size_t b = 0; b < nblocks; ++b) {
    const int32_t from = static_cast<int32_t>(b) * kLoadWords;
    const int32_t used = length - from < kLoadWords ? length - from : kLoadWords;
    Block& block = blocks_[b];
    if (used > 0) std::memcpy(WordsOf(block), w + from, static_cast<std::size_t>(used) * sizeof(int32_t));
    block.used = used;
    CountWords(b, 0, used, 1);
  }
  // Next and Previous go through Locate, so the starts and the guide must stand before the first
  // occurrences are looked for.
  Restart(0);
  Guide();
  // Filled with -1 so that the shortcuts in Next and Previous, which trust a known first or last
  // place, do not apply and the blocks are really searched.
  first_.assign(nkeys_, -1);
  last_.assign(nkeys_, -1);
  for (std::size_t k = 0; k < nkeys_; ++k) {
    first_[k] = Next(static_cast<int>(k), 0);
    last_[k] = Previous(static_cast<int>(k), length - 2);
  }
  return OK;
}

ReturnCode BlockString::WriteTo(TokenArray* pp) const {
  if (pp == nullptr || EnsureWords(pp, static_cast<int64_t>(length_) + 2) != OK) return ABORT;
  // Read only after EnsureWords, since growing the array may put its words elsewhere.
  int32_t* out = **pp;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const int32_t used = blocks_[b].used;
    if (used > 0) std::memcpy(out, words_[b], static_cast<std::size_t>(used) * sizeof(int32_t));
    out += used;
  }
  out[0] = out[1] = kEndMark;
  return OK;
}

// Takes start_ and length_ as already right and needs at least one block. With blocks of 768, 768
// and 64 words the guide has 7 entries, 0 0 0 1 1 1 2: word 768 opens block 1 and word 1536 opens
// block 2. Both indexes only go forward, so a single walk fills it.
void BlockString::Guide() {
  const std::size_t nb = blocks_.size();
  lastblock_ = nb - 1;
  guide_.assign(static_cast<std::size_t>(length_ >> kGuideShift) + 1, 0);
  lastguide_ = guide_.size() - 1;
  std::size_t b = 0;
  for (std::size_t g = 0; g < guide_.size(); ++g) {
    const int64_t i = static_cast<int64_t>(g) << kGuideShift;
    while (b < lastblock_ && start_[b + 1] <= i) ++b;
    guide_[g] = static_cast<int32_t>(b);
  }
  drift_ = 0;
  // The pools may have moved when slots were added, and the blocks may have been renumbered, so
  // the pointers by block are taken afresh.
  words_.resize(nb);
  ids_.resize(nb);
  for (std::size_t k = 0; k < nb; ++k) {
    words_[k] = WordsOf(blocks_[k]);
    ids_[k] = MarksOf(blocks_[k]);
  }
}

// Sets the window from_ to to_ within which W reads without another Locate. A rewrite does not
// reset the window, so a cursor is good only until the next Replace. Past the end Locate yields
// the last block, whose window does not hold j, hence EndAt is to be asked first.
void BlockString::Cursor::Seek(int32_t j) const {
  const std::size_t b = s_->Locate(j);
  words_ = s_->words_[b];
  from_ = s_->start_[b];
  to_ = from_ + s_->blocks_[b].used;
}

// Adds to the counts and does not reset them, so the block's counts must be 0 before, as NewBlock
// leaves them.
void BlockString::CountMarks(std::size_t b) {
  const Block& block = blocks_[b];
  const int32_t* w = WordsOf(block);
  const uint8_t* mark = MarksOf(block);
  int32_t* counts = CountsOf(block);
  for (int32_t q = 0; q < block.used / 2; ++q) {
    const int m = mark[q];
    if (m == 0) continue;
    // The shared mark 255 does not tell which key it is, so the pair itself is looked up; a mark
    // other than 0 was set only for a pair that has a key.
    const int k = m <= kNamedKeys ? m - 1 : KeyOf(w[2 * q], w[2 * q + 1]);
    ++counts[k];
    ++total_[static_cast<std::size_t>(k)];
  }
}

// A freed slot is used again before the pools grow. Growing them can move them, so pointers from
// WordsOf, MarksOf or CountsOf taken earlier must not be used afterwards. A reused slot has counts
// of 0 only because Rebuild clears them when it frees it.
void BlockString::NewBlock(std::size_t b) {
  Block block;
  if (!freeslots_.empty()) {
    block.slot = freeslots_.back();
    freeslots_.pop_back();
  } else {
    block.slot = static_cast<int32_t>(wordpool_.size() / kBlockWords);
    wordpool_.resize(wordpool_.size() + kBlockWords);
    markpool_.resize(markpool_.size() + kBlockPairs);
    countpool_.resize(countpool_.size() + nkeys_);
  }
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b), block);
  // Only gives start_ its size; the values from b on are right once Restart has run.
  start_.resize(blocks_.size() + 1, length_);
}

// start_[b] must already be right unless b is 0. Blocks of 768, 768 and 64 words give 0, 768, 1536
// and 1600, the last entry being the length.
void BlockString::Restart(std::size_t b) {
  start_.resize(blocks_.size() + 1);
  if (b == 0) start_[0] = 0;
  for (std::size_t j = b; j < blocks_.size(); ++j) start_[j + 1] = start_[j] + blocks_[j].used;
}

namespace {

// Draws worked out ahead at a time: enough to keep the processor busy while a hit is
// rare, few enough that a hit soon after the start wastes little.
constexpr int kDrawBatch = DrawsAhead::kMany;

}  // namespace

// The random placement's draws from word pos, each looked at by hit(step), until one
// hits or the tries run out; the draws after the hit are left to be drawn.
template <class Hit>
int32_t BlockString::DrawsUntil(int32_t pos, int* p_tries, int limit, const Hit& hit) const {
  const PlacementSteps steps(length_ - pos - 1);
  DrawsAhead draws;
  int tries = *p_tries;
  int32_t value[kDrawBatch], step[kDrawBatch];
  while (tries < limit) {
    // Cut to the tries that are left, so that the count never passes the limit.
    const int n = std::min(kDrawBatch, limit - tries);
    draws.PeekMany(value, n);
    steps.OfMany(value, step, n);
    for (int j = 0; j < n; ++j) {
      if (!hit(step[j])) continue;
      // Peeking consumed nothing; a hit at j = 2 takes exactly 3 draws, and the generator stands
      // where drawing one by one would have left it.
      draws.Take(static_cast<uint64_t>(j) + 1);
      *p_tries = tries + j + 1;
      return pos + 2 * step[j];
    }
    draws.Take(static_cast<uint64_t>(n));
    tries += n;
  }
  *p_tries = tries;
  return -1;
}

// Must not run for a key already listed, or listed_ would name it twice. It is const because
// DrawUntilKey calls it in the middle of a search; the lists are mutable for that reason.
void BlockString::List(int k) const {
  Places& places = places_[static_cast<std::size_t>(k)];
  places.on = true;
  places.at.clear();
  places.bits.assign(static_cast<std::size_t>(length_ >> 7) + 1, 0);
  for (int32_t q = Next(k, 0); q >= 0; q = Next(k, q + 2)) {
    places.at.push_back(q);
    // One bit a pair, 64 pairs or 128 words to an element: word 300 is pair 150, so element 2, bit
    // 22.
    places.bits[static_cast<std::size_t>(q >> 7)] |= uint64_t{1} << ((q >> 1) & 63);
  }
  listed_.push_back(k);
}

// Runs after length_ and total_ have taken the rewrite in, while the listed places are still the
// old ones.
void BlockString::MovePlaces(int32_t start, int32_t removed, const int32_t* words, int32_t added) {
  const int32_t end = start + removed;
  const int32_t d = added - removed;
  const std::size_t size = static_cast<std::size_t>(length_ >> 7) + 1;
  auto bit = [](int32_t q) { return uint64_t{1} << ((q >> 1) & 63); };
  for (std::size_t j = 0; j < listed_.size();) {
    const int k = listed_[j];
    Places& places = places_[static_cast<std::size_t>(k)];
    // Beyond 512 occurrences moving each place costs too much for a rewrite. The erase brings the
    // next key to index j, so j is not advanced.
    if (total_[static_cast<std::size_t>(k)] > 2 * kMostPlaces) {
      places = Places{};
      listed_.erase(listed_.begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }
    ++j;
    // The bits grow but are never cut, so the old places of a string that became shorter can still
    // be cleared.
    if (places.bits.size() < size) places.bits.resize(size, 0);
    std::vector<int32_t>& at = places.at;
    uint64_t* bits = places.bits.data();
    // The places before the words replaced stay; those replaced go; those after move
    // by d, all their bits cleared before any is set again.
    for (const int32_t q : at)
      if (q >= start && (d != 0 || q < end)) bits[q >> 7] &= ~bit(q);
    // A second pass, packing the kept places in front. In one pass with d = 2 and places 100 and
    // 102, moving 100 would set the bit of 102, and moving 102 would then clear it.
    std::size_t n = 0;
    for (int32_t q : at) {
      if (q >= end) {
        if (d != 0) {
          q += d;
          bits[q >> 7] |= bit(q);
        }
      } else if (q >= start) {
        continue;
      }
      at[n++] = q;
    }
    at.resize(n);
  }
  for (int32_t i = 0; i + 1 < added; i += 2) {
    const int k = KeyOf(words[i], words[i + 1]);
    // A key whose list was just given up is off here and gets no places.
    if (k < 0 || !places_[static_cast<std::size_t>(k)].on) continue;
    Places& places = places_[static_cast<std::size_t>(k)];
    places.at.push_back(start + i);
    places.bits[static_cast<std::size_t>((start + i) >> 7)] |= bit(start + i);
  }
}

// Tests each draw in the cheapest way at hand: a bit of the listed places, else the pair's mark,
// else the two words for a key the marks do not name.
int32_t BlockString::DrawUntilKey(int k, int32_t at, int32_t pos, int* p_tries, int limit) const {
  const TokenPair key = keys_[static_cast<std::size_t>(k)];
  const uint8_t want = static_cast<uint8_t>(k + 1);
  const bool marked = k < kNamedKeys;
  const int64_t steps = (static_cast<int64_t>(length_) - pos + 1) / 2;   // 0 .. that of the last pair
  const int32_t count = total_[static_cast<std::size_t>(k)];
  const Places& places = places_[static_cast<std::size_t>(k)];
  // About steps / count draws are expected before a hit. With 800 steps, 10 occurrences are listed
  // (800 is at least 160), 60 are not (960 is more). A key with none is listed too, with no bits
  // set, so its draws all miss.
  if (!places.on && count <= kMostPlaces && steps >= kDrawsForPlaces * static_cast<int64_t>(count)) List(k);
  const uint32_t length = static_cast<uint32_t>(length_);
  // places is a reference, so a list made on the line above is already seen here.
  if (places.on) {
    const uint64_t* const bits = places.bits.data();
    const uint32_t from = static_cast<uint32_t>(pos + at);
    return DrawsUntil(pos, p_tries, limit, [bits, from, length](int32_t step) {
      // Unsigned, so that a place before the string, when at is negative, wraps to a huge number
      // and fails the test against length.
      const uint32_t q = from + 2 * static_cast<uint32_t>(step);
      return q < length && ((bits[q >> 7] >> ((q >> 1) & 63)) & 1) != 0;
    });
  }
  // What Locate reads, at hand across the draws.
  const int32_t* const guide = guide_.data();
  const std::size_t lastguide = lastguide_;
  const int32_t* const s = start_.data();
  const uint8_t* const* const ids = ids_.data();
  const int32_t* const* const words = words_.data();
  return DrawsUntil(pos, p_tries, limit, [&](int32_t step) {
    const int32_t q = pos + 2 * step + at;
    if (static_cast<uint32_t>(q) >= length) return false;
    std::size_t g = static_cast<std::size_t>(q) >> kGuideShift;
    if (g > lastguide) g = lastguide;
    std::size_t b = static_cast<std::size_t>(guide[g]);
    b -= static_cast<std::size_t>(s[b] > q);
    b += static_cast<std::size_t>(s[b + 1] <= q);
    if (s[b + 1] <= q || s[b] > q) [[unlikely]] {
      while (s[b + 1] <= q) ++b;
      while (s[b] > q) --b;
    }
    const int32_t off = q - s[b];
    return marked ? ids[b][off >> 1] == want : words[b][off] == key.code && words[b][off + 1] == key.value;
  });
}

// An odd or negative from is brought to the pair that holds it, or to 0. The result is -1 as well
// when the key occurs only before from.
int32_t BlockString::Next(int k, int32_t from) const {
  if (k < 0 || static_cast<std::size_t>(k) >= nkeys_ || total_[static_cast<std::size_t>(k)] == 0) return -1;
  if (from < 0) from = 0;
  from &= ~1;
  if (from >= length_) return -1;
  // The first occurrence is known; only one after it is looked for.
  if (first_[static_cast<std::size_t>(k)] >= from) return first_[static_cast<std::size_t>(k)];
  const TokenPair key = keys_[static_cast<std::size_t>(k)];
  const std::size_t n = blocks_.size();
  for (std::size_t b = Locate(from); b < n; ++b) {
    if (CountOf(b, k) == 0) continue;
    const int32_t used = blocks_[b].used;
    // Only the block that holds from is entered in the middle; the later ones are read from their
    // first pair.
    const int32_t o = from > start_[b] ? from - start_[b] : 0;
    if (k < kNamedKeys) {
      const uint8_t* mark = ids_[b];
      // One mark a pair, so a byte search over the marks finds the key, and twice the index of the
      // byte is the word's offset.
      const void* at = std::memchr(mark + o / 2, k + 1, static_cast<std::size_t>((used - o) / 2));
      if (at != nullptr) return start_[b] + 2 * static_cast<int32_t>(static_cast<const uint8_t*>(at) - mark);
      continue;
    }
    const int32_t* w = words_[b];
    for (int32_t q = o; q + 1 < used; q += 2)
      if (w[q] == key.code && w[q + 1] == key.value) return start_[b] + q;
  }
  return -1;
}

int32_t BlockString::Previous(int k, int32_t at) const {
  if (k < 0 || static_cast<std::size_t>(k) >= nkeys_ || total_[static_cast<std::size_t>(k)] == 0) return -1;
  if (at >= length_) at = length_ - 2;
  at &= ~1;
  if (at < 0) return -1;
  if (last_[static_cast<std::size_t>(k)] >= 0 && last_[static_cast<std::size_t>(k)] <= at) return last_[static_cast<std::size_t>(k)];
  const TokenPair key = keys_[static_cast<std::size_t>(k)];
  // b is unsigned: the test comes before the decrement, so the body runs for the block of at down
  // to block 0 and stops without passing below it.
  for (std::size_t b = Locate(at) + 1; b-- > 0;) {
    if (CountOf(b, k) == 0) continue;
    const int32_t used = blocks_[b].used;
    const int32_t s = start_[b];
    // In the blocks before the one that holds at, the search starts from their last pair, at used
    // - 2.
    const int32_t o = at - s < used - 2 ? at - s : used - 2;
    if (k < kNamedKeys) {
      const uint8_t* mark = ids_[b];
      for (int32_t q = o / 2; q >= 0; --q)
        if (mark[q] == k + 1) return s + 2 * q;
      continue;
    }
    const int32_t* w = words_[b];
    for (int32_t q = o; q >= 0; q -= 2)
      if (w[q] == key.code && w[q + 1] == key.value) return s + q;
  }
  return -1;
}

// words is read again after the blocks have changed, for the first and last places and for the
// lists, so it must not point into this string's own blocks. A start equal to the length appends
// to the last block.
ReturnCode BlockString::Replace(int32_t start, int32_t removed, const int32_t* words, int32_t added) {
  if (start < 0 || removed < 0 || added < 0 || (start & 1) || (removed & 1) || (added & 1) ||
      static_cast<int64_t>(start) + removed > length_ || blocks_.empty())
    return ABORT;
  const int32_t d = added - removed;
  // Leaves room for the two words of the end pair within an int32_t.
  if (static_cast<int64_t>(length_) + d > INT32_MAX - 2) return ABORT;
  const std::size_t b = Locate(start);
  const int32_t off = start - start_[b];
  Block& block = blocks_[b];
  const int32_t after = block.used - removed + added;
  // In place only if the removed words lie in this one block, the result fits its 1024 words, and
  // the block does not become empty beside others. A block of 768 losing 4 and gaining 10 stays;
  // gaining 300 for 2 would make 1066, so it is rebuilt.
  if (off + removed <= block.used && after <= kBlockWords && (after > 0 || blocks_.size() == 1)) {
    // The old keys are taken off the counts while their words are still there to be read.
    CountWords(b, off, off + removed, -1);
    int32_t* w = WordsOf(block);
    if (d != 0) {
      const int32_t moved = block.used - off - removed;
      std::memmove(w + off + added, w + off + removed, static_cast<std::size_t>(moved) * sizeof(int32_t));
      uint8_t* mark = MarksOf(block);
      // The marks of the tail move by half as much as its words; without this they would name the
      // wrong pairs, since only the added pairs are marked again below.
      std::memmove(mark + (off + added) / 2, mark + (off + removed) / 2, static_cast<std::size_t>(moved / 2));
    }
    if (added > 0) std::memcpy(w + off, words, static_cast<std::size_t>(added) * sizeof(int32_t));
    block.used = after;
    CountWords(b, off, off + added, 1);
    if (d != 0) {
      // The later blocks move with the tail, eight starts at a time where they can.
      int32_t* s = start_.data();
      const std::size_t n = start_.size();
      // The start of the block itself does not change; the closing entry, the length, moves along
      // with the later starts.
      std::size_t j = b + 1;
      for (; j + 8 <= n; j += 8)
        for (std::size_t k = 0; k < 8; ++k) s[j + k] += d;
      for (; j < n; ++j) s[j] += d;
      // Moves either way add up: 100 words in and 100 out count as 200, a bound on how far any
      // start has been from the guide since it was made.
      drift_ += d > 0 ? d : -d;
    }
    length_ += d;
    if (drift_ > kGuideDrift) Guide();
  } else {
    Rebuild(b, off, removed, words, added);
    // Set before Guide, which sizes its table from length_.
    length_ += d;
    Guide();
  }

  // The first and last occurrences: those in the words replaced are looked for again,
  // those after them move with the tail, and the words written may hold new ones.
  const int32_t end = start + removed;
  for (std::size_t k = 0; k < nkeys_; ++k) {
    if (total_[k] == 0) {
      first_[k] = last_[k] = -1;
      continue;
    }
    int32_t& f = first_[k];
    if (f >= end)
      f += d;
    else if (f >= start || f < 0)
      f = -2;   // looked for below
    int32_t& l = last_[k];
    if (l >= end)
      l += d;
    else if (l >= start || l < 0)
      l = -2;
  }
  for (int32_t i = 0; i + 1 < added; i += 2) {
    const int k = KeyOf(words[i], words[i + 1]);
    if (k < 0) continue;
    int32_t& f = first_[static_cast<std::size_t>(k)];
    int32_t& l = last_[static_cast<std::size_t>(k)];
    // For a key with a known first place, which may lie before the rewrite or after it, a written
    // pair counts only if it comes earlier; the -2 ones are left to the search.
    if (f != -2 && start + i < f) f = start + i;
    if (l != -2 && start + i > l) l = start + i;
  }
  for (std::size_t k = 0; k < nkeys_; ++k) {
    // The old first place was among the words replaced, or there was none, so nothing stands
    // before start and the search can begin there. Likewise the last place cannot be beyond the
    // words written, unless it was known and has moved already.
    if (first_[k] == -2) first_[k] = Next(static_cast<int>(k), start);
    if (last_[k] == -2) last_[k] = Previous(static_cast<int>(k), start + added - 2);
  }
  if (!listed_.empty()) MovePlaces(start, removed, words, added);
  return OK;
}

// Gathers what blocks b to e will hold in vectors of its own, frees the old slots, and deals the
// content out to new blocks. The copy must come first, because NewBlock may hand out the same
// slots again or move the pools. It leaves length_ and the guide to Replace.
void BlockString::Rebuild(std::size_t b, int32_t off, int32_t removed, const int32_t* words, int32_t added) {
  const std::size_t nb = blocks_.size();
  const int32_t start = start_[b] + off;
  const int32_t end = start + removed;
  // Blocks b to e hold the words replaced; they are made again from what they will
  // hold, their pairs' marks moved with the words.
  std::size_t e = b;
  while (e + 1 < nb && start_[e + 1] < end) ++e;
  // The words of block e before this offset are replaced; those from it on are kept as the tail.
  const int32_t tailfrom = end - start_[e];
  const int32_t tail = blocks_[e].used - tailfrom;
  std::vector<int32_t> content;
  std::vector<uint8_t> marks;
  content.reserve(static_cast<std::size_t>(off) + static_cast<std::size_t>(added) + static_cast<std::size_t>(tail));
  marks.reserve(content.capacity() / 2);
  const int32_t* first = WordsOf(blocks_[b]);
  const uint8_t* firstmarks = MarksOf(blocks_[b]);
  content.insert(content.end(), first, first + off);
  marks.insert(marks.end(), firstmarks, firstmarks + off / 2);
  content.insert(content.end(), words, words + added);
  for (int32_t i = 0; i + 1 < added; i += 2) {
    const int k = nkeys_ == 0 ? -1 : KeyOf(words[i], words[i + 1]);
    marks.push_back(static_cast<uint8_t>(k < 0 ? 0 : k < kNamedKeys ? k + 1 : kNamedKeys + 1));
  }
  const int32_t* last = WordsOf(blocks_[e]);
  const uint8_t* lastmarks = MarksOf(blocks_[e]);
  content.insert(content.end(), last + tailfrom, last + blocks_[e].used);
  marks.insert(marks.end(), lastmarks + tailfrom / 2, lastmarks + blocks_[e].used / 2);
  // The old blocks' keys go with their slots.
  for (std::size_t j = b; j <= e; ++j) {
    int32_t* counts = CountsOf(blocks_[j]);
    for (std::size_t k = 0; k < nkeys_; ++k) {
      // The whole counts of the old blocks go, those of kept words too; CountMarks adds these back
      // from the new blocks. Clearing them makes the slot fit for NewBlock.
      total_[k] -= counts[k];
      counts[k] = 0;
    }
    freeslots_.push_back(blocks_[j].slot);
  }
  const int64_t size = static_cast<int64_t>(content.size());
  const std::size_t have = e - b + 1;
  // 1066 words need 2 blocks, cut below at 532, so 532 and 534 words, each with room to grow. When
  // nothing is left and other blocks remain, need is 0 and the old blocks simply vanish.
  std::size_t need = static_cast<std::size_t>((size + kLoadWords - 1) / kLoadWords);
  if (need == 0 && have == nb) need = 1;   // the string keeps one block, empty
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b), blocks_.begin() + static_cast<std::ptrdiff_t>(e) + 1);
  // The words shared evenly, whole pairs each.
  int64_t from = 0;
  for (std::size_t k = 0; k < need; ++k) {
    const std::size_t j = b + k;
    NewBlock(j);
    const int64_t upto =
        k + 1 == need ? size : (size * static_cast<int64_t>(k + 1) / static_cast<int64_t>(need)) & ~int64_t{1};
    Block& block = blocks_[j];
    block.used = static_cast<int32_t>(upto - from);
    if (block.used > 0) {
      std::memcpy(WordsOf(block), content.data() + from, static_cast<std::size_t>(block.used) * sizeof(int32_t));
      std::memcpy(MarksOf(block), marks.data() + from / 2, static_cast<std::size_t>(block.used / 2));
    }
    CountMarks(j);
    from = upto;
  }
  // The entry for b was not touched by the changes above, so the starts can be summed up from it.
  Restart(b);
}

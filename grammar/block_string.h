#pragma once
// The work string of a long derivation held in blocks, so that a rewrite moves the
// words of one block and not the whole tail of the item, and the places of the pairs
// that the subgrammar's rules look for (their keys), so that the first and the last
// occurrence of such a pair are known at once and the others are found block by
// block. The string stands for a token array: positions and lengths are words from
// its start, two a pair, and the end pair is not held. It is loaded from the token
// array when a derivation in a subgrammar begins and written back into it whenever
// anything else is to read the work string, and when the derivation there ends.
// The blocks are a working copy: the token array keeps the room the item needs, grown
// through the memory layer at each rewrite as before, so that a shortage is met where
// and as it always was, and writing the blocks back never needs more.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/return_code.h"
#include "grammar/rule_matching.h"
#include "grammar/tokens.h"

class BlockString {
 public:
  BlockString() = default;
  BlockString(const BlockString&) = delete;
  BlockString& operator=(const BlockString&) = delete;

  // The first length words of a, whose pairs of the kinds in keys are kept track of.
  // OK, or ABORT for a length beyond the array.
  ReturnCode Load(TokenArray a, int32_t length, const std::vector<TokenPair>& keys);
  // The string and its end pair written into *pp, grown as needed. OK or ABORT.
  ReturnCode WriteTo(TokenArray* pp) const;
  void Release();

  int32_t Length() const { return length_; }
  // Word i, the end mark outside the string.
  int32_t Word(int32_t i) const {
    if (i < 0 || i >= length_) return kEndMark;
    const std::size_t b = Locate(i);
    return words_[b][i - start_[b]];
  }
  // The pair at word p (even) is (code, value); false outside the string.
  bool PairIs(int32_t p, int32_t code, int32_t value) const {
    if (p < 0 || p + 1 >= length_) return false;
    const std::size_t b = Locate(p);
    const int32_t* w = words_[b] + (p - start_[b]);
    return w[0] == code && w[1] == value;
  }

  // The key of a pair, -1 when its kind is not kept track of.
  int KeyOf(int32_t code, int32_t value) const {
    if ((code == T3 || code == T4) && value >= 0 && value < kDense) {
      const std::vector<int16_t>& d = dense_[code == T4 ? 1 : 0];
      return static_cast<std::size_t>(value) < d.size() ? d[static_cast<std::size_t>(value)] : -1;
    }
    if (sparse_.empty()) return -1;
    const auto it = sparse_.find(SparseKey(code, value));
    return it == sparse_.end() ? -1 : it->second;
  }
  // Key k stands at word p (even).
  [[gnu::always_inline]] bool KeyAt(int32_t p, int k) const {
    if (p < 0 || p + 1 >= length_) return false;
    const std::size_t b = Locate(p);
    const int32_t off = p - start_[b];
    if (k < kNamedKeys) return ids_[b][off >> 1] == k + 1;
    const int32_t* w = words_[b] + off;
    return w[0] == keys_[static_cast<std::size_t>(k)].code && w[1] == keys_[static_cast<std::size_t>(k)].value;
  }
  // The draws of a random placement (rewriting.h) from word pos: p = pos + 2 x
  // trunc((length - pos - 1) x DrawRandom() / 2147483647 x 0.5), one try after the
  // other while *p_tries is below limit, until key k stands at p + at. That p, or -1
  // when the tries ran out; *p_tries counts every draw.
  int32_t DrawUntilKey(int k, int32_t at, int32_t pos, int* p_tries, int limit) const;
  // Word i and its pair's mark asked of the memory ahead of a rewrite there.
  void Prefetch(int32_t i) const {
    if (i < 0 || i >= length_) return;
    const std::size_t b = Locate(i);
    __builtin_prefetch(words_[b] + (i - start_[b]));
    __builtin_prefetch(ids_[b] + ((i - start_[b]) >> 1));
  }
  // The first and last occurrence of key k, -1 when none.
  int32_t First(int k) const { return first_[static_cast<std::size_t>(k)]; }
  int32_t Last(int k) const { return last_[static_cast<std::size_t>(k)]; }
  // The first occurrence of key k at or after word from, the last at or before word at;
  // -1 when none.
  int32_t Next(int k, int32_t from) const;
  int32_t Previous(int k, int32_t at) const;

  // The removed words from start on replaced by the added ones. OK, or ABORT (nothing
  // done) for words outside the string or a pair cut in two.
  ReturnCode Replace(int32_t start, int32_t removed, const int32_t* words, int32_t added);

  // Reads the string word by word, the block last read at hand.
  class Cursor {
   public:
    explicit Cursor(const BlockString& s) : s_(&s) {}
    bool EndAt(int32_t j) const { return j < 0 || j + 1 >= s_->length_; }
    int32_t W(int32_t j) const {
      if (static_cast<uint32_t>(j - from_) >= static_cast<uint32_t>(to_ - from_)) Seek(j);
      return words_[j - from_];
    }

   private:
    void Seek(int32_t j) const;
    const BlockString* s_;
    mutable const int32_t* words_ = nullptr;
    mutable int32_t from_ = 0, to_ = 0;
  };

 private:
  static constexpr int32_t kDense = 1 << 15;     // terminals and variables found by index
  static constexpr int32_t kBlockWords = 1024;   // a block's room
  static constexpr int32_t kBlockPairs = kBlockWords / 2;
  static constexpr int32_t kLoadWords = 768;     // what a block is given when loaded or made again
  static constexpr int kGuideShift = 8;          // the guide's step: 256 words
  static constexpr int64_t kGuideDrift = 512;    // how far the blocks may move before the guide is made again
  static constexpr int kNamedKeys = 254;         // keys a pair's mark names; the others share one mark
  // A key of at most kMostPlaces occurrences whose hit DrawUntilKey expects only after
  // kDrawsForPlaces draws or more gets its places listed, and kept as bits by pair, for
  // as long as the string is loaded: a draw then reads one bit, and a rewrite looks at
  // each place. Past twice kMostPlaces the list is given up.
  static constexpr int64_t kDrawsForPlaces = 16;
  static constexpr int32_t kMostPlaces = 256;
  struct Places {
    bool on = false;
    std::vector<int32_t> at;      // word positions, in no order
    std::vector<uint64_t> bits;   // bit q / 2 set where the key stands at word q
  };
  // Key k's places listed.
  void List(int k) const;
  // The listed places after words [start, start + removed) were replaced by added ones:
  // those replaced dropped, those after moved, the new ones (words) added.
  void MovePlaces(int32_t start, int32_t removed, const int32_t* words, int32_t added);
  template <class Hit>
  int32_t DrawsUntil(int32_t pos, int* p_tries, int limit, const Hit& hit) const;
  static uint64_t SparseKey(int32_t code, int32_t value) {
    return static_cast<uint64_t>(static_cast<uint32_t>(code)) << 32 | static_cast<uint32_t>(value);
  }
  // A block: the slot of the pools that holds its words and the marks of its pairs.
  struct Block {
    int32_t slot = 0;
    int32_t used = 0;
  };
  // The block that holds word i (the last one for the string's end): the guide's
  // block for i, moved on to the right one.
  std::size_t Locate(int32_t i) const {
    if (i >= length_) return lastblock_;
    std::size_t g = static_cast<std::size_t>(i) >> kGuideShift;
    if (g > lastguide_) g = lastguide_;
    std::size_t b = static_cast<std::size_t>(guide_[g]);
    // The starts end with the length, beyond i, and begin with 0: the walks stop. A
    // block boundary often lies inside the guide's step, and the blocks drift by less
    // than one since the guide was made, so a step each way is taken without a branch.
    const int32_t* s = start_.data();
    b -= static_cast<std::size_t>(s[b] > i);
    b += static_cast<std::size_t>(s[b + 1] <= i);
    if (s[b + 1] <= i || s[b] > i) [[unlikely]] {
      while (s[b + 1] <= i) ++b;
      while (s[b] > i) --b;
    }
    return b;
  }
  // The guide and the blocks' places in the pools, made again from the blocks as they are.
  void Guide();
  int32_t* CountsOf(const Block& b) { return countpool_.data() + static_cast<std::size_t>(b.slot) * nkeys_; }
  int32_t CountOf(std::size_t b, int k) const {
    return countpool_[static_cast<std::size_t>(blocks_[b].slot) * nkeys_ + static_cast<std::size_t>(k)];
  }
  int32_t* WordsOf(const Block& b) { return wordpool_.data() + static_cast<std::size_t>(b.slot) * kBlockWords; }
  uint8_t* MarksOf(const Block& b) { return markpool_.data() + static_cast<std::size_t>(b.slot) * kBlockPairs; }
  // Counts the keys of words [from, to) of block b by sign (+1 or -1); +1 also marks
  // their pairs with their keys.
  [[gnu::always_inline]] inline void CountWords(std::size_t b, int32_t from, int32_t to, int sign);
  // The keys of block b counted from its marks, which are set.
  void CountMarks(std::size_t b);
  // A new empty block at index b (the guide is to be made again); its counts are 0.
  void NewBlock(std::size_t b);
  // The starts of the blocks from b on, from the block before.
  void Restart(std::size_t b);
  // Replace when the words do not fit in the block that holds start.
  void Rebuild(std::size_t b, int32_t off, int32_t removed, const int32_t* words, int32_t added);

  std::vector<Block> blocks_;
  std::vector<int32_t> wordpool_;    // kBlockWords per slot
  std::vector<uint8_t> markpool_;    // kBlockPairs per slot: a pair's key + 1, kNamedKeys + 1, or 0 (none)
  std::vector<int32_t> freeslots_;
  std::vector<int32_t> start_;       // of each block, and the length after the last
  // By word index >> kGuideShift: the block that held that word when the guide was
  // made; the blocks' starts have moved by at most drift_ words since.
  std::vector<int32_t> guide_;
  int64_t drift_ = 0;
  std::size_t lastguide_ = 0, lastblock_ = 0;
  std::vector<const int32_t*> words_;   // by block, as the guide was made
  std::vector<const uint8_t*> ids_;
  std::vector<int32_t> countpool_;      // nkeys_ per slot: the occurrences of each key
  std::vector<int32_t> total_, first_, last_;   // per key
  std::vector<TokenPair> keys_;
  std::vector<int16_t> dense_[2];                 // T3, T4 by value: the key, -1 none
  std::unordered_map<uint64_t, int> sparse_;      // other pairs
  std::size_t nkeys_ = 0;
  int32_t length_ = 0;
  mutable std::vector<Places> places_;          // by key
  mutable std::vector<int> listed_;             // the keys whose places are listed
};

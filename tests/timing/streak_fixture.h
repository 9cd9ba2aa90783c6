#pragma once
// The fixture of the streak and control tests: items of the terminals a to l
// expanded as the play road expands them, the filling's parameter state made for
// them, and a walk that reads a field as the filling does (controls applied,
// every symbol an object whose values are noted, then the streaks advanced).

#include <string>
#include <vector>

#include "core/channel_controls.h"
#include "core/memory.h"
#include "core/window_table.h"
#include "tests/timing/expansion_fixture.h"
#include "timing/filling_controls.h"
#include "timing/instance_parameters.h"
#include "timing/item_timing.h"
#include "timing/parameter_streaks.h"

class StreakTest : public ExpansionTest {
 public:
  // What one object received: the slot's start and end values, the parameters.
  struct Object {
    double start, end;
    int velocity;
    CurrentParameters params;
  };

 protected:
  void TearDown() override {
    ReleaseFillControls(&fc);
    ExpansionTest::TearDown();
  }

  // The expanded item of a text, with the diagram's sizes set; the filling's
  // parameters made for it.
  TokenArray Expanded(const std::string& utf8) {
    TokenArray* item = Own(nullptr);
    TokenArray encoded = Encoded(utf8);
    *item = GiveSpaceFor<int32_t>(HandleCount(encoded));
    CopyBuf(&encoded, item);
    double approx = 0.;
    EXPECT_EQ(PolyMake(item, &approx, 1), 1) << utf8;
    ReleaseFillControls(&fc);
    EXPECT_EQ(MakeFillControls(&fc), OK);
    return *item;
  }

  // An item of these pairs read as expanded, one position a symbol; the filling's
  // parameters made afresh for it.
  TokenArray Pairs(std::vector<int32_t> pairs) {
    Prod = Ratio = Kpress = 1.;
    Maxlevel = 2;
    Maxconc = 2;
    ReleaseFillControls(&fc);
    EXPECT_EQ(MakeFillControls(&fc), OK);
    return Tokens(std::move(pairs));
  }

  // The word index of the n-th token (from 0) whose code is code.
  static int32_t Find(TokenArray item, int32_t code, int n = 0) {
    for (int32_t k = 0; k + 1 < HandleCount(item); k += 2) {
      if ((*item)[k] == -1 && (*item)[k + 1] == -1) break;
      if ((*item)[k] == code && n-- == 0) return k;
    }
    return -1;
  }

  // The word index of the n-th structure sign of value sign (a buffer brace counts as a brace).
  static int32_t FindSign(TokenArray item, int32_t sign, int n = 0) {
    for (int32_t k = 0; k + 1 < HandleCount(item); k += 2) {
      const int32_t m = (*item)[k], p = (*item)[k + 1];
      if (m == -1 && p == -1) break;
      if (m == T0 && (p == kSignSpeed || p == kSignScale || p == kSignInverseSpeed || p == kSignInverseScale)) {
        k += 4;
        continue;
      }
      const bool match = m == T0 && (p == sign || (sign == kSignOpenBrace && p == kSignBufferOpen) ||
                                     (sign == kSignCloseBrace && p == kSignBufferClose));
      if (match && n-- == 0) return k;
    }
    return -1;
  }

  // Applies every control from the item's start up to the one at word at, included.
  int ReadTo(TokenArray item, int32_t at) {
    for (int32_t k = 0; k <= at && k + 1 < HandleCount(item); k += 2) {
      const int32_t m = (*item)[k];
      if (m == T0 && ((*item)[k + 1] == kSignSpeed || (*item)[k + 1] == kSignScale)) {
        (((*item)[k + 1] == kSignSpeed) ? fc.speed : fc.scale) = GetScalingValue(item, k);
        k += 4;
        continue;
      }
      if (!IsPerformanceControl(m)) continue;
      int32_t words = 2;
      const int r = PerformanceControl(&fc, item, k, 0, &words);
      if (r != 1) return r;
      k += words - 2;
    }
    return 1;
  }

  // A slot of the current level.
  ContParameterStreak& Streak(int slot) { return (*(*fc.contparameters)[fc.level].values)[slot]; }

  // Reads the item as the filling does, on line 0: controls applied, the levels
  // kept at braces and commas, each symbol but a prolongation an object whose values
  // of slot are noted, every symbol one step of the streaks. The walk stops at a
  // control that fails (its result in *p_result).
  std::vector<Object> Walk(TokenArray item, int slot, int* p_result = nullptr) {
    std::vector<Object> objects;
    struct Level {
      double first = 0., current = 0.;
      int commas = 0;
    };
    std::vector<Level> levels(1);
    if (p_result != nullptr) *p_result = 1;
    auto fail = [&](int r) {
      if (p_result != nullptr) *p_result = r;
    };
    for (int32_t k = 0; k + 1 < HandleCount(item); k += 2) {
      const int32_t m = (*item)[k], p = (*item)[k + 1];
      if (m == -1 && p == -1) break;
      if (m == T0) {
        if (p == kSignSpeed || p == kSignScale) {
          (p == kSignSpeed ? fc.speed : fc.scale) = GetScalingValue(item, k);
          k += 4;
        } else if (p == kSignOpenBrace || p == kSignBufferOpen) {
          if (OpenLevelControls(&fc, item, k) != 1) {
            fail(ABORT);
            return objects;
          }
          levels.push_back(Level{});
        } else if (p == kSignComma) {
          Level& l = levels.back();
          if (l.commas++ == 0) l.first = l.current;
          l.current = 0.;
          if (NextFieldControls(&fc, item, k) != 1) {
            fail(ABORT);
            return objects;
          }
        } else if (p == kSignCloseBrace || p == kSignBufferClose) {
          const double d = levels.back().commas > 0 ? levels.back().first : levels.back().current;
          levels.pop_back();
          levels.back().current += d;
          CloseLevelControls(&fc, d);
        }
        continue;
      }
      if (IsPerformanceControl(m)) {
        int32_t words = 2;
        const int r = PerformanceControl(&fc, item, k, 0, &words);
        if (r != 1) {
            fail(r);
            return objects;
          }
        k += words - 2;
        continue;
      }
      if (m != T3 && m != T25) continue;
      const double dur = Prod * fc.scale / fc.speed;
      if (!(m == T3 && p == 0)) {
        UpdateStreaks(&fc, dur);
        TakeReachedValues(&fc, dur);
        objects.push_back({Streak(slot).current, Streak(slot).end, fc.current.velocity, fc.current});
      }
      AdvanceControls(&fc, dur);
      levels.back().current += dur;
    }
    return objects;
  }

  FillControls fc{};
};

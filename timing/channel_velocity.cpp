/*
 * Turns an instance's channel byte and velocity into values that a MIDI message can carry. Both
 * functions accept an indirect value, looked up in the table of K parameters. A channel that
 * cannot be resolved is refused with an alert and ABORT, while a velocity has no failure result: a
 * missing parameter is ignored and the outcome is clipped to 0..127.
 */
#include "timing/channel_velocity.h"

#include <algorithm>
#include <cstdio>

#include "core/messages.h"
#include "core/random.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"
#include "midi/interaction.h"

namespace {

constexpr int kChannels = 16;

// The value of K parameter k when it has one.
bool KValue(int k, int32_t* value) {
  if (k < 0 || k > MAXPARAMCTRL || ParamValue[k] == kNoParamValue) return false;
  *value = ParamValue[k];
  return true;
}

ReturnCode Refuse(const char* line) {
  Alert1(line);
  return ABORT;
}

}  // namespace

int ChannelConvert(int code) {
  // A byte read as signed comes back to 0..255 here: -127 becomes 129, which names K1.
  if (code < 0) code += 256;
  if (code >= 0 && code <= kChannels) return code;
  char line[kMessageSize];
  if (code == 128) {
    std::snprintf(line, sizeof line, "Trying to fix channel with incorrect K%ld.\rValue should be 1..%ld", 0L,
                  static_cast<long>(MAXPARAMCTRL));
    return Refuse(line);
  }
  if (code > 128 && code <= 255) {
    const int k = code - 128;
    const long value = ParamValue[k];
    if (value >= 1 && value <= kChannels) return static_cast<int>(value);
    if (ParamControl[k] != -1)
      std::snprintf(line, sizeof line,
                    "Trying to assign channel #%ld by K%ld (MIDI controller #%ld).\rValue should be 1..%ld", value,
                    static_cast<long>(k), static_cast<long>(ParamControl[k]), static_cast<long>(kChannels));
    else if (ParamKey[k] != -1)
      std::snprintf(line, sizeof line, "Trying to assign channel #%ld by K%ld (Key #%ld).\rValue should be 1..%ld",
                    value, static_cast<long>(k), static_cast<long>(ParamKey[k]), static_cast<long>(kChannels));
    else
      std::snprintf(line, sizeof line, "Trying to assign channel #%ld by K%ld.\rValue should be 1..%ld", value,
                    static_cast<long>(k), static_cast<long>(kChannels));
    return Refuse(line);
  }
  // 17..127, and anything that no channel byte can hold.
  std::snprintf(line, sizeof line, "Trying to assign channel #%ld.\rValue should be 1..%ld", static_cast<long>(code),
                static_cast<long>(kChannels));
  return Refuse(line);
}

int ClipVelocity(int v, int vinstance, int velcontrol, int rndvel) {
  // A parameter that has no value yet leaves the velocity of the code.
  int32_t k = 0;
  if (velcontrol >= 0 && velcontrol <= 127 && KValue(velcontrol, &k)) v = k;
  int64_t scale = vinstance;
  int32_t r = rndvel;
  // A spread that names a K parameter without a value counts as 0, so that nothing is drawn from
  // the random sequence.
  if (r > 127 && !KValue(r - 128, &r)) r = 0;
  if (r > 0) {
    double x = static_cast<double>(DrawRandom()) * 2. * r / 2147483648.;
    // The lower half of the range moves the velocity up and the upper half moves it down: with r =
    // 10, a draw scaled to 4 adds 4 and one scaled to 14 gives -4.
    if (x > r) x = r - x;
    const float moved = static_cast<float>(vinstance) + static_cast<float>(x);
    // Beyond 127 * 127 every velocity is clipped to 127 anyway.
    scale = std::max<int64_t>(1, static_cast<int64_t>(std::min(moved, 16129.f)));
    UsedRandom = 1;
  }
  // For example v = 100 and scale = 64 give 6400 / 127 = 50. The product is taken in 64 bits and
  // clamped only afterwards.
  const int64_t velocity = static_cast<int64_t>(v) * scale / 127;
  return static_cast<int>(std::clamp<int64_t>(velocity, 0, 127));
}

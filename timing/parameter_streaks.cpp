#include "timing/parameter_streaks.h"

#include "core/messages.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"
#include "grammar/tokens.h"

double FindValue(int32_t code, int32_t value, int /*channel*/) {
  switch (code) {
    case T37:
      return 0.;
    case T10: case T11: case T16: case T19: case T20: case T29: case T32: case T38: case T39:
      if (value > 127) {
        const int32_t k = value - kKFormBase;
        if (k < 1 || k > MAXPARAMCTRL || ParamValue[k] == kNoParamValue) {
          if (Beta) Alert1("Err. FindValue(). value == INT_MAX");
          return 127.;
        }
        return ParamValue[k];
      }
      return value;
    default:
      // The number constants and the pitch-bend conversion come with the streaks.
      return value;
  }
}

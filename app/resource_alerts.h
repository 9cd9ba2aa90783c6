#pragma once
// The resource alerts, as the application's own code names them (core/resource_alerts.h).

#include "core/resource_alerts.h"

namespace app {
using ::AskResourceAlert;
}  // namespace app

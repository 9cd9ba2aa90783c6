#include "app/application_launch.h"

int LaunchOSXApplication(uint32_t /*creator*/) {
  // The platform has no table from creator codes to programs yet: no application is known.
  return 0;
}

#pragma once
// Alerts laid out in the resource file whose buttons the user chooses from: the
// prompt the responder answers is made from the alert's buttons (in item order) and
// its first static text.

#include <cstdint>

namespace app {

// Shows alert id and gives the item number of the button chosen; 0 when the alert
// is missing or the prompt was cancelled.
int AskResourceAlert(int16_t id);

}  // namespace app

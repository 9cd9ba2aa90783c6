#pragma once
// Alerts laid out in the resource file whose buttons the user chooses from: the
// prompt the responder answers is made from the alert's buttons (in item order) and
// its first static text. Every layer may ask one (the paste into a prototype, the
// start-up choice, the colours).

#include <cstdint>
#include <string>
#include <vector>

// Shows alert id and gives the item number of the button chosen; 0 when the alert
// is missing or the prompt was cancelled. Counts AlertOn while it is shown.
int AskResourceAlert(int16_t id);

// The same for an alert whose static texts show parameters: "^0" to "^3" stand for
// params[0] to params[3]. The prompt's text is every visible static text that is not
// empty, one a line.
int AskResourceAlert(int16_t id, const std::vector<std::string>& params);

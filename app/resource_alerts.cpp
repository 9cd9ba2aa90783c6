/*
 * Shows an alert resource as a prompt and translates the chosen button's position back into its
 * item number, with 0 for no choice.
 */
#include "app/resource_alerts.h"

#include <vector>

#include "core/run_state.h"
#include "platform/resources.h"
#include "platform/responder.h"

int app::AskResourceAlert(int16_t id) {
  const plat::WindowResource* alert = plat::GetAlertResource(id);
  if (alert == nullptr) return 0;
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  std::vector<int> items;
  for (const plat::ItemResource& item : alert->items) {
    // The mask ignores the type's high bit, so items match whether or not it is set.
    if ((item.type & 0x7F) == plat::kButtonItem) {
      p.buttons.push_back(item.text);
      items.push_back(item.number);
      // Positions count from 1: if item 5 is the second button, it becomes 2.
      if (item.number == alert->defaultItem) p.defaultItem = static_cast<int>(items.size());
      if (item.number == alert->cancelItem) p.cancelItem = static_cast<int>(items.size());
    } else if (p.text.empty() && (item.type & 0x7F) == plat::statText) {
      p.text = item.text;
    }
  }
  ++AlertOn;
  const plat::Reply reply = plat::Ask(p);
  --AlertOn;
  if (reply.cancelled || reply.item < 1 || reply.item > static_cast<int>(items.size())) return 0;
  return items[static_cast<std::size_t>(reply.item - 1)];
}

/*
 * Builds a prompt from an alert resource, shows it and translates the answer back into the
 * resource's own item number, or 0 when the resource is missing or the prompt is cancelled. Both
 * public forms go through Ask, where a null params takes the first non-empty static text as it
 * stands, while a list has WithParams fill in the texts and joins the visible ones with carriage
 * returns.
 */
#include "core/resource_alerts.h"

#include "core/run_state.h"
#include "platform/resources.h"
#include "platform/responder.h"

namespace {

// The text with "^0" to "^3" replaced by the parameters (missing ones by nothing).
std::string WithParams(const std::string& text, const std::vector<std::string>& params) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      const auto k = static_cast<std::size_t>(text[i + 1] - '0');
      if (k < params.size()) out += params[k];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int Ask(int16_t id, const std::vector<std::string>* params) {
  const plat::WindowResource* alert = plat::GetAlertResource(id);
  if (alert == nullptr) return 0;
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  std::vector<int> items;
  for (const plat::ItemResource& item : alert->items) {
    if ((item.type & 0x7F) == plat::kButtonItem) {
      p.buttons.push_back(item.text);
      items.push_back(item.number);
      // The prompt counts buttons alone, from 1: buttons that are items 1 and 4 become 1 and 2,
      // and items maps the reply back.
      if (item.number == alert->defaultItem) p.defaultItem = static_cast<int>(items.size());
      if (item.number == alert->cancelItem) p.cancelItem = static_cast<int>(items.size());
    } else if ((item.type & 0x7F) == plat::statText) {
      if (params == nullptr) {
        if (p.text.empty()) p.text = item.text;
        continue;
      }
      const std::string text = WithParams(item.text, *params);
      if (item.visible && !text.empty()) p.text += (p.text.empty() ? "" : "\r") + text;
    }
  }
  ++AlertOn;
  const plat::Reply reply = plat::Ask(p);
  --AlertOn;
  if (reply.cancelled || reply.item < 1 || reply.item > static_cast<int>(items.size())) return 0;
  return items[static_cast<std::size_t>(reply.item - 1)];
}

}  // namespace

int AskResourceAlert(int16_t id) { return Ask(id, nullptr); }

int AskResourceAlert(int16_t id, const std::vector<std::string>& params) { return Ask(id, &params); }

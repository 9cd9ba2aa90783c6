#pragma once
// The state of the display as the page reads it: JSON texts (UTF-8) of the menu bar,
// the windows with their texts and dialog items, a prompt, and a window's picture.
// Texts are sent only when they changed since the last state the page was sent.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/responder.h"

class UiState {
 public:
  // The whole model as one "state" message; a text or picture the page already has
  // is left out. Forget() makes the next state whole (a new page).
  std::string StateMessage();
  // The pictures that changed, each as a "picture" message.
  std::vector<std::string> PictureMessages();
  void Forget();

 private:
  std::map<uint32_t, std::string> texts_;      // by window id: the text the page has
  std::map<uint32_t, uint64_t> pictures_;      // by window id: the hash of its picture
};

std::string PromptMessage(const plat::Prompt& p, int sequence);
std::string JsonText(const std::string& utf8);   // a quoted JSON string

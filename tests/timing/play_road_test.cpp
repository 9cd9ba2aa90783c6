#include <iostream>
#include "tests/timing/play_road_fixture.h"
#include "core/messages.h"

namespace {

using PlayRoad = PlayRoadTest;

TEST_F(PlayRoad, Explore) {
  Project("S --> C4 D4 E4\r");
  Select("-ho.x\rC4\r");
  std::cout << "r=" << PlaySelection(wData) << "\n";
  for (auto& p : responder.Seen()) std::cout << "P: " << U8(p.text) << "\n";
  responder.Clear();
}

}  // namespace

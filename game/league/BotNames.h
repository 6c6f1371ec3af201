#pragma once
// The made-up players of the league ladder and of generated opponents: 208 names handed out
// at random without repeating one until all were used, then the round starts over.
#include <string>
#include <vector>

namespace engine {
class Random;
}

class BotNames {
public:
  static const std::vector<std::string>& FakeNames();
  // The next name of the round (LeaderBord.GetRandomname).
  std::string GetRandomname(engine::Random& random);
  // Names not yet handed out in this round.
  std::vector<std::string> fakeName;
};

#include "game/economy/PlayerEvents.h"

#include <utility>
#include <vector>

namespace PlayerEvents {
namespace {
struct Entry {
  int token;
  Listener listener;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> list;
  return list;
}
int next = 1;
}  // namespace

int Listen(Listener listener) {
  Listeners().push_back({next, std::move(listener)});
  return next++;
}

void Unlisten(int token) {
  auto& l = Listeners();
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->token == token) {
      l.erase(it);
      return;
    }
}

void Emit(Kind kind, int count, int index) {
  const Event e{kind, count, index};
  // A listener may add or remove listeners while it runs: call the list as it stood.
  const auto snapshot = Listeners();
  for (const auto& entry : snapshot) entry.listener(e);
}

void Reset() { Listeners().clear(); }

}  // namespace PlayerEvents

/*
 * Collects write requests in one static list, at most one per owner, until a flush runs them
 * together. Request adds or replaces an entry, Flush empties the list and runs what it held, and
 * Forget runs a single owner's write early.
 */
#include "game/base/tools/FrameSave.h"

#include <utility>
#include <vector>

#include "engine/platform/PrefsStore.h"
#include "game/base/Services.h"

namespace Korvel::Tool {

namespace {
struct Pending {
  const void* owner;
  std::function<void()> write;
};
std::vector<Pending>& Waiting() {
  static std::vector<Pending> list;
  return list;
}
}  // namespace

void FrameSave::Request(const void* owner, std::function<void()> write) {
  for (auto& p : Waiting())
    if (p.owner == owner) {
      // The newest write replaces the waiting one, so it must cover everything the owner wants
      // saved.
      p.write = std::move(write);
      return;
    }
  Waiting().push_back({owner, std::move(write)});
}

void FrameSave::Flush() {
  if (Waiting().empty()) return;
  // The list is taken out first, so a write that calls Request adds to the fresh list and waits
  // for the next flush.
  auto list = std::move(Waiting());
  Waiting().clear();
  engine::platform::PrefsStore::Group together(GameServices::Get().prefs);
  for (auto& p : list)
    if (p.write) p.write();
}

void FrameSave::Forget(const void* owner) {
  auto& list = Waiting();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->owner == owner) {
      // Moved out before the erase, which destroys the entry. The write may change the list, so
      // the loop must not go on after it.
      auto write = std::move(it->write);
      list.erase(it);
      if (write) write();
      return;
    }
}

void FrameSave::Reset() { Waiting().clear(); }

void AddFrameSave(engine::Scene& scene) {
  if (scene.FindObjectOfType<FrameSave>(true)) return;
  auto* obj = scene.CreateObject("FrameSave");
  obj->AddComponent<FrameSave>();
}

}  // namespace Korvel::Tool

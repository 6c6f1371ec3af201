/*
 * Draws a row of levels or stages from pooled entries: those below the reached index in full, that
 * one as a silhouette until its bar has filled, the later ones locked. The manager turns a track
 * into entries, empties the row, shows each entry and then starts the scroll. Two coroutines run
 * side by side, one in the entry being revealed and one in the manager; both last for that entry's
 * time, so the reveal and the scroll finish at about the same moment.
 */
#include "game/progress/StageItemInfoManager.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/progress/MergeSoldierData.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"

namespace {
const char* kUnknown = "???";
}  // namespace

// ---- one entry ----

void StageItemInfoController::RemapReferences(const engine::CloneMap& map) {
  // A clone's pointers are exchanged for their counterparts in the copy. A new pointer field needs
  // its line here too, or the clone would draw on the template's parts.
  icon_img = map.Remap(icon_img);
  name_txt = map.Remap(name_txt);
  age_txt = map.Remap(age_txt);
  detial_txt = map.Remap(detial_txt);
  item_img = map.Remap(item_img);
  progesBar_img = map.Remap(progesBar_img);
  bar_obj = map.Remap(bar_obj);
  ani = map.Remap(ani);
}

void StageItemInfoController::LockedLook() {
  for (auto* t : {name_txt, age_txt, detial_txt})
    if (t) t->text = kUnknown;
  if (icon_img) icon_img->color = engine::Color::Black();
  if (item_img) item_img->SetEnabled(false);
  if (progesBar_img) progesBar_img->fillAmount = 0;
}

void StageItemInfoController::Show(bool first, const engine::render::Sprite& sprite, const std::string& name,
                                   const std::string& age, const std::string& detail, int state, bool isLock) {
  gameObject().SetActive(true);
  // Only state 0 has a reveal to come, so an entry ahead (-1) reports revealed as well; Fill sets
  // the flag for state 0 when it ends.
  revealed_ = state != 0;
  if (bar_obj) bar_obj->SetActive(!first);
  if (icon_img) icon_img->sprite = sprite;
  if (isLock) {
    LockedLook();
    return;
  }
  // A pooled entry may still be black from its last use.
  if (icon_img) icon_img->color = engine::Color::White();
  if (name_txt) name_txt->text = name;
  if (age_txt) age_txt->text = age;
  if (detial_txt) detial_txt->text = detail;
  if (state == 1) {
    if (item_img) item_img->SetEnabled(true);
    if (progesBar_img) progesBar_img->fillAmount = 1;
    return;
  }
  if (item_img) item_img->SetEnabled(false);
  if (progesBar_img) progesBar_img->fillAmount = 0;
  if (state == 0) {
    // Fill waits for the end of the frame before it touches anything, so the silhouette set right
    // after this call stays until the reveal.
    StartCoroutine(Fill(name, age, detail));
    LockedLook();  // a silhouette until revealed
  }
}

// The texts are taken by value: the coroutine outlives Show, whose references can point into an
// entry list that is gone by then.
engine::Coroutine StageItemInfoController::Fill(std::string name, std::string age, std::string detail) {
  float elapsed = 0;
  while (true) {
    co_await engine::WaitForEndOfFrame();
    elapsed += scene().time.unscaledDeltaTime;
    // With time 1 and frames of 0.25 the bar shows 0.25, 0.5, 0.75 and 1, and the fifth frame
    // reveals the entry.
    if (elapsed > time) break;
    if (progesBar_img) progesBar_img->fillAmount = time > 0 ? elapsed / time : 1;
  }
  if (ani && ani->HasState("Show")) ani->Play("Show");
  if (progesBar_img) progesBar_img->fillAmount = 1;
  if (icon_img) icon_img->color = engine::Color::White();
  if (name_txt) name_txt->text = name;
  if (age_txt) age_txt->text = age;
  if (detial_txt) detial_txt->text = detail;
  if (item_img) item_img->SetEnabled(true);
  revealed_ = true;
}

// ---- the strip ----

void StageItemInfoManager::Awake() {
  items.Init();
  items.HideAll();
}

float StageItemInfoManager::ScrollPosition(int index, int count, float pitch, float viewWidth) {
  // The row moves over what it is longer than its view; a row that fits stays at its left end.
  const float overflow = static_cast<float>(count) * pitch - viewWidth;
  // Ten entries of 300 in a view of 1000 overflow by 2000: index 2 gives 600 / 2000 = 0.3, and
  // index 7 gives 1.05, held at 1. Testing for "not above 0" also keeps a zero out of the
  // division.
  if (count <= 0 || !(overflow > 0)) return 0;
  return std::clamp(static_cast<float>(std::max(index, 0)) * pitch / overflow, 0.f, 1.f);
}

void StageItemInfoManager::Show(UpgradeData& track) {
  std::vector<Entry> entries;
  for (size_t a = 0; a < track.levels.size(); ++a) {
    Entry e;
    // The level's picture is its soldier's (the arena's catalogue sets it so).
    e.sprite = UpgradeHooks::SpriteOf(track.levels[a].sprite);
    // A track may have fewer soldiers than levels; the levels beyond them get an empty name.
    const MergeSoldierData* s = a < track.mergeSoldiers.size() ? track.mergeSoldiers[a] : nullptr;
    e.name = s ? UpgradeHooks::SoldierName(s->name) : std::string();
    e.age = UpgradeHooks::Localize(19) + " " + std::to_string(a + 1);  // "Level n"
    entries.push_back(std::move(e));
  }
  track.nowLevel();
  Show(entries, track.indexShowed);
}

void StageItemInfoManager::Show(const std::vector<Entry>& entries, int reached) {
  if (continue_btn) {
    // The strip is shown many times, and without this each Show would add one more Hide to the
    // button.
    continue_btn->onClick.RemoveAllListeners();
    continue_btn->onClick.AddListener(this, &StageItemInfoManager::Hide);
  }
  if (root) root->SetActive(true);
  items.HideAll();
  targetItem = nullptr;
  const int count = static_cast<int>(entries.size());
  // With 5 entries a reached index of 9 becomes 4. An empty list gives 0, and targetItem stays
  // null.
  const int s = std::clamp(reached, 0, std::max(count - 1, 0));
  for (int a = 0; a < count; ++a) {
    StageItemInfoController* item = items.EmptyObject();
    // Entries stand in the row in level order.
    item->transform().SetSiblingIndex(a);
    const Entry& e = entries[static_cast<size_t>(a)];
    // With s = 2 and four entries the states are 1, 1, 0, -1.
    const int state = a < s ? 1 : (a == s ? 0 : -1);
    item->Show(a == 0, e.sprite, e.name, e.age, e.detail, state, a > s);
    if (a == s) targetItem = item;
  }
  StartCoroutine(Fill(s, count));
}

engine::Coroutine StageItemInfoManager::Fill(int index, int count) {
  if (!scroll) co_return;
  const engine::ui::RectTransform* viewRt =
      scroll->viewport ? scroll->viewport.get() : scroll->gameObject().GetComponent<engine::ui::RectTransform>();
  const float view = viewRt ? viewRt->size().x : 0.f;
  // The row travels one entry: for index 4 it goes from entry 2 at the left end to entry 3, which
  // leaves entry 4 second from the left. For index 0 or 1 both ends are 0 and nothing moves.
  const float from = ScrollPosition(std::max(index - 2, 0), count, entryWidth, view);
  const float to = ScrollPosition(std::max(index - 1, 0), count, entryWidth, view);
  scroll->SetHorizontalNormalizedPosition(from);
  const float time = targetItem ? targetItem->time : 1.f;
  float elapsed = 0;
  while (elapsed < time) {
    co_await engine::WaitForEndOfFrame();
    elapsed += scene().time.unscaledDeltaTime;
    scroll->SetHorizontalNormalizedPosition(from + (to - from) * std::min(time > 0 ? elapsed / time : 1.f, 1.f));
  }
  // A time of 0 skips the loop, so the end position is set here in any case.
  scroll->SetHorizontalNormalizedPosition(to);
}

void StageItemInfoManager::Hide() {
  if (root) root->SetActive(false);
}

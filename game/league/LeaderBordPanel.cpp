/*
 * Fills pooled rows from lb->users and, one frame later, scrolls the player's row to the middle of
 * the view. Init needs the pool and the close button already set; after that Show and Hide can be
 * called in any order. Both raise focusGeneration_, and the focus coroutine compares its own copy
 * with it after waiting, so a scroll begun for an earlier showing gives up.
 */
#include "game/league/LeaderBordPanel.h"

#include <algorithm>
#include <cstdio>

#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GameState.h"
#include "game/base/SceneUi.h"
#include "game/base/tools/ThousandsText.h"
#include "game/league/LeaderBord.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageKeys.h"

namespace {
void SetMenuTitle(const std::string& text) {
  if (auto* header = SceneUi::Get().Find("header"))
    if (auto* t = header->Find("title_txt"))
      if (auto* label = t->gameObject().GetComponent<engine::ui::Text>()) label->text = text;
}
}  // namespace

void LeaderBord_Item::Show(const std::string& name, int cup, int rank, bool _player) {
  gameObject().SetActive(true);
  player = _player;
  if (rank_txt) rank_txt->text = std::to_string(rank);
  if (name_txt) name_txt->text = name;
  if (cup_txt) cup_txt->text = ThousandsText(cup);
  if (back_img) back_img->color = _player ? playerBack_sr : otherBack_sr;
}

void LeaderBordPanel::Init() {
  if (close_btn) {
    close_btn->onClick.RemoveAllListeners();
    // Back to the arena the way the footer's tab goes, so the tabs show where the player is.
    close_btn->onClick.AddListener([this] {
      // Hide goes first, while the state can still be LeaderBord, because its title reset tests
      // that state.
      Hide();
      if (auto* tab = SceneUi::Get().Find("mainMenu_btn"))
        if (auto* b = tab->gameObject().GetComponent<engine::ui::Button>()) b->onClick.Invoke();
    });
  }
  Pool.Init();
  // Climbs from the rows' parent to the nearest ScrollRect, but only when the builder has not set
  // one.
  if (Pool.parent && !scrollRect)
    for (auto* t = Pool.parent; t && !scrollRect; t = t->parent()) scrollRect = t->gameObject().GetComponent<engine::ui::ScrollRect>();
}

void LeaderBordPanel::ShowRoot() {
  if (root) root->SetActive(true);
}

void LeaderBordPanel::Show() {
  ShowRoot();
  // Every refill starts from an empty column, so a shorter ladder leaves no old rows on show.
  Pool.HideAll();
  LeaderBord_Item* playerItem = nullptr;
  if (lb) {
    for (const auto& u : lb->users) {
      LeaderBord_Item* item = Pool.EmptyObject();
      item->Show(u.name, u.cup, u.rank, u.player);
      // Rows follow the ladder's order in the column.
      item->transform().SetSiblingIndex(static_cast<int>(item->transform().parent()->childCount()) - 1);
      if (u.player) playerItem = item;
    }
  }
  // Outdates a focus still waiting for its frame. The flag is cleared here because an outdated run
  // returns without touching it.
  ++focusGeneration_;
  focusPlayerRunning = false;
  if (playerItem && scrollRect) StartCoroutine(FocusOnPlayer(playerItem));
}

engine::Coroutine LeaderBordPanel::FocusOnPlayer(LeaderBord_Item* playerItem) {
  const auto mine = focusGeneration_;
  focusPlayerRunning = true;
  co_await engine::NextFrame();
  // A newer Show or a Hide during the wait makes the numbers differ, and the flag then belongs to
  // that later call.
  if (mine != focusGeneration_ || !scrollRect || !playerItem) co_return;
  // The rows were just filled and reordered, so the layout is rebuilt before their rectangles are
  // measured.
  engine::ui::RebuildLayout(scrollRect->transform());
  auto* content = scrollRect->content.get();
  auto* viewport = scrollRect->viewport ? scrollRect->viewport.get() : scrollRect->GetComponent<engine::ui::RectTransform>();
  auto* row = playerItem->GetComponent<engine::ui::RectTransform>();
  if (content && viewport && row) {
    const engine::Rect c = content->GetScreenRect(), v = viewport->GetScreenRect(), r = row->GetScreenRect();
    const float centre = r.y + r.h / 2 - c.y;  // from the content's top
    const float scrollable = c.h - v.h;
    float position = 1;
    // Position 1 is the top and 0 the bottom. With content 2000 high, a view of 800 and the row's
    // centre at 1000, (1000 - 400) / 1200 = 0.5 gives 0.5. A row near the top gives a negative
    // value, clamped to 0, hence 1. Content that fits the view stays at 1.
    if (scrollable > 0) position = 1 - std::clamp((centre - v.h / 2) / scrollable, 0.f, 1.f);
    scrollRect->StopMovement();
    scrollRect->SetVerticalNormalizedPosition(position);
  }
  focusPlayerRunning = false;
}

void LeaderBordPanel::Hide() {
  if (root) root->SetActive(false);
  ++focusGeneration_;
  focusPlayerRunning = false;
  // Closed while its own state lasts, the header goes back to the battle's title; closed by
  // another tab, that page has already titled the header and keeps its title.
  if (GameState::state == GameManagerState::LeaderBord)
    SetMenuTitle(DefaultText(static_cast<int>(SpecialData::Language::Default::Battle)));
}

void LeaderBordPanel::Loading(bool v) {
  if (loading) loading->SetActive(v);
}

std::vector<LeaderBord_Item*> LeaderBordPanel::Rows() const {
  std::vector<std::pair<int, LeaderBord_Item*>> shown;
  auto add = [&](LeaderBord_Item* i) {
    if (i && i->GetState()) shown.push_back({i->transform().GetSiblingIndex(), i});
  };
  for (auto* i : Pool.Items) add(i);
  for (auto* i : Pool.extraItem) add(i);
  // The pool's own order need not match the column, so rows are sorted by sibling index, which
  // Show sets.
  std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<LeaderBord_Item*> out;
  for (auto& [idx, i] : shown) out.push_back(i);
  return out;
}

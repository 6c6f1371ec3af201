/*
 * Generates an opponent in steps: cups first, then army size and multipliers from the cups, then a
 * weighted category draw for each soldier. Sol::Add merges while soldiers are added, so count
 * starts as the number drawn and ends as the number left.
 */
#include "game/merge/LevelEnemyEditor.h"

#include <algorithm>
#include <cmath>

#include "game/merge/MergeManager.h"
#include "game/online/PlayerData.h"
#include "game/base/Services.h"

void LevelEnemyEditor::Sol::Add(int number) {
  for (;;) {
    // With {2, 1} held, adding 1 removes the 1, then the 2, and stores a single 3.
    auto it = std::find(soldiers.begin(), soldiers.end(), number);
    if (it == soldiers.end()) break;
    soldiers.erase(it);
    ++number;
  }
  soldiers.push_back(number);
}

void LevelEnemyEditor::DeleteGame() {
  auto children = transform().children();
  for (auto* child : children) scene().Destroy(&child->gameObject());
}

float LevelEnemyEditor::Multiplier(int cup, int h) {
  // At 9000 cups log10 gives 4, so h = 100 makes 2 and h = 70 makes 1.4; at 0 cups h = 70 makes
  // 0.7, raised to 1.
  const float v = static_cast<float>((std::log10(static_cast<double>(cup) + 1000.0) - 2.0) * h / 100.0);
  return v < 1.f ? 1.f : v;
}

void LevelEnemyEditor::LoadDataEnemy() {
  DeleteGame();
  auto& rnd = scene().random;
  auto* player = GameServices::Get().player;
  const int a = player ? player->Get(save_keys::OpponentsMade) : 0;
  if (player) player->Set(save_keys::OpponentsMade, a + 1);

  // The first opponents take their cups from the list in order, one entry for each generation
  // counted so far.
  if (a >= 0 && a < static_cast<int>(cupStatrter.size())) {
    cup = std::max(cupStatrter[static_cast<size_t>(a)], 1);
  } else {
    const int c = mergeValue.nowValue().ToInt();
    const int r = rnd.Range(0, 100);
    if (r < 25) {
      // A stronger opponent.
      const float f = rnd.Range(1.5f, 2.0f);
      cup = static_cast<int>(std::max(100.f, static_cast<float>(c) * f));
    } else {
      const int t = rnd.Range(static_cast<int>(teloranceCup.x), static_cast<int>(teloranceCup.y));
      const int m = rnd.Range(20, 100);
      cup = std::max(m, c + t);
    }
  }

  const int p = mergeValue.count.ToInt();
  // 250 cups at 100 per soldier make 2 soldiers; a price of zero or less would break the division.
  count = p <= 0 ? 1 : std::max(1, cup / p);

  hp = Multiplier(cup, rnd.Range(70, 130));
  damage = Multiplier(cup, rnd.Range(70, 130));

  sol_01.Clear();
  sol_02.Clear();
  sol_03.Clear();
  Sol* lists[3] = {&sol_01, &sol_02, &sol_03};
  const auto* categories = manager ? &manager->category : nullptr;
  for (int k = 0; k < count; ++k) {
    int g = rnd.Range(0, 100);
    int j = -1;
    if (categories) {
      for (size_t i = 0; i < categories->size(); ++i) {
        // With chances 50, 30 and 20, a draw of 60 falls to 10, then to -20, and picks the second
        // category.
        g -= std::max(0, (*categories)[i].Chance);
        if (g < 0) {
          j = static_cast<int>(i);
          break;
        }
      }
      // Weights that add up to less than 100 leave the rest of the draw to the last category.
      if (j < 0 && !categories->empty()) j = static_cast<int>(categories->size()) - 1;
    }
    if (a == 0) j = 0;  // the very first opponent is made of first-category soldiers only
    if (j < 0 || j > 2) continue;
    lists[j]->Add(1);
  }
  count = static_cast<int>(sol_01.soldiers.size() + sol_02.soldiers.size() + sol_03.soldiers.size());
}

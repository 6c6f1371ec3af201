#pragma once
// The page a tab opens while its screen is not in the game yet (the leagues): the tab's name, a
// "coming" picture and text in the game's own look, and a way back to the arena. It covers the
// content band, so the arena under it takes no touches, while the header and the tab bar stay.
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"
#include "game/presentation/LanguageKeys.h"

class ComingPage : public StateBase {
public:
  struct Covered {
    GameManagerState state;
    SpecialData::Language::Default title;  // the page's title, the tab's own name
  };

  engine::GameObject* root = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Button* back_btn = nullptr;
  std::vector<Covered> covers;  // the states whose screens are still to come

  bool Covers(GameManagerState state) const;
  void UpdateAction(GameManagerState state) override;
  // Back to the arena, with its tab chosen.
  void Back();

protected:
  void Start() override;
  void OnDestroy() override;
};

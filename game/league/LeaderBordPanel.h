#pragma once
// The league screen: the ladder as rows (LeaderBord_Item) in a scroll view that brings the
// player's row to the middle, a loading indicator while the server is asked, and the close
// button (back to the arena through the footer's tab).
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/tools/ObjectPool.h"

class LeaderBord;

// One row: rank, name and cups, on the player's colour or the others'.
class LeaderBord_Item : public engine::Cloneable<LeaderBord_Item>, public Korvel::Tool::ObjectPoolInterface {
public:
  engine::Ref<engine::ui::Text> rank_txt, name_txt, cup_txt;
  engine::Ref<engine::ui::Image> back_img;
  engine::Color playerBack_sr = engine::Color::FromHex("#f0b43cff");
  engine::Color otherBack_sr = engine::Color::FromHex("#1f2f3ce6");
  bool player = false;

  void Show(const std::string& name, int cup, int rank, bool _player);
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(rank_txt);
    map.Remap(name_txt);
    map.Remap(cup_txt);
    map.Remap(back_img);
  }
};

class LeaderBordPanel : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  engine::GameObject* loading = nullptr;
  LeaderBord* lb = nullptr;
  engine::ui::Button* close_btn = nullptr;
  Korvel::Tool::ObjectPool<LeaderBord_Item> Pool;
  engine::ui::ScrollRect* scrollRect = nullptr;
  bool focusPlayerRunning = false;

  // Binds the close button, builds the rows, finds the scroll view above them.
  void Init();
  // The root with the rows of lb->users; the player's row is brought to the middle.
  void Show();
  void ShowRoot();
  void Hide();
  void Loading(bool v);
  bool shown() const { return root && root->activeSelf(); }
  engine::Coroutine FocusOnPlayer(LeaderBord_Item* playerItem);
  // The rows on show, top first (tests, screenshots).
  std::vector<LeaderBord_Item*> Rows() const;

private:
  std::uint64_t focusGeneration_ = 0;
};

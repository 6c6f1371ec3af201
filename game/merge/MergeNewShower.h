#pragma once
// The banner that presents a soldier the player meets for the first time: its picture and name,
// closed by a tap. The animator's bool "Show" pops it in and out. It is modal: while it shows, a
// backdrop takes every touch (a tap anywhere closes it), and it closes when the board is left.
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"

class Characater;

class MergeNewShower : public StateBase {
public:
  engine::Animator* root = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Button* Click_btn = nullptr;
  engine::ui::Image* icon_img = nullptr;
  engine::GameObject* modal = nullptr;       // the backdrop under the banner
  engine::ui::Button* modal_btn = nullptr;   // a tap on it closes the banner too

  // What creation does once the fields are set: hidden, and the buttons' only reaction is Hide.
  void Init();
  void Show(const Characater& unit);
  void Hide();
  bool Shown() const { return shown_; }
  // Any screen but the board closes it.
  void UpdateAction(GameManagerState state) override;

protected:
  void OnDestroy() override { StateBase::OnDisable(); }

private:
  bool shown_ = false;
};

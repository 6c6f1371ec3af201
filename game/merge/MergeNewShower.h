#pragma once
// The banner that presents a soldier the player meets for the first time: its picture and name,
// closed by a tap. The animator's bool "Show" pops it in and out.
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class Characater;

class MergeNewShower : public engine::Component {
public:
  engine::Animator* root = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Button* Click_btn = nullptr;
  engine::ui::Image* icon_img = nullptr;

  // What creation does once the fields are set: hidden, and the button's only reaction is Hide.
  void Init();
  void Show(const Characater& unit);
  void Hide();
};

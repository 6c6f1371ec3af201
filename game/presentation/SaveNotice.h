#pragma once
// Tells the player, once each time saving starts to fail (disk full, a store that would not open
// for writing), that progress cannot be saved right now. A banner over the screens that hides by
// itself after kShownFor seconds, and at once when saving works again; it takes no touches.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Text.h"

class SaveNotice : public engine::Cloneable<SaveNotice> {
public:
  static constexpr float kShownFor = 6.f;
  static constexpr const char* kTextKey = "ui.save_failing";

  // Whether saving fails now; polled every frame.
  std::function<bool()> failing;
  engine::Ref<engine::GameObject> banner;
  engine::Ref<engine::ui::Text> label;

  bool shown() const;
  // Times the player was told in this run.
  int told() const { return told_; }

  // The banner on `canvas`, hidden, with its text.
  static SaveNotice* Create(engine::ui::Builder& b, engine::ui::Parent canvas, const std::string& text,
                            std::function<bool()> failing);

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Update() override;

private:
  bool wasFailing_ = false;
  float left_ = 0;
  int told_ = 0;
};

/*
 * Polls a failure check on each update and shows a banner for a limited time when the check turns
 * from false to true. Create builds the banner hidden and hands over the check.
 */
#include "game/presentation/SaveNotice.h"

#include "engine/core/Scene.h"

bool SaveNotice::shown() const { return banner && banner->activeSelf(); }

void SaveNotice::Update() {
  const bool now = failing && failing();
  // Just the change to failing counts, so a lasting failure is announced once.
  if (now && !wasFailing_) {
    ++told_;
    left_ = kShownFor;
    if (banner) banner->SetActive(true);
  }
  // With the time at zero, the last branch below hides the banner in this same update.
  if (!now && wasFailing_) left_ = 0;
  wasFailing_ = now;
  if (left_ > 0) {
    // Unscaled time keeps the countdown running while game time is paused.
    left_ -= scene().time.unscaledDeltaTime;
    if (left_ <= 0 && banner) banner->SetActive(false);
  } else if (shown()) {
    banner->SetActive(false);
  }
}

void SaveNotice::RemapReferences(const engine::CloneMap& map) {
  map.Remap(banner);
  map.Remap(label);
}

SaveNotice* SaveNotice::Create(engine::ui::Builder& b, engine::ui::Parent canvas, const std::string& text,
                               std::function<bool()> failing) {
  using namespace engine::ui;
  engine::GameObject* holder = b.Object(canvas, "SaveNotice", Place::Fill());
  auto* back = b.Image(holder, Place::At({0.5f, 0}, {1000, 170}, {0, 230}), {}, engine::Color{0.55f, 0.08f, 0.08f, 0.92f},
                       "banner");
  back->raycastTarget = false;
  auto* label = b.Label(back, Place::Fill(Padding{30, 30, 16, 16}), text, 40, TextAnchor::MiddleCenter, "text");
  label->raycastTarget = false;
  auto* notice = holder->AddComponent<SaveNotice>();
  notice->failing = std::move(failing);
  notice->banner = &back->gameObject();
  notice->label = label;
  back->gameObject().SetActive(false);
  return notice;
}

#pragma once
// A small fuel gauge: five sprites for the levels 0..4 of a level kept in the device
// preferences under "gas", and a skin picture.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"

class Vehicle : public engine::Cloneable<Vehicle> {
public:
  static constexpr const char* kGasKey = "gas";
  static constexpr int kDefaultGas = 4;
  static constexpr int kMaxShownGas = 4;
  static constexpr int kLockedGas = 5;  // a stored 5 is never changed by Increase or Drive

  engine::ui::Image* gasSlider = nullptr;
  std::vector<engine::render::Sprite> gasSprites;  // 5, one per level 0..4
  engine::ui::Image* skinImage = nullptr;
  std::vector<engine::render::Sprite> skinSprites;
  int skin = 0;

  int gas() const;
  void SetGas(int level);  // stores it and shows its sprite
  void Increase();         // one more, at most 4
  void Drive();            // one less, at least 0
  void SetSkin(int index);

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Start() override;

private:
  int memoryGas_ = kDefaultGas;  // without a preferences store (tools, tests)
};

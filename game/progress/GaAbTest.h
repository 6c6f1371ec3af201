#pragma once
// Chooses which price variant of a track a row offers, by the remote configuration value
// "MergeIndexPrice". The choice is kept on the device; once a variant other than the first is
// stored it never changes, so a player's prices do not jump between sessions.
#include <functional>
#include <vector>

#include "engine/core/Object.h"

class UpgradeData;
class UpgradeSingle;

class GaAbTest : public engine::Component {
public:
  static constexpr const char* kKey = "MergeIndexPrice";

  UpgradeSingle* upgrader = nullptr;
  std::vector<UpgradeData*> datas;  // the variants
  // Told the variant Init gave the row, so whatever else reads the track reads the same one.
  std::function<void(UpgradeData&)> chosen;

  // Gives the row the stored variant.
  void Init();
  // The remote value arrived: store it (while the stored choice is still 0), then Init().
  void InitGa();

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void Store();
  bool listening_ = false;
};

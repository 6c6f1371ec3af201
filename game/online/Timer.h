#pragma once
// A wall-clock period timer: it counts whole periods also while the game is closed, by keeping
// the start of the current period on the device.
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"

namespace Korvel::Tool {

class Timer : public engine::Cloneable<Timer> {
public:
  bool ForceRtl = true;
  engine::Event<int> a_EndTimer;  // called with the number of completed periods
  int period = 60;
  float timeRemind = 0;
  bool checkTime = false;
  bool active = false;

  void Init(const engine::Delegate<void(int)>& _a_EndTime);
  void Difference();
  void RunFunction(int _int);
  void Save();
  void ResetTime();
  void SetInformation(int _timePeriod) { period = _timePeriod; }
  float timeRemindReverce() const { return static_cast<float>(period) - timeRemind; }
  std::string TimeRemindStr() const;
  std::string Key() const;
  std::string Stored() const;

protected:
  void FixedUpdate() override;

private:
  void CatchUp(bool storedOrNow);
};

}  // namespace Korvel::Tool

#include "game/progress/GaAbTest.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "game/base/Services.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/progress/UpgradeSingle.h"

namespace {
int Stored() {
  auto* p = GameServices::Get().player;
  return p ? p->Get(save_keys::PriceVariant) : 0;
}
}  // namespace

void GaAbTest::Start() {
  if (Stored() == 0) {
    auto& analytics = Analytics::Instance();
    analytics.onRemoteConfigsUpdated.Add(this, &GaAbTest::InitGa);
    listening_ = true;
    // The remote values may have come before this object started; the event will not repeat.
    if (analytics.IsRemoteConfigsReady()) InitGa();
  }
  Init();
}

void GaAbTest::OnDestroy() {
  if (listening_) Analytics::Instance().onRemoteConfigsUpdated.Remove(this, &GaAbTest::InitGa);
  listening_ = false;
}

void GaAbTest::Init() {
  if (datas.empty()) return;
  int i = Stored();
  if (i < 0 || i >= static_cast<int>(datas.size())) {
    engine::log::Error(std::string(kKey) + " " + std::to_string(i) + " is not a price variant; the first is used");
    i = 0;
  }
  UpgradeData* variant = datas[static_cast<size_t>(i)];
  if (upgrader) upgrader->data = variant;
  if (variant && chosen) chosen(*variant);
}

void GaAbTest::InitGa() {
  // Several rows may choose by the one stored value: the first to hear the remote value stores
  // it, and every one of them applies what is stored.
  if (Stored() == 0) Store();
  Init();
}

void GaAbTest::Store() {
  const std::string text = Analytics::Instance().GetRemoteConfigsValueAsString(kKey, "0");
  int value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    engine::log::Warning(std::string("remote ") + kKey + " is not a whole number: " + text + "; the first variant stays");
    value = 0;
  } else if (value < 0 || value >= static_cast<int>(datas.size())) {
    // Storing it would pin the player to a variant that does not exist.
    engine::log::Warning(std::string("remote ") + kKey + " " + text + " is not a price variant; the first stays");
    value = 0;
  }
  if (auto* p = GameServices::Get().player) p->Set(save_keys::PriceVariant, value);
}

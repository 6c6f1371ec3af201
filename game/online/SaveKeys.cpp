/*
 * Tells whether a stored name belongs to a declared key, and lists the declared keys as one table
 * of a common type. A match need not be unique: "Index{}" is the name of two keys and also fits
 * names that start with "IndexShowed".
 */
#include "game/online/SaveKeys.h"

namespace {
// "{}" matches any run of characters, the empty one included.
bool Glob(std::string_view pattern, std::string_view text) {
  const auto at = pattern.find("{}");
  if (at == std::string_view::npos) return pattern == text;
  // A text shorter than the prefix fails here, so the loop below starts within the text and substr
  // cannot throw.
  if (text.substr(0, at) != pattern.substr(0, at)) return false;
  const auto rest = pattern.substr(at + 2);
  // Tries each possible end of the "{}" run. For "Index{}" and "Index3" the rest is empty: from 5
  // leaves "3" and fails, from 6 leaves "" and matches.
  for (size_t from = at; from <= text.size(); ++from)
    if (Glob(rest, text.substr(from))) return true;
  return false;
}
}  // namespace

bool SaveKeyInfo::Matches(std::string_view stored) const { return Glob(name, stored); }

const std::vector<SaveKeyInfo>& AllSaveKeys() {
  using namespace save_keys;
  // Built on the first call and kept until exit, so callers may hold the reference. A key left out
  // still compiles but is missing from listings.
  static const std::vector<SaveKeyInfo> all = {
      InfoOf(CurrencyMantissa), InfoOf(CurrencyExponent), InfoOf(EnergyTime),    InfoOf(EnergyCountdown),
      InfoOf(UpgradeLevel),     InfoOf(UpgradeShown),     InfoOf(UpgradeRecord), InfoOf(UpgradeUnlocked),
      InfoOf(Army),             InfoOf(Profile),          InfoOf(CategoryLevel), InfoOf(MergeTried),
      InfoOf(SoldierSeen),      InfoOf(ArenaShown),       InfoOf(ArenaLockRule), InfoOf(PriceVariant),
      InfoOf(OpponentsMade),    InfoOf(Gas),              InfoOf(Sound),         InfoOf(Music),
      InfoOf(Effects),          InfoOf(VibrationOn),      InfoOf(TimerStart),
      InfoOf(TutorialStep),     InfoOf(SavedNumber),      InfoOf(ParamList),     InfoOf(Unreadable),
      InfoOf(UserName),         InfoOf(UserNameOnServer), InfoOf(CloudCopy),     InfoOf(CloudWriter),
      InfoOf(AdUses),           InfoOf(AdDay),            InfoOf(PromoClick),    InfoOf(PromoClickName),
      InfoOf(GameCenterTokenOld),
      InfoOf(LaneEra),          InfoOf(LaneStage),        InfoOf(LaneWave),      InfoOf(LaneEndWave),
      InfoOf(LaneUnlock),
      InfoOf(CardCopies),       InfoOf(CardLevel),        InfoOf(WheelState),    InfoOf(DailyChain),
      InfoOf(AchievementRecord), InfoOf(RateWins),        InfoOf(Rated),         InfoOf(RateShowedOnce),
  };
  return all;
}

#pragma once
// The calls that units, guns and shells make into the battle effects and the sound controller.
// Each call site goes through one function here, which tells the listener (tests), writes a debug
// line with `logCalls` on, and calls the effect manager or the sound controller.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace BattleHooks {

enum class Kind { Effect, Sound };

struct Call {
  Kind kind = Kind::Effect;
  int id = 0;            // effect index or sound id
  engine::Vec2 pos;      // effects only
  std::string text;      // floating text of an effect ("" for none)
  std::string_view site;  // who asked: "Hp.Damage", "Characater.Dead", ... (a literal: no copy per hit)
};

// Debug lines for every call (off by default: a battle makes many hits).
inline bool logCalls = false;

// Hears every call (tests); empty = nobody. Returns the previous listener.
using Listener = std::function<void(const Call&)>;
Listener SetListener(Listener listener);

// EffectManager.Show(type, pos, text): hit effect of Hp.Damage with the damage as text.
void ShowDamageEffect(int effect, engine::Vec2 pos, const std::string& text);
// EffectManager.Show(type, pos): a unit's death effect (Characater.Dead).
void ShowDeathEffect(int effect, engine::Vec2 pos);
// SoundController: a unit's death sound (Characater.Dead).
void PlayDeathSound(int sfx);
// SoundController: a gun's hit sound (Gun.SubmitDamage).
void PlayHitSound(int sfx);
// SoundController: a lane base falls (SpawnCharacter.Dead).
void PlayBaseDestroyedSound(int sfx);

// A float as the platform's default number-to-text form gives it: shortest text that reads
// back to the same float, "E+XX" exponent for very large or small magnitudes ("12.5", "1E+20").
std::string FloatText(float value);

}  // namespace BattleHooks

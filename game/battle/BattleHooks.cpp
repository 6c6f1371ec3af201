/*
 * Routes battle effects and sounds through one reporting step before they reach the effect manager
 * or the sound controller. Each public call builds a record, which is logged if asked for and
 * passed to the listener, and then forwards the request. The listener therefore hears a call even
 * when no manager or controller exists to carry it out.
 */
#include "game/battle/BattleHooks.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "game/base/GameState.h"
#include "game/battle/EffectManager.h"
#include "game/presentation/SoundController.h"

namespace BattleHooks {
namespace {

// A function-local static is built on first use, so the listener can be set at any time, even
// during static initialisation.
Listener& listener() {
  static Listener l;
  return l;
}

void Emit(Call c) {
  if (logCalls) {
    // The site is a string_view with no promised terminator, so its length is passed along;
    // snprintf cuts a line that would exceed the buffer.
    char buf[160];
    if (c.kind == Kind::Effect)
      std::snprintf(buf, sizeof buf, "[battle] %.*s: effect %d at (%.2f, %.2f) %s", static_cast<int>(c.site.size()),
                    c.site.data(), c.id, c.pos.x, c.pos.y, c.text.c_str());
    else
      std::snprintf(buf, sizeof buf, "[battle] %.*s: sound %d", static_cast<int>(c.site.size()), c.site.data(), c.id);
    engine::log::Info(buf);
  }
  if (auto& l = listener()) l(c);
}

}  // namespace

// Handing back the old listener lets a caller restore it afterwards.
Listener SetListener(Listener l) { return std::exchange(listener(), std::move(l)); }

void ShowDamageEffect(int effect, engine::Vec2 pos, const std::string& text) {
  Emit({Kind::Effect, effect, pos, text, "Hp.Damage"});
  if (GameState::effect) GameState::effect->Show(effect, pos, text);
}
void ShowDeathEffect(int effect, engine::Vec2 pos) {
  Emit({Kind::Effect, effect, pos, "", "Characater.Dead"});
  if (GameState::effect) GameState::effect->Show(effect, pos);
}
namespace {
void Play(int sfx) {
  if (auto* s = SoundController::Instance()) s->Play(sfx);
}
}  // namespace

void PlayDeathSound(int sfx) {
  Emit({Kind::Sound, sfx, {}, "", "Characater.Dead"});
  Play(sfx);
}
void PlayHitSound(int sfx) {
  Emit({Kind::Sound, sfx, {}, "", "Gun.SubmitDamage"});
  Play(sfx);
}
void PlayBaseDestroyedSound(int sfx) {
  Emit({Kind::Sound, sfx, {}, "", "SpawnCharacter.Dead"});
  Play(sfx);
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const float mag = std::fabs(value);
  // Zero is kept out of the scientific form, since it would otherwise count as smaller than 1e-5.
  const bool scientific = mag != 0 && (mag >= 1e15f || mag < 1e-5f);
  char buf[64];
  auto res = scientific ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                        : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (!scientific) return s;
  // "1.5e+20" -> "1.5E+20", "1e-07" -> "1E-07"
  const auto e = s.find('e');
  // For "1.5e+20", e is 3 and atoi reads "+20" as 20; the mantissa "1.5" is then joined to "E+20",
  // with at least two exponent digits.
  const int exponent = std::atoi(s.c_str() + e + 1);
  char out[64];
  std::snprintf(out, sizeof out, "%.*sE%c%02d", static_cast<int>(e), s.c_str(), exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return out;
}

}  // namespace BattleHooks

/*
 * Keeps the hit points of a unit or base and shows them on its bar and sprites. Damage lowers the
 * points, sets `change` and starts the flash at once; ChekHp later takes the mark and picks Hit or
 * Dead. The flash writes to newMaterial, which Awake has to bind to the sprites first.
 */
#include "game/battle/Hp.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Scene.h"
#include "game/battle/BattleHooks.h"

namespace {

bool NameHasProgesBar(const std::string& name) {
  static const std::string kKey = "progesbar";
  auto it = std::search(name.begin(), name.end(), kKey.begin(), kKey.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != name.end();
}

// An inactive object or a health bar ends the walk for everything below it, so sprites hidden at
// Awake stay unbound.
void BindSprites(engine::GameObject& obj, UnitMaterial& m) {
  if (!obj.activeSelf() || NameHasProgesBar(obj.name)) return;
  for (auto* sr : obj.GetComponents<engine::render::SpriteRenderer>()) m.Bind(sr);
  for (auto* child : obj.transform.children()) BindSprites(child->gameObject(), m);
}

}  // namespace

void Hp::Awake() {
  newMaterial = material.CopyValues();
  BindSprites(gameObject(), newMaterial);
  if (!progesbar)
    if (auto* bar = gameObject().GetComponentInChildren<IHealthBar>(true)) progesbar = dynamic_cast<engine::Component*>(bar);
}

void Hp::RemapReferences(const engine::CloneMap& map) { progesbar = map.Remap(progesbar); }

void Hp::Damage(const BigDouble& value, bool isEnemy, float y) {
  nowHp = nowHp - value;
  change = true;
  ShowBar(true);
  BattleHooks::ShowDamageEffect(isEnemy ? kEffectHitFriend : kEffectHitEnemy, {transform().position().x, y},
                                BattleHooks::FloatText(value.ToFloat()));
  if (gameObject().activeInHierarchy()) StartCoroutine(Flash());
}

engine::Coroutine Hp::Flash() {
  newMaterial.SetFloat("_FlashAmount", 1);
  co_await engine::WaitForSeconds(kFlashSeconds);
  newMaterial.SetFloat("_FlashAmount", 0);
}

// Hits of one step end in one reaction: 100 points hit for 60 and 70 stand at -30, are set to 0,
// and Dead runs once. The mark is cleared first, so damage dealt inside Hit or Dead is seen by the
// next check.
void Hp::ChekHp() {
  if (!change) return;
  change = false;
  if (nowHp <= BigDouble(0)) {
    nowHp = 0;
    Dead();
  } else {
    Hit();
  }
  UpdateHp();
}

void Hp::ResetHp() {
  nowHp = hp;
  UpdateHp();
  if (auto* bar = healthBar()) bar->ResetObj();
  ShowBar(ShowDefault);
}

void Hp::UpdateHp() {
  if (auto* bar = healthBar()) bar->SetValue(nowHp, hp);
}

void Hp::ShowBar(bool on) {
  if (progesbar) progesbar->gameObject().SetActive(on);
}

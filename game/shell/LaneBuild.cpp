/*
 * Turns the lane's content into scene objects and connects them by pointers and callbacks.
 * BuildLaneWorld makes inactive templates, then the eras that point at them, then the two sides
 * and the battle's flow; BuildLane puts the screens on top and links them to that world. The order
 * matters because later steps store raw pointers to earlier results. A change of the shown era
 * comes back through onShowerUpdate, whose listeners redraw the scenery, the bases and the menu.
 * LaneSnapshot reads the resulting state through GameManager and returns it as JSON.
 */
#include "game/shell/LaneBuild.h"

#include <map>
#include <memory>
#include <set>

#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/CameraShake.h"
#include "game/battle/Characater.h"
#include "game/battle/LevelManager.h"
#include "game/battle/UnitDef.h"
#include "game/economy/NameCurrency.h"
#include "game/economy/RewardShower.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/SoundController.h"
#include "game/progress/Enviroment.h"
#include "game/progress/LaneContent.h"
#include "game/progress/StageItemInfoManager.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/Upgrade.h"
#include "game/progress/UpgradeHooks.h"
#include "game/shell/GameManager.h"
#include "game/battle/GameOver.h"
#include "game/shell/HudController.h"
#include "game/shell/LaneMenuPanel.h"
#include "game/shell/LaneProgress.h"
#include "game/shell/LaneScreens.h"
#include "game/shell/MainMenu.h"
#include "game/shell/Menus.h"
#include "game/battle/ProgressBarController.h"
#include "game/base/SceneUi.h"
#include "game/base/WorldSprite.h"
#include "game/base/Content.h"
#include "game/base/Services.h"
#include "game/battle/Win.h"

using engine::GameObject;
using engine::Vec2;
using Korvel::system::Language::LanguageController;

namespace {

// The pictures made here are ranked by order: the ground at -32000, stains at -31000 and the bases
// at 0, so stains lie on the ground but under the bases.
engine::render::SpriteRenderer* AddSprite(GameObject* obj, const std::string& name, Vec2 size, int order) {
  return AddAtlasSprite(obj, name, size, order, "Lane");
}

// Falls back when there is no language controller and also when the table gives an empty text.
// BuildLaneWorld stores the result while it builds, so a later change of language does not reach
// that stored copy by itself.
std::string SoldierText(int key, const std::string& fallback) {
  if (auto* lang = LanguageController::instance.get()) {
    std::string s = lang->GetString(key);
    if (!s.empty()) return s;
  }
  return fallback;
}

// A base look: its picture standing on its bottom centre, shaking when hit and sinking when it falls.
GameObject* BuildBaseLook(engine::Scene& scene, engine::Transform* parent, const std::string& sprite, Vec2 size) {
  // The clips below find the picture by its child name, so "Look" here and in the AddCurve calls
  // must stay the same. Moving the child instead of the parent lets the shake run without
  // disturbing the place where the base stands.
  GameObject* obj = scene.CreateObject("Base_" + sprite, parent);
  GameObject* look = scene.CreateObject("Look", &obj->transform);
  auto* sr = AddSprite(look, sprite, size, 0);
  // The pivot at the bottom centre keeps the foot on the ground while the fall squeezes ScaleY
  // from 1 over 1.05 to 0.25; with a centred pivot the base would shrink towards its middle and
  // float.
  sr->sprite.pivot = {0.5f, 0};
  auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.f, true);
  auto hit = std::make_shared<engine::AnimationClip>("Damage", 0.3f, false);
  // The offsets swing 0.08 to one side, 0.07 to the other and 0.04 back, and end at 0 so that the
  // look returns to its place. Green and blue start at 0.6 while red is left alone, which gives a
  // red flash that fades in the same 0.3 seconds.
  hit->AddCurve("Look", engine::ClipProperty::PositionX, engine::Curve({{0, 0}, {0.05f, 0.08f}, {0.12f, -0.07f}, {0.2f, 0.04f}, {0.3f, 0}}));
  hit->AddCurve("Look", engine::ClipProperty::ColorG, engine::Curve({{0, 0.6f}, {0.3f, 1}}));
  hit->AddCurve("Look", engine::ClipProperty::ColorB, engine::Curve({{0, 0.6f}, {0.3f, 1}}));
  auto fall = std::make_shared<engine::AnimationClip>("Destory", 1.2f, false);
  fall->AddCurve("Look", engine::ClipProperty::ScaleY, engine::Curve({{0, 1}, {0.2f, 1.05f}, {1.2f, 0.25f}}));
  fall->AddCurve("Look", engine::ClipProperty::Rotation, engine::Curve({{0, 0}, {0.4f, -4}, {1.2f, 6}}));
  fall->AddCurve("Look", engine::ClipProperty::ColorR, engine::Curve({{0, 1}, {1.2f, 0.4f}}));
  fall->AddCurve("Look", engine::ClipProperty::ColorG, engine::Curve({{0, 1}, {1.2f, 0.35f}}));
  fall->AddCurve("Look", engine::ClipProperty::ColorB, engine::Curve({{0, 1}, {1.2f, 0.35f}}));
  auto* ani = obj->AddComponent<engine::Animator>();
  ani->AddState("Idle", idle);
  ani->AddState("Damage", hit);
  ani->AddState("Destory", fall);
  ani->SetDefaultState("Idle");
  // Damage leads back to Idle without a condition. Destory gets no such transition, because a
  // fallen base has to keep its collapsed, darkened look.
  ani->AddTransition({"Damage", "Idle", {}, true, 1});
  return obj;
}

GameObject* BuildGround(engine::Scene& scene, engine::Transform* parent, const std::string& sprite, Vec2 size) {
  GameObject* obj = scene.CreateObject("Ground_" + sprite, parent);
  AddSprite(obj, sprite, size, -32000);
  return obj;
}

// One side's base: its hit points (the side itself), a body shells can touch, and its bar.
template <class Side>
Side* BuildSide(engine::Scene& scene, engine::Transform* parent, const LaneContent& c, bool isEnemy) {
  const LaneContent::Side& s = isEnemy ? c.enemy : c.player;
  GameObject* obj = scene.CreateObject(isEnemy ? "EnemyManager" : "FriendManager", parent);
  // The object stays inactive while its fields are filled; BuildLaneWorld activates both sides
  // after it has also set the unit parent and the callbacks.
  obj->SetActive(false);
  obj->transform.localPosition = {s.position.x, s.position.y, 0};
  obj->tag = isEnemy ? "Enemy" : "Friend";
  // A negative number means that the layer name is not known; the object then keeps the layer it
  // was created with.
  if (int layer = engine::LayerMask::NameToLayer(isEnemy ? "Enemy" : "Friend"); layer >= 0) obj->layer = layer;
  auto* side = obj->AddComponent<Side>();
  side->isEnemy = isEnemy;
  side->rangeMakeX = s.rangeMakeX;
  side->rangeMakeY = s.rangeMakeY;
  side->poolSize = s.pool;
  side->pivotBase = c.pivotBase;
  side->destoryBase_sfx = c.baseDestroyedSfx;
  side->ShowDefault = true;
  HealthBarLook look;
  // The bar floats 0.25 above the top of the base: with a pivotBase.y of 0 and a base 3 high it
  // sits at 3.25.
  look.position = {0, c.pivotBase.y + c.baseSize.y + 0.25f};
  look.size = {1.1f, 0.18f};
  look.showText = true;
  side->progesbar = BuildHealthBar(scene, &obj->transform, isEnemy, look)->GetComponent<ProgressBarController>();
  // The body takes part in physics contacts but must stay where the content puts it, hence no
  // gravity and no rotation. The box below is a trigger, so shells that reach it are reported
  // without being pushed back.
  auto* rb = obj->AddComponent<engine::Rigidbody2D>();
  rb->SetGravityScale(0);
  rb->SetFixedRotation(true);
  rb->SetMass(1000);
  auto* box = obj->AddComponent<engine::BoxCollider2D>();
  box->size = c.baseHitBox;
  box->isTrigger = true;
  return side;
}

// Unit templates are built with the friend's bar, whatever side will use them, so a newborn unit
// has its bar painted again from its own isEnemy. A unit with another kind of bar, or none, is
// left as it is.
void PaintUnit(Characater& unit) {
  if (auto* bar = dynamic_cast<ProgressBarController*>(unit.progesbar)) PaintHealthBar(*bar, unit.isEnemy);
}

// Without a main camera the screen point is passed on unchanged as a world point.
engine::Vec3 WorldOfScreen(engine::Vec2 screen) {
  if (auto* cam = engine::render::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}

// An id of 0 stands for no sound, so content can leave a sound out.
void PlaySfx(int id) {
  if (id != 0 && SoundController::IsInitialized()) SoundController::instance->Play(id);
}

// The battle's result on the game's Win and GameOver screens: the doubling offer shows what the
// video adds and reports the watched video (the screen stays open while it plays).
void ShowLaneResult(bool win, const CurrencyManager::CurrencyNeeded& shown, const CurrencyManager::CurrencyNeeded& offer,
                    std::function<void()> doubled, std::function<void(bool)> close) {
  auto* scene = engine::Scene::Current();
  ResultScreen* screen = nullptr;
  if (scene)
    screen = win ? static_cast<ResultScreen*>(scene->FindObjectOfType<Win>(true))
                 : static_cast<ResultScreen*>(scene->FindObjectOfType<GameOver>(true));
  // With no result screen in the scene, close is called at once with false, so a caller waiting
  // for the screen to close is not left hanging.
  if (!screen) {
    if (close) close(false);
    return;
  }
  if (screen->ad) screen->ad->reward = offer;
  screen->Show(shown, std::move(close), true);
  // DoubleCoin() runs before doubled, so the screen is updated by the time the battle hears of the
  // video. The callback runs after this function has returned, which is why doubled is captured by
  // copy.
  if (screen->ad)
    screen->ad->Init("X2", [screen, doubled] {
      screen->DoubleCoin();
      if (doubled) doubled();
    });
}

// The era's tune while the lane is on screen, the main one elsewhere.
class LaneMusic : public StateBase {
public:
  TimeLineManager* timeLine = nullptr;
  void UpdateAction(GameManagerState state) override {
    if (!SoundController::IsInitialized() || !timeLine || timeLine->times.empty()) return;
    auto* sound = SoundController::instance.get();
    const int era = timeLine->now().music;
    const int main = static_cast<int>(SpecialData::Sound::Music::Main);
    // An era without a tune of its own leaves the current music running in every state.
    if (era == 0) return;
    if (state == GameManagerState::MainMenu || state == GameManagerState::GamePlay) {
      // Going from the lane's menu into the battle keeps the same tune; this test stops it from
      // starting again from the beginning.
      if (sound->IsPlaying(era)) return;
      sound->Stop(main);
      // The tune of another era may still be running after a move to a new era, so the tunes of
      // the whole list are stopped before this one starts.
      for (auto& t : timeLine->times) sound->Stop(t->music);
      sound->Play(era);
    } else if (state == GameManagerState::Game_Merge) {
      // The main tune takes over only from the era's tune; if that is not playing, the music is
      // left alone.
      if (!sound->IsPlaying(era)) return;
      sound->Stop(era);
      sound->Play(main);
    }
  }
};

}  // namespace

// The loaded content is a temporary that ends with this call. Callbacks that outlive the build
// must therefore copy what they need from it instead of keeping a reference.
LaneParts BuildLane(engine::Scene& scene, const std::filesystem::path& contentDir) {
  return BuildLane(scene, LaneContent::Load(contentDir), contentDir);
}

LaneParts BuildLaneWorld(engine::Scene& scene, const LaneContent& content, const std::filesystem::path& contentDir,
                         bool foodCheat) {
  LaneParts parts;

  // ---- templates (inactive, never drawn; the lane copies them) ----
  GameObject* templates = scene.CreateObject("LaneTemplates");
  // Every template made below hangs under this object, so one inactive parent keeps the base
  // looks, grounds, units and the stain out of the scene.
  templates->SetActive(false);
  std::shared_ptr<engine::AnimatorController> soldierAnimator;
  {
    auto loaded = engine::LoadAnimatorController((contentDir / content.unitAnimator).string());
    if (!loaded) throw ContentError(loaded.error);
    // One controller is loaded once and then given to the animator of each unit template. A file
    // that can't be loaded ends the build with a ContentError.
    soldierAnimator = std::make_shared<engine::AnimatorController>(*loaded.controller);
  }
  const auto unitDefs = LoadUnitDefs(contentDir / LaneContent::UnitsFile);
  {
    // The names of the defined units go to the content's check before the first template is built,
    // so the eras are not assembled from names that were never compared.
    std::set<std::string> names;
    for (auto& d : unitDefs) names.insert(d.name);
    content.CheckUnits(names);
  }
  std::map<std::string, Characater*> units;
  for (auto& def : unitDefs) {
    GameObject* t = BuildUnitTemplate(scene, def);
    t->transform.SetParent(&templates->transform, false);
    auto* unit = t->GetComponent<Characater>();
    HealthBarLook look;
    // The bar sits 0.1 above the top of the picture, measured from the unit's origin. A body 2
    // high with its pivot at 0.5 gives 2 * 0.5 + 0.1 = 1.1; with the pivot at the feet it gives
    // 2.1.
    if (unit->body) look.position = {0, unit->body->size.y * (1 - unit->body->sprite.pivot.y) + 0.1f};
    unit->progesbar = BuildHealthBar(scene, &t->transform, false, look)->GetComponent<ProgressBarController>();
    // The soldiers of the eras take their icon from the template further down, so it has to be set
    // in this loop.
    if (unit->body) unit->icon = unit->body->sprite;
    auto* ani = t->AddComponent<engine::Animator>();
    ani->SetController(*soldierAnimator);
    unit->_ani = ani;
    units[def.name] = unit;
  }
  std::map<std::string, GameObject*> looks, grounds;
  // Each sprite is built on first use and then shared, so a look named by a stage and by several
  // waves is one template. The slot is a reference into the map, which stays valid while further
  // looks are added.
  auto baseLook = [&](const std::string& sprite) {
    auto& slot = looks[sprite];
    if (!slot) slot = BuildBaseLook(scene, &templates->transform, sprite, content.baseSize);
    return slot;
  };
  auto ground = [&](const std::string& sprite) {
    auto& slot = grounds[sprite];
    if (!slot) slot = BuildGround(scene, &templates->transform, sprite, content.groundSize);
    return slot;
  };

  // ---- the eras ----
  GameObject* tlObj = scene.CreateObject("TimeLineManager");
  tlObj->SetActive(false);
  auto* tl = tlObj->AddComponent<TimeLineManager>();
  // The tracks are held by unique_ptr, so the raw pointers that stages keep in hp and power stay
  // valid when the vector grows. They must be filled before the stages look them up.
  for (auto& track : content.tracks) tl->tracks.push_back(std::make_unique<UpgradeData>(track));
  auto findTrack = [tl](const std::string& name) -> UpgradeData* {
    for (auto& t : tl->tracks)
      if (t->name == name) return t.get();
    // An unknown track gives null; the stage then has no such upgrade, and LaneProgress tests for
    // that before it reads a level.
    return nullptr;
  };
  for (auto& ec : content.eras) {
    auto era = std::make_unique<TimeLine>();
    era->title = ec.title;
    era->music = ec.music;
    for (auto& sc : ec.stages) {
      auto stage = std::make_unique<StageData>();
      stage->name = sc.name;
      stage->title = sc.title;
      stage->age = sc.age;
      stage->detail = sc.detail;
      stage->icon = sc.icon;
      stage->hp = findTrack(sc.hpTrack);
      stage->power = findTrack(sc.powerTrack);
      stage->enviroment = baseLook(sc.enviroment);
      stage->evolve = sc.evolve;
      stage->reward = sc.reward;
      for (auto& so : sc.soldiers) {
        StageData::Soldier s;
        s.template_ = units[so.unit];
        s.unitName = so.unit;
        s.price = so.price;
        s.powerNeeded = so.powerNeeded;
        s.damage = so.damage;
        s.hp = so.hp;
        s.killCoin = so.killCoin;
        s.name = so.name;
        // The unit's name is the soldier's as the player reads it.
        s.displayName = SoldierText(so.name, so.unit);
        // Looking up a name that has no template yields null, and such a soldier keeps its numbers
        // and its name but gets no icon.
        if (s.template_) {
          s.template_->Name = s.displayName;
          s.icon = s.template_->icon;
        }
        stage->soldiers.push_back(s);
      }
      era->stages.push_back(std::move(stage));
    }
    // Waves refer to stages of the same era by index, so the stages have to be complete first. The
    // pointer stored in w.stage stays valid because the era owns its stages through unique_ptr.
    for (auto& wc : ec.waves) {
      WaveEnemy w;
      w.stage = era->stages[static_cast<size_t>(wc.stage)].get();
      w.hp = wc.hp;
      w.ambient_sfx = wc.ambient_sfx;
      w.backGround = ground(wc.backGround);
      w.baseObj = baseLook(wc.baseObj);
      for (auto& g : wc.waves) w.waves.push_back({g.delay, g.count, static_cast<WaveEnemy::Type>(g.soldier)});
      era->waves.push_back(std::move(w));
    }
    tl->times.push_back(std::move(era));
  }
  parts.timeLine = tl;

  // ---- the world: scenery, the two sides, the units ----
  GameObject* root = scene.CreateObject("LaneBattle");
  root->SetActive(false);
  GameObject* scenery = scene.CreateObject("Scenery", &root->transform);
  // This object stands outside the inactive battle root, while its parentEnvi points to the
  // scenery inside it. The scenery thus goes on and off with the battle and the component does
  // not.
  auto* envi = scene.CreateObject("Enviroment")->AddComponent<Enviroment>();
  envi->parentEnvi = &scenery->transform;
  tl->enviroment = envi;
  parts.enviroment = envi;
  GameObject* unitsObj = scene.CreateObject("Units", &root->transform);
  auto* friendSide = BuildSide<FriendManager>(scene, &root->transform, content, false);
  auto* enemySide = BuildSide<EnemyManager>(scene, &root->transform, content, true);
  friendSide->unitParent = enemySide->unitParent = &unitsObj->transform;
  friendSide->onBorn = enemySide->onBorn = [](Characater& u) { PaintUnit(u); };
  // The camera shake is looked up once, here, so the effects must be in the scene before the lane
  // is built.
  friendSide->shake = scene.FindObjectOfType<CameraShake>(true);
  friendSide->foodCheat = foodCheat;
  enemySide->ambient = [](int sfx, bool play) {
    if (sfx == 0 || !SoundController::IsInitialized()) return;
    if (play)
      SoundController::instance->Play(sfx);
    else
      SoundController::instance->Stop(sfx);
  };
  friendSide->gameObject().SetActive(true);
  enemySide->gameObject().SetActive(true);
  parts.friend_ = friendSide;
  parts.enemy = enemySide;

  // ---- the flow ----
  GameObject* levelObj = scene.CreateObject("LevelManager");
  // The level manager, like the timeline above, stays inactive until its fields are set and the
  // display listener is added. Both are switched on at the end, the timeline first.
  levelObj->SetActive(false);
  auto* level = levelObj->AddComponent<LevelManager>();
  level->friend_ = friendSide;
  level->enemy = enemySide;
  auto* progress = levelObj->AddComponent<LaneProgress>();
  progress->timeLine = tl;
  level->progress = progress;
  level->root = root;
  level->typeReward.type = content.typeReward;
  level->timeDamage = content.timeDamage;
  level->winDelay = content.winDelay;
  level->loseDelay = content.loseDelay;
  level->leaveDelay = content.leaveDelay;
  level->lossFloor = content.lossFloor;
  level->start_sfx = content.startSfx;
  level->win_sfx = content.winSfx;
  level->lose_sfx = content.loseSfx;
  level->playSound = PlaySfx;
  level->showResult = ShowLaneResult;
  // The reward type is copied because the content may be gone when a coin flies. Without a shower
  // landed is called at once, so whatever waits for the coin still happens; an unknown currency
  // flies with the plain coin picture.
  level->flyCoin = [typeReward = content.typeReward](Vec2 from, engine::Vec3 to, std::function<void()> landed) {
    auto* shower = RewardShower::Instance();
    if (!shower) {
      if (landed) landed();
      return;
    }
    auto* cm = CurrencyManager::instance.get();
    auto* currency = cm ? cm->GetCurrency(typeReward) : nullptr;
    shower->Show(SceneUi::SpriteOr(currency ? currency->icon : "fx/coin", "fx/coin"), from, to.xy(), std::move(landed));
  };
  level->resultButtonPoint = [] {
    auto* win = engine::Scene::Current() ? engine::Scene::Current()->FindObjectOfType<Win>(true) : nullptr;
    return win && win->mainMenu_btn ? WorldOfScreen(ScreenPointOf(&win->mainMenu_btn->transform())) : engine::Vec3{};
  };
  // The slot is searched on each call because the menu that contains it is built after this world.
  // Without it the point is the origin.
  level->walletPoint = [] {
    auto* slot = SceneUi::Get().Find("LaneCoinSlot");
    return slot ? WorldOfScreen(ScreenPointOf(slot)) : engine::Vec3{};
  };
  {
    GameObject* stain = scene.CreateObject("Stain", &templates->transform);
    AddSprite(stain, "fx/stain", {0.9f, 0.45f}, -31000);
    auto* item = stain->AddComponent<Korvel::Tool::PooledObjectDefault>();
    level->stainPool = Korvel::Tool::ObjectPool<Korvel::Tool::PooledObjectDefault>(item, &root->transform, 16, false);
  }
  parts.level = level;

  // The era's display: the scenery and the lane's bases.
  tl->onShowerUpdate.Add([tl, envi, level] {
    envi->Show(tl->nowStage(), tl->now().nowWave());
    level->UpdateBase();
  });
  tlObj->SetActive(true);
  levelObj->SetActive(true);
  return parts;
}

LaneParts BuildLane(engine::Scene& scene, const LaneContent& content, const std::filesystem::path& contentDir) {
  // Without settings, or without the entry, the food cheat stays off.
  const auto* settings = GameServices::Get().settings;
  LaneParts parts = BuildLaneWorld(scene, content, contentDir, settings && settings->GetBool("developer.foodCheat", false));
  TimeLineManager* tl = parts.timeLine;
  LevelManager* level = parts.level;

  // ---- screens ----
  parts.hud = LaneScreens::BuildHud(scene);
  parts.hud->level = level;
  level->HUD = parts.hud;
  level->extraFood_ads = parts.hud->extraFood_ads;
  level->timeUp_ads = parts.hud->timeUp_ads;
  parts.upgrade = LaneScreens::BuildUpgrade(scene);
  parts.upgrade->SetTimeLine(tl);
  parts.strip = LaneScreens::BuildStrip(scene);
  parts.upgrade->strip = parts.strip;
  MainMenu* menu = scene.FindObjectOfType<MainMenu>(true);
  // A scene without a main menu still gets its HUD, upgrade screen and strip; parts.menu then
  // stays null, and the code below tests for that.
  if (menu) {
    parts.menu = LaneScreens::BuildMenu(scene, *menu);
    parts.menu->timeLine = tl;
    parts.menu->upgrade = parts.upgrade;
    parts.upgrade->notifReadyEvolve1 = parts.menu->evolveMark;
    parts.upgrade->notifReadyEvolve2 = parts.menu->campaignMark;
  }
  // The arena's upgrade rows show their soldier track in the strip.
  UpgradeHooks::openSoldierStrip = [strip = parts.strip](UpgradeData& track) { strip->Show(track); };

  // The era's display also refreshes the menu's arrows and texts.
  LaneMenuPanel* lanePanel = parts.menu;
  // The pointer is copied out of parts because parts is a local that is gone when the listener
  // runs.
  tl->onShowerUpdate.Add([menu, lanePanel] {
    if (menu) menu->UpdateWave();
    if (lanePanel) lanePanel->Refresh();
  });

  GameObject* musicObj = scene.CreateObject("LaneMusic");
  musicObj->AddComponent<LaneMusic>()->timeLine = tl;
  // Init() binds the buttons and refreshes the texts at once, so it comes after the timeline and
  // the upgrade screen have been assigned.
  if (parts.menu) parts.menu->Init();
  return parts;
}

// LaneScreens::BuildMenu creates the slot, so this has to run after BuildLane. Without the slot no
// counter is built.
void BuildLaneCounters(engine::Scene& scene) {
  if (auto* slot = SceneUi::Get().Find("LaneCoinSlot"))
    BuildCurrencyCounter(scene, slot, static_cast<int>(SpecialData::NameCurrency::Coin));
}

// The result is null without eras. The "battle" part is added only when a level manager exists,
// and its two sides are tested separately, so a reader must expect missing keys.
nlohmann::json LaneSnapshot() {
  TimeLineManager* tl = GameManager::timeLine.get();
  LevelManager* level = GameManager::level.get();
  if (!tl || tl->times.empty()) return nullptr;
  nlohmann::json j;
  TimeLine& era = tl->now();
  j["era"] = tl->EraIndex();
  j["stage"] = era.StageIndex();
  j["stageName"] = tl->nowStage() ? tl->nowStage()->name : std::string();
  j["stages"] = era.stages.size();
  j["wave"] = era.selecetedWave;
  j["highestWave"] = era.indexWave.GetInt();
  j["waves"] = era.waves.size();
  j["endWave"] = era.endWave();
  if (StageData* stage = tl->nowStage()) {
    nlohmann::json soldiers = nlohmann::json::array();
    for (auto& s : stage->soldiers)
      soldiers.push_back({{"unit", s.unitName}, {"unlock", s.unlock()}, {"powerNeeded", s.powerNeeded},
                          {"price", s.price.count.ToString()}});
    j["soldiers"] = soldiers;
    // The comma operator calls nowLevel() first and drops its result, so index is read only after
    // that call has run. The food level below works the same way.
    if (stage->hp) j["hpLevel"] = (stage->hp->nowLevel(), stage->hp->index);
    if (stage->power) j["foodLevel"] = (stage->power->nowLevel(), stage->power->index);
    j["evolvePrice"] = stage->evolve.count.ToString();
  }
  if (level) {
    nlohmann::json b;
    // The arena shares the playing flag, so a running arena battle must not be reported as a lane
    // battle.
    b["playing"] = GameManager::playing && !GameManager::merge;
    b["paused"] = level->paused();
    b["heldForVideo"] = level->heldForVideo();
    b["outcome"] = level->lastOutcome;
    b["resultOpen"] = level->resultOpen();
    b["collected"] = level->totalReward.ToString();
    b["shownReward"] = level->shownReward.ToString();
    b["paidReward"] = level->paidReward.ToString();
    if (level->friend_) {
      b["food"] = level->friend_->nowPower;
      b["foodPerSecond"] = level->friend_->speedPowerPerSec.ToDouble();
      b["friendUnits"] = level->friend_->count;
      b["playerBaseHp"] = level->friend_->nowHp.ToString();
    }
    if (level->enemy) {
      b["enemyUnits"] = level->enemy->count;
      b["enemiesLeft"] = level->enemy->alive;
      b["spawnGroup"] = level->enemy->wave;
      b["enemyBaseHp"] = level->enemy->nowHp.ToString();
    }
    j["battle"] = b;
  }
  return j;
}

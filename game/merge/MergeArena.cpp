/*
 * Turns the arena's content files into a scene in two stages. MergeArenaContent::Load reads them
 * into a plain struct and checks the names and indexes that tie one file to another;
 * BuildMergeArena then makes the templates, the manager, the arena root with its bases, the
 * catalogue of soldiers and the item pools. The second stage leans on those checks, and its own
 * order counts: templates come before the soldiers that point at them, and the catalogue before
 * the starting soldiers looked up in it.
 */
#include "game/merge/MergeArena.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/base/Content.h"
#include "game/battle/Characater.h"
#include "game/battle/Hp.h"
#include "game/battle/ProgressBarController.h"
#include "game/base/WorldSprite.h"
#include "game/economy/CurrencyContent.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/merge/MergeManager.h"
#include "game/progress/UpgradeContent.h"

namespace {

constexpr const char* kArenaFile = "merge/arena.json";
constexpr const char* kSoldiersFile = "merge/soldiers.json";
constexpr const char* kUnitsFile = "merge/units.json";
constexpr const char* kUpgradesFile = "upgrades/merge.json";

// Prices and rewards of the arena both come through here, so either may hold a negative amount.
CurrencyManager::CurrencyNeeded Price(const ContentNode& n) { return ReadCurrencyNeeded(n, /*allowNegative=*/true); }

std::vector<CurrencyManager::CurrencyNeeded> Prices(const ContentNode& n, const std::string& key) {
  std::vector<CurrencyManager::CurrencyNeeded> out;
  for (auto& e : n.Array(key)) out.push_back(Price(e));
  return out;
}

// Serves points and sizes as well as ranges; for a range x is the minimum and y the maximum, and
// equal ends pass.
engine::Vec2 Pair(const ContentNode& n, const std::string& key, bool ordered) {
  const auto v = n.Required<std::vector<double>>(key);
  if (v.size() != 2) n.Fail(key, "expected two numbers");
  if (ordered && v[0] > v[1]) n.Fail(key, "expected (min, max)");
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

MergeArenaContent::Base ReadBase(const ContentNode& n) {
  MergeArenaContent::Base b;
  b.position = Pair(n, "position", false);
  b.size = Pair(n, "size", false);
  b.sprite = n.Required<std::string>("sprite");
  n.Finish();
  return b;
}

void ReadSoldiers(MergeArenaContent& c, const std::filesystem::path& contentDir) {
  const auto j = LoadContentFile(contentDir, kSoldiersFile);
  ContentNode top(j, kSoldiersFile, "");
  // One set for all categories: a starting soldier is looked up by name alone, so a name may not
  // return even in another category.
  std::set<std::string> names;
  for (auto& cn : top.Array("categories")) {
    MergeArenaContent::CategoryContent cat;
    cat.name = cn.Required<std::string>("name");
    cat.Chance = cn.Optional<int>("Chance", 25);
    cat.track = cn.Required<std::string>("track");
    cat.priceVariants = cn.Optional<std::vector<std::string>>("priceVariants", {});
    for (auto& in : cn.Array("items")) {
      MergeArenaContent::Item item;
      item.name = in.Required<std::string>("name");
      if (!names.insert(item.name).second) in.Fail("name", "\"" + item.name + "\" is used twice");
      item.unit = in.Required<std::string>("unit");
      item.hp = ReadAmount(in, "hp");
      item.damage = ReadAmount(in, "damage");
      // Zero damage is accepted, zero hit points are not.
      if (item.hp <= BigDouble::Zero) in.Fail("hp", "must be above 0");
      in.Finish();
      cat.items.push_back(std::move(item));
    }
    // An empty category would leave its track levels no item to pick, and BuildMergeArena clamps
    // indexes to size - 1, which needs at least one item.
    if (cat.items.empty()) cn.Fail("items", "needs at least one soldier");
    cn.Finish();
    c.categories.push_back(std::move(cat));
  }
  if (c.categories.empty()) top.Fail("categories", "needs at least one category");
  top.Finish();
}

engine::render::SpriteRenderer* AddSprite(engine::GameObject* obj, const std::string& name, engine::Vec2 size,
                                          int order) {
  return AddAtlasSprite(obj, name, size, order, "Merge arena");
}

Hp* BuildBase(engine::Scene& scene, engine::Transform* parent, const MergeArenaContent::Base& b, bool isEnemy) {
  auto* obj = scene.CreateObject(isEnemy ? "EnemyBase" : "PlayerBase", parent);
  obj->transform.localPosition = {b.position.x, b.position.y, 0};
  obj->tag = isEnemy ? "Enemy" : "Friend";
  // A negative answer means the layer name is unknown; the object then keeps the layer it was
  // created with.
  if (int layer = engine::LayerMask::NameToLayer(isEnemy ? "Enemy" : "Friend"); layer >= 0) obj->layer = layer;
  // Drawn centred on its point, where its box is: the units fight at its wall, not under it.
  AddSprite(obj, b.sprite, b.size, 0)->sprite.pivot = {0.5f, 0.5f};
  auto* hp = obj->AddComponent<Hp>();
  // The base's bar stands over its top, inside the screen, with its hit points written above it;
  // it shows for the whole fight.
  HealthBarLook look;
  // Measured from the base's centre: a base 3 high gets its bar 1.8 up, shifted 0.15 to the left
  // for the enemy and to the right for the player.
  look.position = {isEnemy ? -0.15f : 0.15f, b.size.y / 2 + 0.3f};
  look.size = {0.9f, 0.16f};
  look.showText = true;
  hp->progesbar = BuildHealthBar(scene, &obj->transform, isEnemy, look)->GetComponent<ProgressBarController>();
  hp->ShowDefault = true;
  // Shells that touch what they hit need a body that moves for the contact to be seen.
  auto* rb = obj->AddComponent<engine::Rigidbody2D>();
  // No gravity and a fixed rotation, so the moving body neither falls nor tips over.
  rb->SetGravityScale(0);
  rb->SetFixedRotation(true);
  rb->SetMass(1000);
  auto* box = obj->AddComponent<engine::BoxCollider2D>();
  box->size = b.size;
  box->isTrigger = true;
  return hp;
}

}  // namespace

MergeArenaContent MergeArenaContent::Load(const std::filesystem::path& contentDir) {
  MergeArenaContent c;
  const auto j = LoadContentFile(contentDir, kArenaFile);
  ContentNode n(j, kArenaFile, "");
  c.limitXPlayer = Pair(n, "limitXPlayer", true);
  c.limitYPlayer = Pair(n, "limitYPlayer", true);
  // The field's own starting value is the fallback, here and for the other optional numbers, so
  // the defaults live in the struct alone.
  c.touchRadius = n.Optional<float>("touchRadius", c.touchRadius);
  c.price = Price(n.Object("price"));
  c.priceSell = Price(n.Object("priceSell"));
  c.capacityTrack = n.Required<std::string>("capacityTrack");
  c.baseTrack = n.Required<std::string>("baseTrack");
  c.winReward = Prices(n, "winReward");
  c.loseReward = Prices(n, "loseReward");
  c.videoReward = Price(n.Object("videoReward"));
  c.typeReward = ReadCurrencyName(n, "typeReward");
  c.cupCurrency = ReadCurrencyName(n, "cupCurrency");
  c.resultDelay = n.Optional<float>("resultDelay", c.resultDelay);
  c.startFee = n.Optional<int>("startFee", c.startFee);
  // The position in the list has meaning: a null becomes an empty entry instead of being skipped,
  // so a name, a null and a name give three entries with the middle one empty.
  if (n.Has("firstSpawnItems")) {
    const auto& raw = n.Raw("firstSpawnItems");
    if (!raw.is_array()) n.Fail("firstSpawnItems", "expected a list of soldier names or nulls");
    for (auto& e : raw) {
      if (e.is_null())
        c.firstSpawnItems.emplace_back(std::nullopt);
      else if (e.is_string())
        c.firstSpawnItems.emplace_back(e.get<std::string>());
      else
        n.Fail("firstSpawnItems", "expected a list of soldier names or nulls");
    }
  }
  const auto bases = n.Object("bases");
  // Either base may be left out; its optional then stays empty and BuildMergeArena makes no object
  // for that side.
  if (bases.Has("player")) c.playerBase = ReadBase(bases.Object("player"));
  if (bases.Has("enemy")) c.enemyBase = ReadBase(bases.Object("enemy"));
  bases.Finish();
  const auto sell = n.Object("sellZone");
  const auto center = Pair(sell, "center", false);
  const auto size = Pair(sell, "size", false);
  // The content gives the centre, the rectangle keeps its lower corner: centre (0, -4) with size
  // (2, 1) becomes {-1, -4.5, 2, 1}.
  c.sellZone = {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
  c.sellZoneSprite = sell.Required<std::string>("sprite");
  sell.Finish();
  const auto ground = n.Object("ground");
  c.groundSprite = ground.Required<std::string>("sprite");
  c.groundSize = Pair(ground, "size", false);
  ground.Finish();
  const auto pools = n.Object("pools");
  c.poolFriend = pools.Required<int>("friend");
  c.poolEnemy = pools.Required<int>("enemy");
  // Bounded here because the number goes straight to the pool that BuildMergeArena makes.
  if (c.poolFriend < 0 || c.poolFriend > 1000) pools.Fail("friend", "expected 0 to 1000");
  if (c.poolEnemy < 0 || c.poolEnemy > 1000) pools.Fail("enemy", "expected 0 to 1000");
  pools.Finish();
  const auto opp = n.Object("opponent");
  c.priceChangeEnemy = Price(opp.Object("priceChangeEnemy"));
  c.mergeValue = Price(opp.Object("mergeValue"));
  c.teloranceCup = Pair(opp, "teloranceCup", true);
  c.cupStatrter = opp.Optional<std::vector<int>>("cupStatrter", {});
  opp.Finish();
  n.Finish();

  ReadSoldiers(c, contentDir);
  c.units = LoadUnitDefs(contentDir / kUnitsFile);
  c.tracks = LoadUpgradeTracks(contentDir, kUpgradesFile);

  // Cross-file checks, so a broken reference stops the start-up instead of a battle.
  std::set<std::string> unitNames;
  for (auto& u : c.units) unitNames.insert(u.name);
  // Soldiers are read a second time only to have a node that reports errors under the soldiers
  // file's name; n would blame the arena file.
  ContentNode sn(LoadContentFile(contentDir, kSoldiersFile), kSoldiersFile, "");
  for (size_t ci = 0; ci < c.categories.size(); ++ci) {
    auto& cat = c.categories[ci];
    const std::string at = "categories/" + std::to_string(ci);
    for (size_t ii = 0; ii < cat.items.size(); ++ii)
      if (!unitNames.count(cat.items[ii].unit))
        sn.Fail(at + "/items/" + std::to_string(ii) + "/unit",
                "\"" + cat.items[ii].unit + "\" is not a unit of " + std::string(kUnitsFile));
    UpgradeData* t = FindUpgradeTrack(c.tracks, cat.track);
    // Fail has to leave the function: the next line uses t without another test.
    if (!t) sn.Fail(at + "/track", "\"" + cat.track + "\" is not a track of " + std::string(kUpgradesFile));
    const size_t levelCount = t->levels.size();
    // Pass 0 is the category's own track and pass vi is priceVariants[vi - 1], so two variants
    // make three passes through the same checks.
    for (size_t vi = 0; vi <= cat.priceVariants.size(); ++vi) {
      const std::string where = vi == 0 ? at + "/track" : at + "/priceVariants/" + std::to_string(vi - 1);
      const std::string& name = vi == 0 ? cat.track : cat.priceVariants[vi - 1];
      UpgradeData* v = FindUpgradeTrack(c.tracks, name);
      if (!v) sn.Fail(where, "\"" + name + "\" is not a track of " + std::string(kUpgradesFile));
      // A variant changes what the levels cost, never what they give.
      if (v->levels.size() != levelCount)
        sn.Fail(where, name + " has " + std::to_string(v->levels.size()) + " levels, " + cat.track + " has " +
                           std::to_string(levelCount));
      for (size_t li = 0; li < levelCount; ++li) {
        const auto& values = v->levels[li].values;
        // Column 2 of a level is the index of the soldier it picks; a level without that column
        // counts as -1 and is refused. With five items, 0 to 4 pass.
        const int idx = values.size() > 2 ? values[2].value.ToInt() : -1;
        if (idx < 0 || idx >= static_cast<int>(cat.items.size()))
          sn.Fail(where, "level " + std::to_string(li) + " of " + name +
                             " picks no item of this category (values[2] must be 0 to " +
                             std::to_string(cat.items.size() - 1) + ")");
        // At each level a variant must pick the same soldier as the main track. Reading values[2]
        // of t is sound here because pass 0 has already checked every level of it.
        if (vi > 0 && idx != t->levels[li].values[2].value.ToInt())
          sn.Fail(where, "level " + std::to_string(li) + " of " + name + " picks another item than " + cat.track);
      }
    }
  }
  for (auto* key : {"capacityTrack", "baseTrack"}) {
    // key is a char pointer, so one side is made a string to compare the text and not the
    // addresses.
    const std::string name = key == std::string("capacityTrack") ? c.capacityTrack : c.baseTrack;
    UpgradeData* t = FindUpgradeTrack(c.tracks, name);
    if (!t) n.Fail(key, "\"" + name + "\" is not a track of " + std::string(kUpgradesFile));
    for (auto& l : t->levels)
      if (l.values.empty()) n.Fail(key, "every level of " + name + " needs a value in column 0");
  }
  std::set<std::string> items;
  for (auto& cat : c.categories)
    for (auto& i : cat.items) items.insert(i.name);
  // Empty entries are passed over; a name has to belong to some category's item.
  for (size_t k = 0; k < c.firstSpawnItems.size(); ++k)
    if (c.firstSpawnItems[k] && !items.count(*c.firstSpawnItems[k]))
      n.Fail("firstSpawnItems/" + std::to_string(k), "\"" + *c.firstSpawnItems[k] + "\" is not a soldier");
  return c;
}

MergeManager* BuildMergeArena(engine::Scene& scene, const std::filesystem::path& contentDir) {
  // The content is loaded and checked in full before the scene gets its first object, so a failed
  // load leaves no half-built arena behind.
  return BuildMergeArena(scene, MergeArenaContent::Load(contentDir));
}

MergeManager* BuildMergeArena(engine::Scene& scene, const MergeArenaContent& content) {
  using engine::GameObject;
  // Templates: inactive, never drawn; the arena copies them.
  GameObject* templates = scene.CreateObject("MergeTemplates");
  // What is parented below it, the unit templates and later the board item, is inactive along with
  // it.
  templates->SetActive(false);
  // Found by unit name, so several soldiers can share one template and differ only in the numbers
  // that ItemMerge::Born sets on the copy.
  std::map<std::string, Characater*> unitTemplates;
  for (auto& def : content.units) {
    GameObject* t = BuildUnitTemplate(scene, def);
    t->transform.SetParent(&templates->transform, false);
    auto* unit = t->GetComponent<Characater>();
    // The bar rides just over the body's top; its side's colour is painted at each birth.
    HealthBarLook look;
    // The part of the body above its pivot plus a small gap: 1.2 high with the pivot at the feet
    // gives 1.3, with the pivot in the middle 0.7. Without a body the look's own position stays.
    if (unit->body) look.position = {0, unit->body->size.y * (1 - unit->body->sprite.pivot.y) + 0.1f};
    unit->progesbar = BuildHealthBar(scene, &t->transform, false, look)->GetComponent<ProgressBarController>();
    unitTemplates[def.name] = unit;
  }

  GameObject* managerObj = scene.CreateObject("MergeManager");
  // Inactive until every field is set, so the manager does not come alive half filled.
  managerObj->SetActive(false);
  auto* m = managerObj->AddComponent<MergeManager>();

  // The arena root: top level and unrotated, so unit positions read straight off it.
  GameObject* root = scene.CreateObject("MergeArena");
  // Still inactive when this function returns; only the manager's object is switched on at the
  // end.
  root->SetActive(false);
  m->root = root;
  // Far below the order of the units, which is -100 times y: even a unit at y = 10 has -1000. The
  // outline and the sell zone lie between, at -31000.
  AddSprite(scene.CreateObject("Ground", &root->transform), content.groundSprite, content.groundSize, -32000);

  // The outline of the player area, shown while a soldier is in hand.
  GameObject* outline = scene.CreateObject("LimitPlace", &root->transform);
  const float x0 = content.limitXPlayer.x, x1 = content.limitXPlayer.y;
  const float y0 = content.limitYPlayer.x, y1 = content.limitYPlayer.y;
  const float w = 0.05f;
  struct Strip {
    engine::Vec2 center, size;
  };
  // Bottom, top, left, right. For x from -4 to 0 and y from -3 to 1 the bottom strip is centred on
  // (-2, -3) and is 4 long.
  const Strip strips[] = {{{(x0 + x1) / 2, y0}, {x1 - x0, w}},
                          {{(x0 + x1) / 2, y1}, {x1 - x0, w}},
                          {{x0, (y0 + y1) / 2}, {w, y1 - y0}},
                          {{x1, (y0 + y1) / 2}, {w, y1 - y0}}};
  for (auto& s : strips) {
    GameObject* e = scene.CreateObject("Edge", &outline->transform);
    e->transform.localPosition = {s.center.x, s.center.y, 0};
    AddSprite(e, "ui/white_square", s.size, -31000)->color = {1, 1, 1, 0.5f};
  }
  outline->SetActive(false);
  m->limitPlaceShower = outline;

  GameObject* sell = scene.CreateObject("SellZone", &root->transform);
  // The drawn zone and sellCollider come from one rectangle; only the sprite needs it as a centre,
  // since it is placed by its transform.
  const auto sc = content.sellZone.Center();
  sell->transform.localPosition = {sc.x, sc.y, 0};
  AddSprite(sell, content.sellZoneSprite, {content.sellZone.w, content.sellZone.h}, -31000);
  sell->SetActive(false);
  m->sellZone = sell;
  m->sellCollider = content.sellZone;

  if (content.playerBase) m->friendBase = BuildBase(scene, &root->transform, *content.playerBase, false);
  if (content.enemyBase) m->enemyBase = BuildBase(scene, &root->transform, *content.enemyBase, true);

  // The upgrade tracks and the catalogue the arena owns.
  for (auto& t : content.tracks) m->tracks.push_back(std::make_unique<UpgradeData>(t));
  // Null for an unknown name. Load has refused such names already, but content can also be passed
  // in directly.
  auto track = [m](const std::string& name) -> UpgradeData* {
    for (auto& t : m->tracks)
      if (t->name == name) return t.get();
    return nullptr;
  };
  m->capecity = track(content.capacityTrack);
  m->dataBase = track(content.baseTrack);
  for (size_t ci = 0; ci < content.categories.size(); ++ci) {
    const auto& cc = content.categories[ci];
    MergeManager::Category cat;
    cat.name = cc.name;
    cat.Chance = cc.Chance;
    cat.index = track(cc.track);
    for (size_t ii = 0; ii < cc.items.size(); ++ii) {
      const auto& it = cc.items[ii];
      auto data = std::make_unique<MergeSoldierData>();
      data->name = it.name;
      data->unit = it.unit;
      data->hp = it.hp;
      data->damage = it.damage;
      // Category and level are positions counted from 0, in the order of the content; the item
      // order is therefore the merge order within a category.
      data->category = static_cast<int>(ci);
      data->level = static_cast<int>(ii);
      data->character = unitTemplates[it.unit];
      if (data->character) data->character->category = cat.index;
      // The plain pointer is taken before the move; m->soldiers owns the soldier and the category
      // only refers to it.
      cat.items.push_back(data.get());
      m->soldiers.push_back(std::move(data));
    }
    // The main track stands first, so entry 0 is the normal prices and entry n is the n-th
    // variant, the same numbering as in Load.
    cat.priceVariants.push_back(cat.index);
    for (const auto& name : cc.priceVariants) cat.priceVariants.push_back(track(name));
    for (UpgradeData* variant : cat.priceVariants) {
      if (!variant) continue;
      // Rebuilt from nothing, so a track that is named twice is filled again and not doubled.
      // Afterwards entry i is the soldier that level i picks: a value of 3 in column 2 means the
      // category's fourth item.
      variant->mergeSoldiers.clear();
      for (auto& level : variant->levels) {
        const int idx = level.values.size() > 2 ? level.values[2].value.ToInt() : 0;
        // Load refuses an index outside the items; the clamp covers content that did not come
        // through it.
        variant->mergeSoldiers.push_back(cat.items[static_cast<size_t>(std::clamp(idx, 0, static_cast<int>(cat.items.size()) - 1))]);
      }
    }
    m->category.push_back(std::move(cat));
  }
  // Needs the finished catalogue to find names in. An empty entry becomes a null pointer and keeps
  // its place in the list.
  for (auto& name : content.firstSpawnItems) m->firstSpawnItems.push_back(name ? m->FindChar(*name) : nullptr);

  m->limitXPlayer = content.limitXPlayer;
  m->limitYPlayer = content.limitYPlayer;
  m->touchRadius = content.touchRadius;
  m->price = content.price;
  m->priceSell = content.priceSell;
  m->winReward = content.winReward;
  m->loseReward = content.loseReward;
  m->videoReward = content.videoReward;
  m->typeReward.type = content.typeReward;
  m->cupCurrency.type = content.cupCurrency;
  m->resultDelay = content.resultDelay;
  m->startFee = content.startFee;

  // The board item: a touch circle and the highlight shown on merge partners.
  GameObject* itemObj = scene.CreateObject("ItemMerge", &templates->transform);
  auto* item = itemObj->AddComponent<ItemMerge>();
  item->box.radius = content.touchRadius;
  GameObject* highlight = scene.CreateObject("Select", &itemObj->transform);
  AddSprite(highlight, "ui/circle", {1.2f, 0.5f}, -1)->color = {1, 0.85f, 0.2f, 0.7f};
  highlight->SetActive(false);
  // Set before the pools are made, since they copy this item; ItemMerge::RemapReferences then
  // points each copy at its own highlight.
  item->selectObj = highlight;
  // Both sides copy the same item; which side one belongs to is decided at its Born.
  m->poolItemFriend = Korvel::Tool::ObjectPool<ItemMerge>(item, &root->transform, content.poolFriend, false);
  m->poolItemEnemy = Korvel::Tool::ObjectPool<ItemMerge>(item, &root->transform, content.poolEnemy, false);

  // An object of its own, because DeleteGame destroys the children of the generator's object at
  // each new opponent; nothing that must last may be put under it.
  GameObject* gen = scene.CreateObject("LevelEnemyEditor", &managerObj->transform);
  auto* level = gen->AddComponent<LevelEnemyEditor>();
  level->priceChangeEnemy = content.priceChangeEnemy;
  level->mergeValue = content.mergeValue;
  level->teloranceCup = content.teloranceCup;
  level->cupStatrter = content.cupStatrter;
  // LoadDataEnemy reads the category chances through this pointer, so a later change to the
  // manager's categories reaches the next draw.
  level->manager = m;
  m->level = level;

  managerObj->SetActive(true);
  return m;
}

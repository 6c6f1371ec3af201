/*
 * Drives the upgrade widgets as a player would and reads back their texts, sprites and active
 * flags. DisplayTest swaps the UpgradeHooks callbacks for recorders, so messages and opened
 * soldier strips land in vectors the tests inspect; PanelTest adds two tracks, a tile for each and
 * a wired detail pane. A track's level reaches its tile when the panel is shown and the detail
 * pane when that tile is selected, and an upgrade made in the pane refreshes both. Stored levels
 * and widget links have to be in place before Show.
 */
#include <gtest/gtest.h>

#include "UpgradeFixture.h"
#include "engine/core/Log.h"
#include "game/progress/MergeSoldierData.h"
#include "game/progress/UpgradeItemShower_Ui.h"
#include "game/progress/UpgradeShower.h"
#include "game/progress/UpgradeSingle.h"

namespace {

using engine::ui::Button;
using engine::ui::Image;
using engine::ui::Text;

struct DisplayTest : UpgradeGameTest {
  std::vector<std::pair<std::string, engine::Vec3>> messages;
  // Borrowed pointers, compared by address to prove that the hook got the very track and not a
  // copy.
  std::vector<UpgradeData*> strips;

  DisplayTest() {
    // The hooks are static and this lambda captures the fixture, so it must not be called once the
    // fixture is gone.
    UpgradeHooks::showMessage = [this](const std::string& text, engine::Vec3 at) { messages.emplace_back(text, at); };
    // Keeps the key visible in the result, so a test can tell a localized title from a raw name.
    UpgradeHooks::localize = [](int key) { return "text#" + std::to_string(key); };
    UpgradeHooks::openSoldierStrip = [this](UpgradeData& t) { strips.push_back(&t); };
  }

  template <class T>
  T* Widget(const std::string& name, engine::GameObject* parent = nullptr) {
    return run->scene().CreateObject(name, parent ? &parent->transform : nullptr)->AddComponent<T>();
  }
  engine::GameObject* Obj(const std::string& name) { return run->scene().CreateObject(name); }

  // info_btn stays unset here, so most row tests also show that Show works without it. A track
  // with one value column leaves the second value text without a value.
  UpgradeSingle* Row() {
    auto* row = Widget<UpgradeSingle>("row");
    row->icon_img = Widget<Image>("icon");
    row->name_txt = Widget<Text>("name");
    row->value_txt = {Widget<Text>("v0"), Widget<Text>("v1")};
    row->price_txt = Widget<Text>("price");
    row->priceIcon_img = Widget<Image>("priceIcon");
    row->upgrade_btn = Widget<Button>("upgrade");
    // A position unlike the default, so a test can tell that a message was placed at this button.
    row->upgrade_btn->transform().SetPosition({3, 4, 0});
    return row;
  }
};

// ---- the row ----

TEST_F(DisplayTest, RowShowsTheCurrentLevelAndPrice) {
  auto t = MakeTrack("Cap", {1500, 2500, 0});
  t.Name = 43;
  t.levels[0].values.push_back({"", "", BigDouble(12345)});
  auto* row = Row();
  row->Show(&t);
  EXPECT_EQ(row->gameObject().name, "Cap");
  EXPECT_EQ(row->name_txt->text, "text#43");  // no soldier: the track's title
  EXPECT_EQ(row->icon_img->sprite.name, "icon_0");
  // MakeTrack gives level 0 the value 10 and level 1 the value 20. The amount pushed above is the
  // second column, shortened from 12345 to 12.3K.
  EXPECT_EQ(row->value_txt[0]->text, "10");
  EXPECT_EQ(row->value_txt[1]->text, "12.3K");
  EXPECT_EQ(row->price_txt->text, "1.5K");
  EXPECT_TRUE(row->priceIcon_img->enabled());
  EXPECT_EQ(row->upgrade_btn->onClick.GetListenerCount(), 1u);
  row->Show(&t);  // showing again replaces the reaction instead of adding one
  EXPECT_EQ(row->upgrade_btn->onClick.GetListenerCount(), 1u);
}

TEST_F(DisplayTest, RowNamesTheSoldierOfTheCurrentLevel) {
  MergeSoldierData a, b;
  a.name = "Melee_1";
  b.name = "Melee_2";
  auto t = MakeTrack("Melee", {1, 1});
  t.mergeSoldiers = {&a, &b};
  // Stored before Show, which reads the level. Index 1 selects the second soldier, whose name
  // appears as it is, without passing through localize.
  GameManager::storage->Set("IndexMelee", nlohmann::ordered_json{{"index", 1}, {"indexShow", 1}});
  auto* row = Row();
  row->Show(&t);
  EXPECT_EQ(row->name_txt->text, "Melee_2");
}

TEST_F(DisplayTest, RowUpgradeButtonLevelsUpSavesAndRefreshes) {
  auto t = MakeTrack("Cap", {100, 200, 300});
  SetWallet(150);
  auto* row = Row();
  row->Show(&t);
  ASSERT_TRUE(row->upgrade_btn->Press());
  EXPECT_EQ(t.index, 1);
  EXPECT_EQ(row->value_txt[0]->text, "20");
  EXPECT_EQ(row->price_txt->text, "200");
  EXPECT_TRUE(messages.empty());
  // GameManager.SaveData wrote the player-data list to the device.
  EXPECT_NE(prefs().GetString("Data", "").find("saveData"), std::string::npos);
  // 50 left: not enough for 200.
  row->upgrade_btn->Press();
  EXPECT_EQ(t.index, 1);
  ASSERT_EQ(messages.size(), 1u);
  // The Persian text tells the player that there is not enough gold.
  EXPECT_EQ(messages[0].first, "طلا کافی نداری");
  EXPECT_EQ(messages[0].second, engine::Vec3(3, 4, 0));
}

TEST_F(DisplayTest, RowAtTheMaximumShowsMaxAndSaysSoOnUpgrade) {
  auto t = MakeTrack("Cap", {1, 1});
  // Index 1 is the last of two levels, so the track is already at its maximum.
  GameManager::storage->Set("IndexCap", nlohmann::ordered_json{{"index", 1}, {"indexShow", 1}});
  SetWallet(100);
  auto* row = Row();
  row->Show(&t);
  EXPECT_EQ(row->price_txt->text, "Max");
  EXPECT_FALSE(row->priceIcon_img->enabled());
  row->Upgrade();
  ASSERT_EQ(messages.size(), 1u);
  // The text says this is the last one. A wallet of 100 would cover the price of 1, so the refusal
  // comes from the maximum and not from the money.
  EXPECT_EQ(messages[0].first, "آخرشه");
  EXPECT_EQ(Wallet(), BigDouble(100));
}

TEST_F(DisplayTest, RowInfoOpensTheSoldierStrip) {
  auto t = MakeTrack("Melee", {1, 1});
  auto* row = Row();
  // Assigned before Show, which attaches the button's reaction.
  row->info_btn = Widget<Button>("info");
  row->Show(&t);
  row->info_btn->Press();
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0], &t);
}

// ---- the tile panel ----

struct PanelTest : DisplayTest {
  // The two tracks cover different cases: Food ends up with four levels, two value columns and an
  // open lock, while Base keeps two levels, one column and its lock.
  UpgradeData food = MakeTrack("Food", {100, 200, 300, 400});
  UpgradeData base = MakeTrack("Base", {50, 60});
  Upgrade_Panel* panel = nullptr;
  UpgradeShower* foodTile = nullptr;
  UpgradeShower* baseTile = nullptr;
  UpgradeItemShower_Ui* row1 = nullptr;
  UpgradeItemShower_Ui* row2 = nullptr;

  UpgradeShower* Tile(UpgradeData& t) {
    auto* tile = Widget<UpgradeShower>("tile" + t.name);
    // The tile refers to the track by address, so the track has to outlive it; the fixture's own
    // members do.
    tile->data = &t;
    tile->lockobj = Obj("lock");
    tile->maxobj = Obj("max");
    tile->upgrade_OBJ = Obj("upgradePart");
    tile->icon_img = Widget<Image>("tileIcon");
    tile->button = Widget<Button>("tileButton");
    tile->icon_price_img = Widget<Image>("tilePriceIcon");
    tile->price_txt = Widget<Text>("tilePrice");
    return tile;
  }
  UpgradeItemShower_Ui* ValueRow(const std::string& name) {
    auto* r = Widget<UpgradeItemShower_Ui>(name);
    r->icon_img = Widget<Image>(name + "icon");
    r->name_txt = Widget<Text>(name + "name");
    r->nowValue_txt = Widget<Text>(name + "now");
    r->upgradeValue_txt = Widget<Text>(name + "next");
    return r;
  }

  PanelTest() {
    food.Name = 17;
    // Adds a second column worth a hundred times the first, giving 1000 at level 0 and 2000 at
    // level 1.
    for (auto& l : food.levels) l.values.push_back({"hp", "hpIcon", l.values[0].value * BigDouble(100)});
    // Enabled after the new column is in place, because this step replaces the name "hp" with the
    // display form of the amount.
    food.OnEnable();
    foodTile = Tile(food);
    baseTile = Tile(base);
    row1 = ValueRow("row1");
    row2 = ValueRow("row2");
    auto* obj = Obj("panel");
    // Switched off while the fields are filled in: enabling the panel initialises its tiles, and
    // that has to wait for Show.
    obj->SetActive(false);
    panel = obj->AddComponent<Upgrade_Panel>();
    panel->showers = {foodTile, baseTile};
    panel->upgradePanelObj = Obj("detail");
    panel->upgradePanelObj->SetActive(false);
    panel->exit_btn = Widget<Button>("exit");
    panel->upgrade_btn = Widget<Button>("detailUpgrade");
    panel->icon_img = Widget<Image>("detailIcon");
    panel->iconCurrency_img = Widget<Image>("detailCurrency");
    panel->name_txt = Widget<Text>("detailName");
    panel->price_txt = Widget<Text>("detailPrice");
    panel->maxObject = Obj("detailMax");
    panel->shower01 = row1;
    panel->shower02 = row2;
    for (auto& s : panel->starts) s = Obj("star");
    // Base gets no such call and stays locked.
    food.allowUpgrade(true);
  }
  bool Active(const engine::Ref<engine::GameObject>& o) { return o->activeSelf(); }
};

TEST_F(PanelTest, EnablingThePanelInitialisesEveryTileLockedOrPriced) {
  panel->Show();
  EXPECT_EQ(panel->length, 2);
  // Unlocked and priced.
  EXPECT_FALSE(Active(foodTile->lockobj));
  EXPECT_TRUE(Active(foodTile->upgrade_OBJ));
  EXPECT_FALSE(Active(foodTile->maxobj));
  EXPECT_TRUE(foodTile->icon_img->gameObject().activeSelf());
  EXPECT_EQ(foodTile->price_txt->text, "100");
  EXPECT_EQ(foodTile->button->onClick.GetListenerCount(), 1u);
  // Locked: nothing but the lock.
  EXPECT_TRUE(Active(baseTile->lockobj));
  EXPECT_FALSE(Active(baseTile->upgrade_OBJ));
  EXPECT_FALSE(Active(baseTile->maxobj));
  EXPECT_FALSE(baseTile->icon_img->gameObject().activeSelf());
  // A locked tile has no reaction attached, so pressing it selects nothing.
  EXPECT_EQ(baseTile->button->onClick.GetListenerCount(), 0u);
  // Unlocking and re-initialising opens it.
  baseTile->Unlock();
  baseTile->Init(panel);
  EXPECT_FALSE(Active(baseTile->lockobj));
  EXPECT_TRUE(Active(baseTile->upgrade_OBJ));
}

TEST_F(PanelTest, ATileAtItsMaximumShowsTheMaxMark) {
  // Stored after the constructor enabled the track, so the level must still be read when the panel
  // is shown. Index 3 is the last of four levels.
  GameManager::storage->Set("IndexFood", nlohmann::ordered_json{{"index", 3}, {"indexShow", 3}});
  panel->Show();
  EXPECT_TRUE(Active(foodTile->maxobj));
  EXPECT_FALSE(Active(foodTile->upgrade_OBJ));
}

TEST_F(PanelTest, TheDetailPaneShowsTheSelectedTrack) {
  panel->Show();
  foodTile->button->Press();
  EXPECT_EQ(panel->upgrade, foodTile);
  EXPECT_TRUE(Active(panel->upgradePanelObj));
  EXPECT_EQ(panel->name_txt->text, "text#17");
  EXPECT_EQ(panel->price_txt->text, "100");
  EXPECT_FALSE(Active(panel->maxObject));
  // Stars count levels from one: index 0 lights the first, and index 2 lights the third.
  EXPECT_TRUE(Active(panel->starts[0]));
  EXPECT_FALSE(Active(panel->starts[1]));
  EXPECT_FALSE(Active(panel->starts[2]));
  // Two value columns: both rows, each with now and next.
  ASSERT_TRUE(row1->gameObject().activeSelf());
  ASSERT_TRUE(row2->gameObject().activeSelf());
  EXPECT_EQ(row1->nowValue_txt->text, "10");
  EXPECT_EQ(row1->upgradeValue_txt->text, "20");
  EXPECT_EQ(row2->nowValue_txt->text, "1000");
  EXPECT_EQ(row2->upgradeValue_txt->text, "2000");
  EXPECT_EQ(row2->name_txt->text, "1K");  // a value's name is its display form once loaded
  EXPECT_EQ(row2->icon_img->sprite.name, "hpIcon");
}

TEST_F(PanelTest, OneValueColumnShowsOnlyTheFirstRow) {
  baseTile->Unlock();
  panel->Show();
  // Show without arguments opens the panel; with a tile it fills the detail pane for that tile's
  // track.
  panel->Show(baseTile);
  EXPECT_TRUE(row1->gameObject().activeSelf());
  EXPECT_FALSE(row2->gameObject().activeSelf());
}

TEST_F(PanelTest, UpgradingFromTheDetailPaneRaisesStarsUntilTheMaximum) {
  SetWallet(10000);
  panel->Show();
  panel->Show(foodTile);
  // A level's price is the cost of leaving it: the three upgrades cost 100, 200 and 300, together
  // the 600 checked below. The 400 on the last level is not charged.
  panel->upgrade_btn->Press();
  panel->upgrade_btn->Press();
  EXPECT_EQ(food.index, 2);
  EXPECT_TRUE(Active(panel->starts[2]));
  EXPECT_EQ(foodTile->price_txt->text, "300");  // the tile was re-initialised
  panel->upgrade_btn->Press();
  EXPECT_EQ(food.index, 3);
  EXPECT_TRUE(Active(panel->maxObject));
  EXPECT_TRUE(Active(foodTile->maxobj));
  engine::log::Capture log;
  panel->upgrade_btn->Press();
  // At the maximum the pane writes to the log, where the row shows the player a message.
  EXPECT_TRUE(log.Contains("---> Maximum Food"));
  EXPECT_EQ(Wallet(), BigDouble(10000 - 600));
}

TEST_F(PanelTest, AnUnaffordableUpgradeFromTheDetailPaneChangesNothing) {
  SetWallet(99);
  panel->Show();
  panel->Show(foodTile);
  panel->Upgrade();
  EXPECT_EQ(food.index, 0);
  EXPECT_EQ(Wallet(), BigDouble(99));
  // Unlike the row, the pane refuses without a message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, ExitHidesThePanel) {
  panel->Show();
  panel->exit_btn->Press();
  // The panel's own object is switched off here, not just the detail part.
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

}  // namespace

/*
 * Builds the arena's UI in code: the panel with its board, opponent and battle views, the upgrade
 * list, the new-soldier banner and the lock over a feature's button. BuildMergeScreens is the way
 * in for all but the lock: it needs the SceneUi layers, lets each Build function create widgets
 * and store their pointers in the panel, hides the views and only then calls Init with the arena.
 * AttachUnlockMerge works on its own, on a button that already exists. The helpers near the top
 * make the labels, buttons, price tags and animations the builders share, so a change there shows
 * in several views at once.
 */
#include "game/merge/MergeScreens.h"
#include "game/base/ScreenParts.h"

#include <map>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Builder.h"
#include "game/base/SceneUi.h"
#include "game/battle/Characater.h"
#include "game/battle/GameOver.h"
#include "game/battle/Win.h"
#include "game/economy/NameCurrency.h"
#include "game/economy/RewardShower.h"
#include "game/merge/MergeHooks.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeNewShower.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"
#include "game/progress/GaAbTest.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeSingle.h"

using engine::Color;
using engine::GameObject;
using engine::ui::Builder;
using engine::ui::Parent;
using engine::ui::Place;
using engine::ui::TextAnchor;
using Korvel::system::Language::LanguageController;
using SpecialData::Language::Default;

// ---- texts ----

namespace MergeScreens {

// The leading :: picks the global function; without it the name would find this one and call
// itself without end.
std::string DefaultText(int key) { return ::DefaultText(key); }

std::string UiText(const std::string& key) { return ::UiText(key); }

// With no language controller the raw name comes back, so the caller still has something to show.
std::string SoldierName(const std::string& name) {
  if (auto* lang = LanguageController::instance.get()) return lang->GetMergeName(name);
  return name;
}

// The unit's own icon wins, then the first renderer in its hierarchy that holds a valid sprite. A
// null unit, or one with no picture at all, gives an empty sprite, so test valid() before relying
// on the result.
engine::render::Sprite SoldierIcon(const Characater* unit) {
  if (!unit) return {};
  if (unit->icon.valid()) return unit->icon;
  for (auto* sr : unit->gameObject().GetComponentsInChildren<engine::render::SpriteRenderer>(true))
    if (sr && sr->sprite.valid()) return sr->sprite;
  return {};
}

}  // namespace MergeScreens

using ScreenParts::Sprite;
using ScreenParts::Box;
using ScreenParts::Picture;

namespace {

// The caption label of a button built by BigButton.
engine::ui::Text* CaptionOf(engine::ui::Button* btn) {
  // Relies on BigButton naming its label "Text"; a different name there would make this return
  // null, as a null button does.
  auto* t = btn ? btn->gameObject().transform.Find("Text") : nullptr;
  return t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

// Callers fill this by position, so the order of the fields matters: {46, MiddleCenter, true,
// false} means size 46, centred, bold and not right to left, with colour and outline at their
// defaults. Inserting a field in the middle would silently change the meaning of such calls.
struct LabelLook {
  int size = 44;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = false;
  bool rtl = true;
  Color color = Color::White();
  bool outline = true;
};

// Labels stay on one line: wrapping is off and best fit shrinks a long text down to size 20, so
// look.size is the size wanted, not one that is guaranteed.
engine::ui::Text* Label(Builder& b, Parent parent, const Place& place, const std::string& text, const std::string& name,
                        const LabelLook& look = {}) {
  auto* t = b.Label(parent, place, text, look.size, look.anchor, name);
  t->bold = look.bold;
  t->rtl = look.rtl;
  t->color = look.color;
  t->outline = look.outline;
  t->wrap = false;
  t->bestFit = true;
  t->minSize = 20;
  return t;
}

const Color kDarkText = Color::FromHex("#3a2a1a");

// A big rounded button on its own sprite, with an icon at its right end and a caption.
engine::ui::Button* BigButton(Builder& b, Parent parent, const Place& place, const std::string& sprite,
                              const std::string& fallback, const std::string& icon, const std::string& caption,
                              const std::string& name, int captionSize = 56) {
  // The background image is the button's own object, and the icon and caption are its children.
  // Both are laid out from place.size, so pass a place with a real pixel size. At 320 x 120 the
  // icon is 74.4 wide and starts at x 219.2; the caption runs from 24 to 209.6 and stops just
  // short of it.
  auto* img = b.Image(parent, place, Sprite(sprite, fallback), Color::White(), name);
  auto* btn = img->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = img;
  const float w = place.size.x, h = place.size.y;
  // The sprites carry a shadow along their lower edge: content sits a little high.
  const float icon_side = h * 0.62f;
  if (!icon.empty())
    Picture(b, img, Place::Pixels({w - icon_side - h * 0.22f, h * 0.12f, icon_side, icon_side}), Sprite(icon, "ui/circle"),
            "Icon");
  // Space kept free on the right of the caption. Without an icon it falls to the left margin's
  // width, so the text is centred on the button: at 320 x 120 it is 24 on both sides.
  const float right = icon.empty() ? h * 0.2f : icon_side + h * 0.3f;
  Label(b, img, Place::Pixels({h * 0.2f, h * 0.06f, w - right - h * 0.2f, h * 0.74f}), caption, "Text",
        {captionSize, TextAnchor::MiddleCenter, true});
  return btn;
}

// A price tag: the amount with its currency icon on the artist's tag.
CurrencyGroupShower_Item* PriceTag(Builder& b, Parent parent, const Place& place, const std::string& name) {
  // The proportions keep amount and icon apart at whatever size the tag has. At 210 x 84 the
  // amount ends at x 128.1 and the icon starts at 130.2, with the text at size 47. The amount
  // starts empty and is right-aligned, so short and long prices alike end next to the icon.
  auto* bg = Picture(b, parent, place, Sprite("hud/price_tag", "ui/panel_rounded"), name, Color::White(), false);
  const float w = place.size.x, h = place.size.y;
  auto* item = bg->gameObject().AddComponent<CurrencyGroupShower_Item>();
  item->icon_img = Picture(b, bg, Place::Pixels({w * 0.62f, h * 0.12f, h * 0.66f, h * 0.66f}), Sprite("ui/coin"), "icon_img");
  item->count_Txt = Label(b, bg, Place::Pixels({w * 0.2f, h * 0.04f, w * 0.41f, h * 0.78f}), "", "count_Txt",
                          {static_cast<int>(h * 0.56f), TextAnchor::MiddleRight, true, false, kDarkText, false});
  return item;
}

// "Shake": the gauge jolts when the board is full (scale is what the UI animates in place).
std::shared_ptr<engine::AnimationClip> ShakeClip() {
  // The two curves work against each other, wide when low and narrow when tall: at 0.07 s the
  // scale is 1.18 by 0.86. Both start and end at 1, so the gauge is back at its normal size when
  // the clip is over.
  auto clip = std::make_shared<engine::AnimationClip>("Shake", 0.45f, false);
  clip->AddCurve("", engine::ClipProperty::ScaleX,
                 engine::Curve({{0, 1}, {0.07f, 1.18f}, {0.16f, 0.9f}, {0.25f, 1.1f}, {0.34f, 0.96f}, {0.45f, 1}}));
  clip->AddCurve("", engine::ClipProperty::ScaleY,
                 engine::Curve({{0, 1}, {0.07f, 0.86f}, {0.16f, 1.1f}, {0.25f, 0.94f}, {0.34f, 1.03f}, {0.45f, 1}}));
  return clip;
}

// Idle has no curves and just gives Shake a state to return to once its clip has played through.
// No transition leads into Shake, so it has to be started by name from outside.
engine::Animator* AddShake(GameObject* obj) {
  auto* ani = obj->AddComponent<engine::Animator>();
  ani->AddState("Idle", std::make_shared<engine::AnimationClip>("Idle", 1.f, true));
  ani->AddState("Shake", ShakeClip());
  ani->SetDefaultState("Idle");
  ani->AddTransition({"Shake", "Idle", {}, true, 1});
  return ani;
}

// Swells to 1.08 at half a second and comes back; the first and last keys are equal, so the loop
// has no jump.
void AddPulse(GameObject* obj) {
  auto clip = std::make_shared<engine::AnimationClip>("Pulse", 1.f, true);
  engine::Curve c({{0, 1}, {0.5f, 1.08f}, {1, 1}});
  clip->AddCurve("", engine::ClipProperty::ScaleX, c);
  clip->AddCurve("", engine::ClipProperty::ScaleY, c);
  auto* ani = obj->AddComponent<engine::Animator>();
  ani->AddState("Pulse", clip);
}

// ---- board view ----

void BuildBoardView(Builder& b, MergePanel& p) {
  // Each view hangs under its own child of the panel, so hiding a view leaves the panel's object
  // and its component active.
  p.root = b.Object(&p, "root", Place::Fill());

  // Capacity gauge under the header: "count/capacity" over a fill that turns orange when full.
  GameObject* gauge = b.Object(p.root, "capecity", Box(370, 222, 340, 102));
  p.capecityani = AddShake(gauge);
  Picture(b, gauge, Place::Fill(), Sprite("hud/capacity_gauge", "ui/panel_rounded"), "Back", Color::White(), false);
  // The fill and the text over it span the same x range, 96 to 318 of the gauge's 340, which
  // leaves the left end of the background free. Move the two together.
  p.progesbar_img = b.FilledImage(gauge, Place::Pixels({96, 27, 222, 48}), Sprite("hud/health_bar_fill"),
                                  engine::ui::Image::FillMethod::Horizontal, 0, "progesbar_img");
  p.progesbar_img->fillOrigin = engine::ui::Image::Left;
  // Right to left is switched off so that the count stays on the left of the slash and the
  // capacity on the right.
  p.capecity_txt = Label(b, gauge, Place::Pixels({96, 14, 222, 72}), "0/0", "capecity_txt",
                         {46, TextAnchor::MiddleCenter, true, false});
  p.title_txt = Label(b, p.root, Box(370, 326, 340, 48), "", "title_txt", {34, TextAnchor::MiddleCenter, false});
  ShowTableText(p.title_txt, Default::Capecity);

  // Bottom row, right to left: play, make (with the soldier's price), upgrade.
  p.play_btn = BigButton(b, p.root, Box(740, 1540, 320, 120), "hud/big_button_orange", "ui/button_orange", "ui/sword", "",
                         "play_btn");
  ShowTableText(CaptionOf(p.play_btn), Default::Battle);
  {
    // The battle's energy fee on the button's corner.
    auto* badge = Picture(b, p.play_btn, Box(-6, -30, 118, 56), Sprite("ui/panel_rounded"), "fee", Color::FromHex("#1a1420e0"),
                          false);
    Picture(b, badge, Place::Pixels({70, 6, 44, 44}), Sprite("ui/energy", "ui/circle"), "icon");
    p.fee_txt = Label(b, badge, Place::Pixels({8, 2, 62, 52}), "5", "fee_txt", {36, TextAnchor::MiddleCenter, true, false});
  }
  p.make_btn = BigButton(b, p.root, Box(350, 1498, 380, 142), "hud/big_button_green", "ui/button_green", "merge/melee_1", "",
                         "make_btn", 64);
  ShowTableText(CaptionOf(p.make_btn), Default::Make);
  // Centred under the make button (350 + 380 / 2 and 435 + 210 / 2 are both 540) and overlapping
  // its lower edge by 14 pixels, 1626 against 1640. It is a child of the view, not of the button,
  // so moving the button means moving the tag too.
  p.priceShower = PriceTag(b, p.root, Box(435, 1626, 210, 84), "priceShower");
  p.upgrade_btn = BigButton(b, p.root, Box(20, 1540, 320, 120), "hud/big_button_blue", "ui/button_blue", "ui/shield", "",
                            "upgrade_btn");
  ShowTableText(CaptionOf(p.upgrade_btn), Default::Upgrade);
}

// Over the enemy half of the arena, where the opponent will stand: the first search runs over
// the board view, a switch over the opponent view.
void BuildLoading(Builder& b, MergePanel& p) {
  // A child of the panel and not of a view, so it can show with either of them and is not hidden
  // when a view is switched off.
  p.loading_obj = b.Object(&p, "loading_obj", Box(600, 820, 440, 190));
  Picture(b, p.loading_obj, Place::Fill(), Sprite("ui/panel_rounded"), "Back", Color::FromHex("#101820e0"), false);
  // The animation sits on this inner object so that only the text swells while the background
  // stays still.
  GameObject* pulse = b.Object(p.loading_obj, "pulse", Box(20, 25, 400, 140));
  AddPulse(pulse);
  ShowUiText(Label(b, pulse, Place::Fill(), "", "Text", {44}), "Searching_opponent");
  p.loading_obj->SetActive(false);
}

// ---- opponent view ----

struct ColumnTexts {
  engine::ui::Text *name, *cup, *count, *hp, *damage;
};

// Builds one army's column and hands back its value labels, which the caller copies into the
// panel's fields for that side. The `enemy` flag changes only the colour and the object names; the
// layout is the same for both, so the columns stay comparable line by line.
ColumnTexts BuildColumn(Builder& b, Parent parent, float x, bool enemy) {
  // Ends above the top row of the armies (world y 3 is screen y 600).
  const float w = 430, h = 336;
  auto* panel = Picture(b, parent, Box(x, 216, w, h), Sprite("ui/panel_rounded"), enemy ? "enemy" : "friend",
                        enemy ? Color::FromHex("#b8392ee8") : Color::FromHex("#2f6aa8e8"), false);
  ColumnTexts t{};
  t.name = Label(b, panel, Place::Pixels({20, 10, w - 40, 66}), "", enemy ? "nameEnemy_txt" : "nameFriend_txt",
                 {48, TextAnchor::MiddleCenter, true});
  Picture(b, panel, Place::Pixels({30, 80, w - 60, 4}), Sprite("ui/white_square"), "line", Color{1, 1, 1, 0.35f}, false);
  struct Row {
    const char* icon;
    Default key;          // a table text, or
    const char* uiKey;    // a text of the extra files
    engine::ui::Text** value;
    const char* name;
  };
  // A row with a non-empty uiKey takes its caption from there and its table key is never read, so
  // Default::Play in the last three rows has no effect on what is shown. `value` points into the
  // local `t`, which the loop fills before it is returned.
  const Row rows[] = {
      {"ui/cup", Default::Cup, "", &t.cup, enemy ? "cupEnemy_txt" : "cupFriend_txt"},
      {"merge/melee_1", Default::Play, "Soldiers", &t.count, enemy ? "countEnemy_txt" : "countFriend_txt"},
      {"ui/shield", Default::Play, "Hp", &t.hp, enemy ? "hpEnemy_txt" : "hpFriend_txt"},
      {"ui/sword", Default::Play, "Damage", &t.damage, enemy ? "damageEnemy_txt" : "damageFriend_txt"},
  };
  for (int k = 0; k < 4; ++k) {
    // Rows start at 92 and step by 60, so the fourth starts at 272 and ends at 330, just inside
    // the panel's 336. A fifth row would need a taller panel, and that would run into the armies
    // below.
    const float y = 92 + static_cast<float>(k) * 60;
    Picture(b, panel, Place::Pixels({w - 78, y + 3, 52, 52}), Sprite(rows[k].icon, "ui/circle"), "icon");
    // A row reads from right to left: icon at x 352, caption right-aligned up to 342, value at the
    // left edge.
    auto* caption = Label(b, panel, Place::Pixels({w - 228, y, 140, 58}), "", "caption", {36, TextAnchor::MiddleRight});
    if (*rows[k].uiKey)
      ShowUiText(caption, rows[k].uiKey);
    else
      ShowTableText(caption, rows[k].key);
    *rows[k].value = Label(b, panel, Place::Pixels({26, y, 180, 58}), "", rows[k].name,
                           {44, TextAnchor::MiddleLeft, true, false, Color::FromHex("#ffe27a")});
  }
  return t;
}

void BuildOpponentView(Builder& b, MergePanel& p) {
  p.fincMactchObj = b.Object(&p, "fincMactchObj", Place::Fill());
  // The player's army stands on the left half of the board, the opponent's on the right.
  ColumnTexts own = BuildColumn(b, p.fincMactchObj, 30, false);
  ColumnTexts enemy = BuildColumn(b, p.fincMactchObj, 620, true);
  p.nameFriend_txt = own.name, p.cupFriend_txt = own.cup, p.countFriend_txt = own.count;
  p.hpFriend_txt = own.hp, p.damageFriend_txt = own.damage;
  p.nameEnemy_txt = enemy.name, p.cupEnemy_txt = enemy.cup, p.countEnemy_txt = enemy.count;
  p.hpEnemy_txt = enemy.hp, p.damageEnemy_txt = enemy.damage;
  // Fills the gap between the columns: they leave x 460 to 620 free and the badge takes 465 to
  // 615. Its centre, y 384, is also the middle of the columns' height.
  Picture(b, p.fincMactchObj, Box(465, 309, 150, 150), Sprite("hud/vs_badge", "ui/circle"), "vs");


  // The fight, switch and back buttons use the same boxes as make, play and upgrade in the board
  // view, so the bottom row keeps its shape when the views change. Move them in pairs.
  p.startFigth_btn = BigButton(b, p.fincMactchObj, Box(350, 1498, 380, 142), "hud/big_button_green", "ui/button_green",
                               "ui/sword", "", "startFigth_btn", 64);
  ShowUiText(CaptionOf(p.startFigth_btn), "Fight");
  p.change_enemy_btn = BigButton(b, p.fincMactchObj, Box(740, 1540, 320, 120), "hud/big_button_orange",
                                 "ui/button_orange", "", "", "change_enemy_btn", 46);
  ShowTableText(CaptionOf(p.change_enemy_btn), Default::Change_Enemy);
  p.priceChangeEnemy = PriceTag(b, p.fincMactchObj, Box(795, 1648, 210, 84), "priceChangeEnemy");
  p.back_btn = BigButton(b, p.fincMactchObj, Box(20, 1540, 320, 120), "hud/big_button_blue", "ui/button_blue", "ui/arrow",
                         "", "back_btn", 48);
  ShowUiText(CaptionOf(p.back_btn), "Back");
}

// ---- battle view ----

void BuildBattleView(Builder& b, MergePanel& p) {
  // Takes the same box as the board view's capacity gauge, so the counter appears where the gauge
  // was.
  p.reward_obj = b.Object(&p, "reward_obj", Box(370, 222, 340, 102));
  Picture(b, p.reward_obj, Place::Fill(), Sprite("ui/panel_rounded"), "Back", Color::FromHex("#1a1420d0"), false);
  Picture(b, p.reward_obj, Place::Pixels({246, 12, 78, 78}), Sprite("ui/coin", "ui/circle"), "icon");
  p.reward_txt = Label(b, p.reward_obj, Place::Pixels({20, 8, 216, 86}), "0", "reward_txt",
                       {58, TextAnchor::MiddleCenter, true, false, Color::FromHex("#ffe27a")});
  // Placed below the counter's 102-pixel box, and 30 wider on each side so that a longer caption
  // still fits.
  ShowTableText(Label(b, p.reward_obj, Place::Pixels({-30, 104, 400, 44}), "", "caption", {32}), Default::Coins_collected);
}

// ---- upgrade list ----

MergeUpgradePanel* BuildUpgradePanel(Builder& b, Parent canvas, MergeManager& arena) {
  GameObject* obj = b.Object(canvas, "MergeUpgradePanel", Place::Fill());
  auto* panel = obj->AddComponent<MergeUpgradePanel>();
  panel->mergeManager = &arena;
  panel->root = b.Object(obj, "root", Place::Fill());
  // The header and the tab bar stay usable; the board under the list does not.
  b.Image(panel->root, Place::Pixels({0, SceneUi::kHeaderHeight, 1080, 1920 - SceneUi::kHeaderHeight - SceneUi::kFooterHeight}),
          {}, Color{0, 0, 0, 0.55f}, "Backdrop");
  // The artist's sheet: an orange header (y 40..250 at this size) whose ribbon ends reach about
  // y 297, and the cream body down to about y 1234.
  auto* sheet = b.Image(panel->root, Box(60, 215, 960, 1270), Sprite("hud/result_panel", "ui/panel_rounded"),
                        Color::White(), "Panel");
  ShowTableText(Label(b, sheet, Place::Pixels({120, 90, 720, 110}), "", "title_txt", {64, TextAnchor::MiddleCenter, true}),
                Default::Upgrades);

  // The order matters: capacity and base come first, then the soldier categories, and the loop
  // gets a category's index back as t - 2. Another track put in front would need that offset
  // changed.
  std::vector<UpgradeData*> tracks = {arena.capecity, arena.dataBase};
  for (auto& c : arena.category) tracks.push_back(c.index);
  // Rows are 140 high with a step of 150. The fifth ends at 1040, above the close button at 1075;
  // a sixth would end at 1190 and cover it. A null track is skipped before y moves on, so it
  // leaves no gap.
  float y = 300;
  for (size_t t = 0; t < tracks.size(); ++t) {
    UpgradeData* track = tracks[t];
    if (!track) continue;
    GameObject* rowObj = b.Object(sheet, track->name, Place::Pixels({60, y, 840, 140}));
    Picture(b, rowObj, Place::Fill(), Sprite("ui/white_square"), "Back", Color::FromHex("#d9c08a66"), false);
    auto* row = rowObj->AddComponent<UpgradeSingle>();
    row->data = track;
    auto* picture = Picture(b, rowObj, Place::Pixels({716, 14, 112, 112}), {}, "icon_img");
    row->icon_img = picture;
    auto* title = Label(b, rowObj, Place::Pixels({330, 8, 374, 62}), "", "name_txt",
                        {44, TextAnchor::MiddleRight, true, true, kDarkText, false});
    // A track with soldiers shows two values, the sword's first and the shield's second; the
    // others show one. Columns are laid from the right: the first ends at x 704, the second at
    // 524, each with its icon on the right of the number. value_txt is filled in that same order.
    const bool soldierTrack = !track->mergeSoldiers.empty();
    const char* icons[] = {soldierTrack ? "ui/sword" : (track == arena.capecity ? "merge/melee_1" : "ui/shield"), "ui/shield"};
    const int columns = soldierTrack ? 2 : 1;
    for (int k = 0; k < columns; ++k) {
      const float right = 704 - static_cast<float>(k) * 180;
      Picture(b, rowObj, Place::Pixels({right - 48, 80, 48, 48}), Sprite(icons[k], "ui/circle"), "value_icon");
      row->value_txt.push_back(Label(b, rowObj, Place::Pixels({right - 180, 74, 126, 58}), "", "value_txt",
                                     {38, TextAnchor::MiddleRight, true, false, kDarkText, false}));
    }
    auto* btnImg = b.Image(rowObj, Place::Pixels({16, 16, 280, 108}), Sprite("ui/button_green", "ui/button_frame"),
                           Color::White(), "upgrade_btn");
    auto* btn = btnImg->gameObject().AddComponent<engine::ui::Button>();
    btn->targetGraphic = btnImg;
    row->upgrade_btn = btn;
    row->priceIcon_img = Picture(b, btnImg, Place::Pixels({192, 18, 66, 66}), Sprite("ui/coin"), "priceIcon_img");
    row->price_txt = Label(b, btnImg, Place::Pixels({18, 8, 170, 84}), "", "price_txt",
                           {46, TextAnchor::MiddleCenter, true, false});
    // A soldier row's prices follow the remote "MergeIndexPrice", and so do the arena's purchases.
    // On the panel's own object, which stays active while the list is closed: the choice holds
    // from the first frame, not from the first look at the list.
    if (t >= 2) {
      const size_t c = t - 2;
      // With one price variant or none there is nothing to choose between, so no test is attached
      // and the row keeps the track it was given.
      if (arena.category[c].priceVariants.size() > 1) {
        auto* ab = obj->AddComponent<GaAbTest>();
        ab->upgrader = row;
        ab->datas = arena.category[c].priceVariants;
        // Holds the arena through a Ref, which turns null once the arena is gone, so a choice that
        // arrives late does nothing. The category index is captured by value because the loop's
        // variable will not outlive this call.
        ab->chosen = [board = engine::Ref<MergeManager>(&arena), c](UpgradeData& chosen) {
          if (board) board->UsePriceVariant(c, chosen);
        };
      }
    }
    // The three lists grow together, so one index means the same row in each. It is the row's
    // number, not the track's: a skipped track shifts those after it.
    panel->upgrades.push_back(row);
    panel->titles.push_back(title);
    panel->pictures.push_back(picture);
    y += 150;
  }
  panel->close_btn = BigButton(b, sheet, Box(330, 1075, 300, 110), "hud/big_button_orange", "ui/button_orange", "", "",
                               "close_btn", 48);
  ShowUiText(CaptionOf(panel->close_btn), "Close");
  panel->Hide();
  return panel;
}

// ---- new-soldier banner ----

MergeNewShower* BuildNewShower(Builder& b, Parent canvas) {
  GameObject* obj = b.Object(canvas, "MergeNewShower", Place::Fill());
  auto* shower = obj->AddComponent<MergeNewShower>();
  // Modal: a dim backdrop over everything under the banner takes the touches while it shows.
  auto* modal = b.Image(obj, Place::Fill(), {}, Color{0, 0, 0, 0.45f}, "modal");
  auto* modalBtn = modal->gameObject().AddComponent<engine::ui::Button>();
  modalBtn->targetGraphic = modal;
  modalBtn->colors.pressedColor = Color::White();  // a tap closes it without a flash
  shower->modal = &modal->gameObject();
  shower->modal_btn = modalBtn;
  // Below a tutorial hint at the top of the board (which ends at y 630), so neither covers the other.
  auto* banner = b.Image(obj, Box(260, 650, 560, 653), Sprite("hud/result_panel", "ui/panel_rounded"), Color::White(), "banner");
  auto* click = banner->gameObject().AddComponent<engine::ui::Button>();
  click->targetGraphic = banner;
  shower->Click_btn = click;
  // On the flat of the sheet's ribbon (about y 30..125 at this size), not on its upper rim.
  ShowUiText(Label(b, banner, Place::Pixels({50, 44, 460, 64}), "", "caption", {46, TextAnchor::MiddleCenter, true}),
             "New_soldier");
  // Frame and icon share the centre (280, 240): the frame is 220 wide, the icon 170, which leaves
  // a rim of 25 all round.
  Picture(b, banner, Box(170, 130, 220, 220), Sprite("hud/avatar_frame", "ui/circle"), "frame", Color::White(), false);
  shower->icon_img = Picture(b, banner, Box(195, 155, 170, 170), {}, "icon_img");
  shower->title_txt = Label(b, banner, Place::Pixels({30, 390, 500, 84}), "", "title_txt",
                            {54, TextAnchor::MiddleCenter, true, true, kDarkText, false});
  ShowUiText(Label(b, banner, Place::Pixels({30, 500, 500, 60}), "", "hint",
                   {32, TextAnchor::MiddleCenter, false, true, kDarkText, false}),
             "Tap_to_continue");

  // "Show" pops the banner in; clearing it takes the banner away.
  auto hidden = std::make_shared<engine::AnimationClip>("Hidden", 0.05f, false);
  // The clips find the banner by its object name, so renaming it means changing these paths as
  // well.
  hidden->AddCurve("banner", engine::ClipProperty::Active, engine::Curve::Constant(0));
  auto shown = std::make_shared<engine::AnimationClip>("Shown", 0.3f, false);
  shown->AddCurve("banner", engine::ClipProperty::Active, engine::Curve::Constant(1));
  // Starts at 0.6, overshoots to 1.08 and settles at 1 exactly when the 0.3 s clip ends, so the
  // banner rests at its true size.
  engine::Curve pop({{0, 0.6f}, {0.16f, 1.08f}, {0.3f, 1}});
  shown->AddCurve("banner", engine::ClipProperty::ScaleX, pop);
  shown->AddCurve("banner", engine::ClipProperty::ScaleY, pop);
  // Sits on the outer object, not on the banner: the clips switch the banner off, and an animator
  // on it would go off with it and could not bring it back.
  auto* ani = obj->AddComponent<engine::Animator>();
  ani->AddState("Hidden", hidden);
  ani->AddState("Shown", shown);
  ani->SetDefaultState("Hidden");
  ani->AddBool("Show", false);
  // Neither transition names a source state, so the Show flag alone decides and the banner can be
  // sent away even in the middle of its pop.
  ani->AddTransition({"", "Shown", {{"Show", true}}, false, 1});
  ani->AddTransition({"", "Hidden", {{"Show", false}}, false, 1});
  shower->root = ani;
  // The Hidden clip would also switch it off, but only once the animator runs; doing it here keeps
  // the banner from flashing up before that.
  banner->gameObject().SetActive(false);
  // Comes last so that the buttons, texts and animator are already in place when it runs.
  shower->Init();
  return shower;
}

}  // namespace

// Call it once the screen layers and the win and game-over screens exist. It returns null if the
// layers are missing, so the caller has to check the result.
MergePanel* BuildMergeScreens(engine::Scene& scene, MergeManager& arena) {
  auto& layers = SceneUi::Get();
  if (!layers.screens || !layers.overlay) {
    engine::log::Error("Merge screens: the screen layers are not built yet");
    return nullptr;
  }
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.screens, "MergePanel", Place::Fill());
  auto* panel = obj->AddComponent<MergePanel>();
  BuildBoardView(b, *panel);
  BuildOpponentView(b, *panel);
  BuildBattleView(b, *panel);
  BuildLoading(b, *panel);
  // The footer is optional: when it is not found, mainMenuObj stays null.
  if (auto* footer = layers.Find("footer")) panel->mainMenuObj = &footer->gameObject();
  // The result screens are looked up once, here; one that is added to the scene later will not
  // reach the panel.
  panel->winScreen = scene.FindObjectOfType<Win>(true);
  panel->gameOverScreen = scene.FindObjectOfType<GameOver>(true);
  panel->upgradePanel = BuildUpgradePanel(b, layers.screens, arena);
  BuildNewShower(b, layers.overlay);

  // All three views start hidden, and the loading box was already switched off by its builder, so
  // nothing shows until the panel is told which view to open.
  panel->root->SetActive(false);
  panel->fincMactchObj->SetActive(false);
  panel->reward_obj->SetActive(false);
  // Must follow the builders: it binds the arena to the panel, whose button and label pointers are
  // null until they have run.
  panel->Init(&arena);

  return panel;
}

// The conditions AttachUnlockMerge falls back on when it is given an empty list: each pairs a text
// key with a type and the number for it.
std::vector<UnlockMerge::Level> DefaultUnlockLevels() {
  return {{static_cast<int>(Default::Unlock_Stage_03), UnlockMerge::Type::Stage, 3},
          {static_cast<int>(Default::Timeline_2), UnlockMerge::Type::TimeLine, 1}};
}

// Adds the lock to the feature's own object and builds its cover, caption and red dot as children,
// so they move and disappear with the button.
UnlockMerge* AttachUnlockMerge(engine::Scene& scene, engine::ui::Button& feature, std::vector<UnlockMerge::Level> allows) {
  Builder b = SceneUi::Get().builder(scene);
  GameObject& f = feature.gameObject();
  auto* lock = f.AddComponent<UnlockMerge>();
  lock->allows = allows.empty() ? DefaultUnlockLevels() : std::move(allows);
  lock->btn = &feature;
  // Found by the child name "Icon", the one BigButton uses; a button without such a child simply
  // leaves this field as it was.
  if (auto* iconT = f.transform.Find("Icon")) lock->icon = iconT->gameObject().GetComponent<engine::ui::Image>();
  GameObject* lockObj = b.Object(&f, "Lock_" + f.name, Place::Fill());
  Picture(b, lockObj, Place::At({0.5f, 0}, {84, 84}, {0, 12}), Sprite("ui/lock", "ui/circle"), "lock_img");
  // The caption takes the place of the button's own label while the lock is on.
  Picture(b, lockObj, Place::At({0.5f, 1}, {250, 66}, {0, -6}), Sprite("ui/panel_rounded"), "caption_back",
          Color::FromHex("#16222cf2"), false);
  lock->txt = Label(b, lockObj, Place::At({0.5f, 1}, {236, 54}, {0, -12}), "", "txt", {30});
  lock->lockObj = lockObj;
  // A child of the button and not of the lock cover, so the dot can show whether the cover is on
  // or off.
  lock->notifaction = &Picture(b, &f, Place::At({1, 0}, {40, 40}, {-8, 8}), Sprite("ui/circle"), "notifaction",
                               Color::FromHex("#ff3b30"))
                           ->gameObject();
  // The raw pointer holds because the lock lives on the same object as the button that calls it;
  // removing only the lock component would leave it dangling. Each tap clears the dot after Open
  // has run, whatever Open decided.
  feature.onClick.AddListener([lock] {
    lock->Open(true);
    if (lock->notifaction) lock->notifaction->SetActive(false);
  });
  return lock;
}

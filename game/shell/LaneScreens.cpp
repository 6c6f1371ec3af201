/*
 * Builds the lane's HUD, menu panel, upgrade screen and level strip in code, placing each part by
 * pixels and storing it in the field of the controller that will drive it. The controller sits on
 * an outer object that stays active, while a root below it is switched off at the end, so screens
 * start hidden but their code can still show them. Small helpers make the repeated pieces, such as
 * labels, buttons, tags and rows. Rows and cards that repeat are built once as an inactive pattern
 * and handed to an object pool. Texts are either bound to the language tables or left for the
 * controller to fill.
 */
#include "game/shell/LaneScreens.h"
#include "game/base/ScreenParts.h"

#include <map>
#include <memory>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Builder.h"
#include "game/ads/AdsUnit.h"
#include "game/economy/RewardShower.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"
#include "game/progress/StageItemInfoManager.h"
#include "game/progress/Upgrade.h"
#include "game/progress/UpgradeSingle.h"
#include "game/shell/HudController.h"
#include "game/shell/LaneMenuPanel.h"
#include "game/shell/MainMenu.h"
#include "game/presentation/DefaultTexts.h"
#include "game/shell/ProgressBarScreen.h"
#include "game/base/SceneUi.h"

using engine::Color;
using engine::GameObject;
using engine::ui::Builder;
using engine::ui::Parent;
using engine::ui::Place;
using engine::ui::TextAnchor;
using Korvel::system::Language::LanguageController;
using SpecialData::Language::Default;

namespace LaneScreens {

std::string Text(int key) { return DefaultText(key); }

// The leading :: is needed: without it the name would mean this very function, which would then
// call itself without end.
std::string UiText(const std::string& key) { return ::UiText(key); }

}  // namespace LaneScreens

using ScreenParts::Sprite;
using ScreenParts::Box;
using ScreenParts::Picture;
using ScreenParts::SpriteButton;

namespace {

using LaneScreens::Text;

// What a label shows: a text the screen's code keeps up to date (numbers, names; mostly empty at
// first) or a fixed text of the language table, which the label is then bound to.
struct Caption {
  // Both constructors convert implicitly, so a plain string can be passed where a Caption is
  // expected; it then counts as a text that the screen's code keeps up to date.
  Caption(const char* t) : text(t) {}
  Caption(std::string t) : text(std::move(t)) {}
  std::string text;
  // A set key wins over uiKey in Label, and with neither the label simply keeps text. T() and Ui()
  // below set one of the two.
  std::optional<Default> key;
  std::string uiKey;
};
Caption T(Default d) {
  Caption c("");
  c.key = d;
  return c;
}
Caption Ui(const std::string& key) {
  Caption c("");
  c.uiKey = key;
  return c;
}

const Color kInk = Color::FromHex("#2b2233");
const Color kGold = Color::FromHex("#ffe27a");
// The last two digits are the opacity: d0 is 208 of 255, about 82 percent, so the scene still
// shows faintly through the dark panels.
const Color kShade = Color::FromHex("#1a1420d0");

// Calls fill this struct by position, so a new or moved field changes the meaning of the brace
// lists throughout this code. For example, {44, MiddleRight, true, false, kInk, false} is size 44,
// right-aligned, bold, not right-to-left, ink-coloured and without an outline; wrap keeps its
// default.
struct Look {
  int size = 44;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = false;
  // Right-to-left is the default for words; labels that show numbers and amounts pass false so
  // that their characters keep the usual order.
  bool rtl = true;
  Color color = Color::White();
  bool outline = true;
  bool wrap = false;
};

engine::ui::Text* Label(Builder& b, Parent parent, const Place& place, const Caption& caption, const std::string& name,
                        const Look& look = {}) {
  auto* t = b.Label(parent, place, caption.text, look.size, look.anchor, name);
  t->bold = look.bold;
  t->rtl = look.rtl;
  t->color = look.color;
  t->outline = look.outline;
  t->wrap = look.wrap;
  // Long translations shrink to fit their box instead of running over its edge, but not below size
  // 18.
  t->bestFit = true;
  t->minSize = 18;
  // Binding replaces the text given to the builder above, which is empty for captions made by T()
  // and Ui().
  if (caption.key)
    ShowTableText(t, *caption.key);
  else if (!caption.uiKey.empty())
    ShowUiText(t, caption.uiKey);
  return t;
}

// A big button of the house with an optional icon at its right end.
engine::ui::Button* BigButton(Builder& b, Parent parent, const Place& place, const std::string& sprite, const std::string& fallback,
                              const std::string& icon, const Caption& caption, const std::string& name,
                              int captionSize = 52) {
  // The inner parts are measured from place.size, so the place must carry its size in pixels. For
  // 460 by 140 with an icon, the icon is 86.8 wide and starts at x 342.4; the caption starts at 28
  // and is 303.2 wide, so it ends at 331.2, just before the icon. Without an icon the caption
  // keeps the same margin of a fifth of the height on both sides.
  auto* btn = SpriteButton(b, parent, place, Sprite(sprite, fallback), name);
  const float w = place.size.x, h = place.size.y;
  const float side = h * 0.62f;
  if (!icon.empty())
    Picture(b, btn, Place::Pixels({w - side - h * 0.22f, h * 0.12f, side, side}), Sprite(icon, "ui/circle"), "Icon");
  const float right = icon.empty() ? h * 0.2f : side + h * 0.3f;
  Label(b, btn, Place::Pixels({h * 0.2f, h * 0.06f, w - right - h * 0.2f, h * 0.74f}), caption, "Text",
        {captionSize, TextAnchor::MiddleCenter, true});
  return btn;
}

// An amount with its currency icon on the cream tag.
CurrencyGroupShower_Item* PriceTag(Builder& b, Parent parent, const Place& place, const std::string& name) {
  // Sizes follow the tag: at 300 by 96 the number takes x 48 to 183, the icon starts at 186 and is
  // about 63 wide, and the text size is 49 after the fraction is cut off. The item component sits
  // on the background itself, so hiding its object hides the whole tag.
  auto* bg = Picture(b, parent, place, Sprite("hud/price_tag", "ui/panel_rounded"), name, Color::White(), false);
  const float w = place.size.x, h = place.size.y;
  auto* item = bg->gameObject().AddComponent<CurrencyGroupShower_Item>();
  item->icon_img = Picture(b, bg, Place::Pixels({w * 0.62f, h * 0.12f, h * 0.66f, h * 0.66f}), Sprite("ui/coin"), "icon_img");
  item->count_Txt = Label(b, bg, Place::Pixels({w * 0.16f, h * 0.04f, w * 0.45f, h * 0.78f}), "", "count_Txt",
                          {static_cast<int>(h * 0.52f), TextAnchor::MiddleRight, true, false, kInk, false});
  return item;
}

// A red dot on a corner: something is ready.
GameObject* Mark(Builder& b, Parent parent, const Place& place, const std::string& name) {
  return &Picture(b, parent, place, Sprite("ui/circle"), name, Color::FromHex("#ff3b30"))->gameObject();
}

std::shared_ptr<engine::AnimationClip> PulseClip(const std::string& name, float amount, float seconds) {
  auto clip = std::make_shared<engine::AnimationClip>(name, seconds, true);
  engine::Curve c({{0, 1}, {seconds / 2, 1 + amount}, {seconds, 1}});
  clip->AddCurve("", engine::ClipProperty::ScaleX, c);
  clip->AddCurve("", engine::ClipProperty::ScaleY, c);
  return clip;
}

// ---- HUD ----

CardSelectShower* BuildSoldierButton(Builder& b, Parent parent) {
  // Makes the pattern card for the HUD's pool. The outer object is the cell that the row arranges;
  // the visible card, its button and its animator sit on a child, so the pulse scales the card and
  // leaves the cell alone.
  GameObject* obj = b.Object(parent, "CardSelectShower", Box(0, 0, 300, 296));
  auto* shower = obj->AddComponent<CardSelectShower>();
  auto* card = b.Image(obj, Place::Fill(), Sprite("hud/soldier_card", "ui/panel_rounded"), Color::White(), "btn");
  auto* btn = card->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = card;
  btn->colors.disabledColor = Color::FromHex("#8a8a8aff");
  shower->btn = btn;
  shower->icon_img = Picture(b, card, Place::Pixels({40, 22, 220, 190}), {}, "icon_img");
  // The shade shrinks upwards as the food fills.
  shower->cooldown_img = b.FilledImage(card, Place::Pixels({18, 14, 264, 206}), Sprite("ui/panel_rounded"),
                                       engine::ui::Image::FillMethod::Vertical, 0, "cooldown_img");
  shower->cooldown_img->color = Color{0.05f, 0.04f, 0.08f, 0.55f};
  // The shade covers most of the card, so it must not catch the touches meant for the button
  // beneath it.
  shower->cooldown_img->raycastTarget = false;
  auto* tag = Picture(b, card, Place::Pixels({40, 214, 220, 70}), Sprite("hud/price_tag", "ui/panel_rounded"), "tag",
                      Color::White(), false);
  Picture(b, tag, Place::Pixels({140, 8, 54, 54}), Sprite("hud/icon_food", "ui/circle"), "food_icon");
  shower->power_txt = Label(b, tag, Place::Pixels({20, 4, 116, 62}), "", "power_txt",
                            {44, TextAnchor::MiddleRight, true, false, kInk, false});
  // Ready buttons breathe; waiting ones stand still.
  auto* ani = card->gameObject().AddComponent<engine::Animator>();
  // Wait has no curves and is the default, so a fresh card stands still until its controller
  // switches it to Normal.
  ani->AddState("Wait", std::make_shared<engine::AnimationClip>("Wait", 1.f, true));
  ani->AddState("Normal", PulseClip("Normal", 0.04f, 0.9f));
  ani->SetDefaultState("Wait");
  shower->ani = ani;
  // The pattern itself must not show up in the row, so it is switched off once it is complete.
  obj->SetActive(false);
  return shower;
}

// A video offer of the battle: the video mark at the left, what it gives in the middle, the
// item's icon at the right.
AdsUnit* VideoOffer(Builder& b, Parent parent, const Place& place, const std::string& icon, const std::string& name) {
  // The two icons are squares of 0.7 of the height, and the amount gets what is left between them.
  // At 330 by 96 the left icon ends at about 83, the amount runs from 96 to 234 and the right icon
  // starts at about 247.
  auto* btn = SpriteButton(b, parent, place, Sprite("hud/big_button_green", "ui/button_green"), name);
  btn->colors.disabledColor = Color::FromHex("#8a8a8aff");
  const float w = place.size.x, h = place.size.y;
  const float side = h * 0.7f;
  Picture(b, btn, Place::Pixels({h * 0.16f, h * 0.1f, side, side}), Sprite("hud/icon_video", "ui/arrow"), "video_img");
  Picture(b, btn, Place::Pixels({w - side - h * 0.16f, h * 0.1f, side, side}), Sprite(icon, "ui/circle"), "icon_img");
  auto* amount = Label(b, btn, Place::Pixels({side + h * 0.3f, h * 0.06f, w - 2 * side - h * 0.6f, h * 0.74f}), "???",
                       "Shower_txt", {static_cast<int>(h * 0.5f), TextAnchor::MiddleCenter, true, false});
  auto* unit = btn->gameObject().AddComponent<AdsUnit>();
  unit->button = btn;
  unit->Shower_txt = amount;
  return unit;
}

}  // namespace

// Builds the battle's HUD and fills the controller's fields; the caller still has to set its
// level. Positions assume a screen 1080 wide and 1920 high. The top row takes x 20 to 144 for
// pause, 290 to 790 for the wave and 810 to 1060 for the coins, so a wider panel there runs into
// its neighbour.
HudController* LaneScreens::BuildHud(engine::Scene& scene) {
  auto& layers = SceneUi::Get();
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.screens, "HudController", Place::Fill());
  auto* hud = obj->AddComponent<HudController>();
  // What the player sees hangs under root, so the HUD can be hidden without switching off the
  // controller beside it.
  hud->root = b.Object(obj, "root", Place::Fill());

  // Top row under the header: pause at the left, the wave in the middle, the coins at the right.
  hud->pause_btn = SpriteButton(b, hud->root, Box(20, 220, 124, 124), Sprite("hud/icon_pause", "ui/button_gray"), "lanePause_btn");
  auto* wave = Picture(b, hud->root, Box(290, 218, 500, 132), Sprite("ui/panel_rounded"), "wave", kShade, false);
  Label(b, wave, Place::Pixels({300, 10, 180, 56}), Ui("Wave"), "caption", {38, TextAnchor::MiddleRight});
  // The number stands left of its caption, because the line is read from right to left: the word
  // at 300 to 480, then the number at 214 to 304, then the enemy count near the left edge.
  hud->wave_txt = Label(b, wave, Place::Pixels({214, 8, 90, 60}), "1", "laneWave_txt", {46, TextAnchor::MiddleCenter, true, false, kGold});
  Picture(b, wave, Place::Pixels({20, 14, 52, 52}), Sprite("hud/skull", "ui/circle"), "enemy_icon");
  hud->countEnemy_txt = Label(b, wave, Place::Pixels({78, 8, 120, 60}), "0", "laneCountEnemy_txt",
                              {42, TextAnchor::MiddleLeft, true, false});
  Picture(b, wave, Place::Pixels({22, 78, 456, 36}), Sprite("hud/health_bar_back"), "bar_back", Color::White(), false);
  // Track and fill use the same rectangle, so a full bar covers its track exactly. Both have to be
  // moved together; the food meter below and the strip's bars are made in the same way.
  hud->waveBar_img = b.FilledImage(wave, Place::Pixels({22, 78, 456, 36}), Sprite("hud/health_bar_fill"),
                                   engine::ui::Image::FillMethod::Horizontal, 0, "waveBar_img");
  hud->waveBar_img->color = Color::FromHex("#f5a623");
  hud->waveBar_img->raycastTarget = false;

  auto* money = Picture(b, hud->root, Box(810, 218, 250, 104), Sprite("ui/panel_rounded"), "money", kShade, false);
  Picture(b, money, Place::Pixels({164, 14, 76, 76}), Sprite("ui/coin", "ui/circle"), "icon");
  hud->money_txt = Label(b, money, Place::Pixels({14, 8, 146, 88}), "0", "laneMoney_txt",
                         {54, TextAnchor::MiddleCenter, true, false, kGold});
  Label(b, hud->root, Box(790, 324, 290, 40), T(Default::Coins_collected), "money_caption", {28});

  // The food meter over the soldier buttons.
  GameObject* meter = b.Object(hud->root, "playerEnergy", Box(90, 1478, 900, 86));
  Picture(b, meter, Place::Fill(), Sprite("ui/panel_rounded"), "back", kShade, false);
  auto* bar = meter->AddComponent<ProgresBar>();
  Picture(b, meter, Place::Pixels({110, 22, 660, 42}), Sprite("hud/health_bar_back"), "track", Color::White(), false);
  bar->progesBar = b.FilledImage(meter, Place::Pixels({110, 22, 660, 42}), Sprite("hud/health_bar_fill"),
                                 engine::ui::Image::FillMethod::Horizontal, 0, "progesBar");
  bar->progesBar->color = Color::FromHex("#8bd346");
  bar->progesBar->raycastTarget = false;
  Picture(b, meter, Place::Pixels({796, 6, 76, 76}), Sprite("hud/icon_food", "ui/circle"), "food_icon");
  bar->value_txt = Label(b, meter, Place::Pixels({14, 6, 90, 74}), "0", "value_txt",
                         {50, TextAnchor::MiddleCenter, true, false, kGold});
  hud->playerEnergy = bar;
  // More than one food a second: the chevrons run along the bar.
  auto* fast = Picture(b, meter, Place::Pixels({560, 16, 200, 54}), Sprite("hud/speed_max", "ui/arrow"), "speedMax_img");
  {
    auto* ani = fast->gameObject().AddComponent<engine::Animator>();
    ani->AddState("Run", PulseClip("Run", 0.15f, 0.6f));
  }
  hud->speedMax_img = fast;

  // The battle's two video offers, on the grass between the lane and the food meter: a faster
  // battle at the left, more food at the right, over the meter's food end.
  hud->timeUp_ads = VideoOffer(b, hud->root, Box(40, 1370, 330, 96), "hud/speed_max", "TimeUp_Video");
  hud->extraFood_ads = VideoOffer(b, hud->root, Box(710, 1370, 330, 96), "hud/icon_food", "ExtraFood_Video");

  // The soldier buttons, the first at the right.
  GameObject* row = b.Object(hud->root, "showers", Box(40, 1584, 1000, 300));
  auto* layout = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->spacing = 34;
  layout->childAlignment = TextAnchor::MiddleCenter;
  layout->reverseArrangement = true;
  CardSelectShower* first = BuildSoldierButton(b, row);
  // The pool takes the inactive card as its pattern and the row as parent, so cards taken from it
  // are lined up by the layout group.
  hud->poolShowers = Korvel::Tool::ObjectPool<CardSelectShower>(first, &row->transform, 3, false);

  // The pause panel, over everything.
  hud->pausePanel = b.Object(layers.popups, "lanePausePanel", Place::Fill());
  b.Image(hud->pausePanel, Place::Fill(), {}, Color{0, 0, 0, 0.6f}, "Backdrop");
  auto* sheet = b.Image(hud->pausePanel, Box(190, 560, 700, 760), Sprite("hud/result_panel", "ui/panel_rounded"),
                        Color::White(), "Panel");
  Label(b, sheet, Place::Pixels({90, 46, 520, 100}), T(Default::Pause), "lanePauseTitle_txt", {64, TextAnchor::MiddleCenter, true});
  // The two buttons are centred on a sheet 700 wide: (700 - 440) / 2 gives x 130. With a height of
  // 140 and tops at 260 and 460 there are 60 pixels between them.
  hud->continue_btn = BigButton(b, sheet, Box(130, 260, 440, 140), "hud/big_button_green", "ui/button_green", "",
                                T(Default::Continu), "laneContinue_btn", 56);
  hud->mainMenu_btn = BigButton(b, sheet, Box(130, 460, 440, 140), "hud/big_button_orange", "ui/button_orange", "",
                                T(Default::Mainmenu), "laneMainMenu_btn", 50);
  hud->pausePanel->SetActive(false);
  hud->root->SetActive(false);
  return hud;
}

// Works on two places at once: the way in goes to the general screen layer, and the rest goes
// inside the main menu's own object. It also fills the menu's wave text and arrows, so the given
// MainMenu is changed as well as the returned panel.
LaneMenuPanel* LaneScreens::BuildMenu(engine::Scene& scene, MainMenu& menu) {
  auto& layers = SceneUi::Get();
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.screens, "LaneMenuPanel", Place::Fill());
  auto* panel = obj->AddComponent<LaneMenuPanel>();
  // LaneMenuPanel prints the bare key number when this function is not set, so it has to be there
  // before the first Refresh().
  panel->localize = [](int key) { return Text(key); };
  // Without a footer the pointer stays null, and the panel then takes the tab bar as visible when
  // it decides whether to show its button.
  if (auto* footer = layers.Find("footer")) panel->footer = &footer->gameObject();

  // The way in, on the arena's board under the missions and achievements at the right.
  panel->campaign_btn = SpriteButton(b, obj, Box(740, 410, 320, 110), Sprite("hud/big_button_orange", "ui/button_orange"),
                                     "campaign_btn");
  Picture(b, panel->campaign_btn, Place::Pixels({224, 10, 84, 84}), Sprite("hud/icon_castle", "ui/shield"), "Icon");
  // The word alone is a first filling; Refresh() replaces it with the word and the number of the
  // era.
  panel->campaign_txt = Label(b, panel->campaign_btn, Place::Pixels({20, 8, 200, 80}), Text(static_cast<int>(Default::Timeline)), "campaign_txt",
                              {46, TextAnchor::MiddleCenter, true});
  panel->campaignMark = Mark(b, panel->campaign_btn, Place::At({0, 0}, {44, 44}, {4, 4}), "notifReadyEvolve2");
  panel->campaignMark->SetActive(false);
  // The panel's LateUpdate() switches the button on when the arena's board is shown. That works
  // because the panel component sits on the parent object and keeps running while the button is
  // off.
  panel->campaign_btn->gameObject().SetActive(false);

  // The lane's menu: the stage card, the wave arrows, the upgrade screen and the lane's coins.
  GameObject* main = menu.main;
  // Without the menu's main object the panel has just its way in. Its other widgets stay null,
  // which Refresh() and Init() test for, and there is no coin slot, so no counter appears.
  if (!main) return panel;
  auto* card = Picture(b, main, Box(160, 26, 760, 300), Sprite("ui/panel_rounded"), "stage_card", kShade, false);
  panel->era_txt = Label(b, card, Place::Pixels({200, 12, 360, 64}), "", "era_txt", {44, TextAnchor::MiddleCenter, true, true, kGold});
  panel->stage_img = Picture(b, card, Place::Pixels({560, 80, 180, 180}), {}, "stage_img");
  panel->stage_txt = Label(b, card, Place::Pixels({40, 96, 500, 80}), "", "stage_txt", {60, TextAnchor::MiddleRight, true});
  panel->age_txt = Label(b, card, Place::Pixels({40, 184, 500, 60}), "", "age_txt", {40, TextAnchor::MiddleRight});

  auto* selector = Picture(b, main, Box(240, 352, 600, 150), Sprite("ui/panel_rounded"), "wave_selector", kShade, false);
  Label(b, selector, Place::Pixels({170, 4, 260, 50}), Ui("Wave"), "caption", {36});
  menu.wave_txt = Label(b, selector, Place::Pixels({160, 52, 280, 86}), "1 / 1", "laneMenuWave_txt",
                        {60, TextAnchor::MiddleCenter, true, false, kGold});
  // Right to left: the next wave is to the left.
  menu.prev_btn = SpriteButton(b, selector, Box(476, 22, 108, 108), Sprite("hud/arrow_button", "ui/arrow"), "prev_btn");
  // The arrows take x 16 to 124 and 476 to 584, and the text between them runs from 160 to 440.
  menu.next_btn = SpriteButton(b, selector, Box(16, 22, 108, 108), Sprite("hud/arrow_button_left", "ui/arrow"), "next_btn");
  // An arrow that leads nowhere fades to 30 percent opacity but keeps its place, so the selector
  // does not jump.
  for (auto* arrow : {menu.prev_btn, menu.next_btn}) arrow->colors.disabledColor = Color{1, 1, 1, 0.3f};

  panel->upgrade_btn = BigButton(b, main, Box(20, 1296, 250, 128), "hud/big_button_blue", "ui/button_blue", "hud/icon_evolve",
                                 T(Default::Evolution), "lane_upgrade_btn", 44);
  panel->evolveMark = Mark(b, panel->upgrade_btn, Place::At({0, 0}, {44, 44}, {4, 4}), "notifReadyEvolve1");
  panel->evolveMark->SetActive(false);
  // An empty place holder: BuildLaneCounters puts the counter into it later, and flying coins aim
  // at it. Both find it by this name, so a new name must be changed there too.
  b.Object(main, "LaneCoinSlot", Box(820, 1316, 240, 90));
  return panel;
}

namespace {

// Makes the pattern row for the upgrade screen's pool. Picture and name are common to both states;
// the numbers hang under Unlock_obj and the price button under lock_obj. These two fill the same
// area, so the row is meant to show one of them at a time.
UnlockItem* BuildSoldierRow(Builder& b, Parent parent) {
  GameObject* rowObj = b.Object(parent, "UnlockItem", Place::Pixels({0, 0, 840, 150}));
  Picture(b, rowObj, Place::Fill(), Sprite("ui/white_square"), "Back", Color::FromHex("#d9c08a66"), false);
  auto* row = rowObj->AddComponent<UnlockItem>();
  row->icon_img = Picture(b, rowObj, Place::Pixels({712, 12, 120, 126}), {}, "icon_img");
  row->name_txt = Label(b, rowObj, Place::Pixels({330, 10, 370, 60}), "", "name_txt",
                        {44, TextAnchor::MiddleRight, true, true, kInk, false});
  row->Unlock_obj = b.Object(rowObj, "Unlock_obj", Place::Fill());
  // The table holds the address of each text field, so the loop can build a label and store it in
  // the right member of the row.
  struct Stat {
    const char* icon;
    engine::ui::Text** text;
  };
  const Stat stats[] = {{"ui/shield", &row->hp_txt}, {"ui/sword", &row->damage_txt}, {"hud/icon_food", &row->power_txt}};
  for (int k = 0; k < 3; ++k) {
    // Columns go from right to left in steps of 170. The first has its icon at 652 to 698 and its
    // number at 530 to 648; the second starts from 530 and the third from 360, so its number
    // reaches down to x 190.
    const float right = 700 - static_cast<float>(k) * 170;
    Picture(b, row->Unlock_obj, Place::Pixels({right - 48, 84, 46, 46}), Sprite(stats[k].icon, "ui/circle"), "icon");
    *stats[k].text = Label(b, row->Unlock_obj, Place::Pixels({right - 170, 78, 118, 58}), "", "value_txt",
                           {38, TextAnchor::MiddleRight, true, false, kInk, false});
  }
  row->lock_obj = b.Object(rowObj, "lock_obj", Place::Fill());
  Picture(b, row->lock_obj, Place::Pixels({640, 70, 60, 60}), Sprite("ui/lock", "ui/circle"), "lock_img");
  auto* btnImg = b.Image(row->lock_obj, Place::Pixels({16, 20, 300, 110}), Sprite("ui/button_green", "ui/button_frame"),
                         Color::White(), "unlock_btn");
  auto* btn = btnImg->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = btnImg;
  row->unlock_btn = btn;
  // The price component sits on the button's image, so price and button appear and vanish together
  // with lock_obj.
  auto* price = btnImg->gameObject().AddComponent<CurrencyGroupShower_Item>();
  price->icon_img = Picture(b, btnImg, Place::Pixels({206, 20, 70, 70}), Sprite("ui/coin"), "icon_img");
  price->count_Txt = Label(b, btnImg, Place::Pixels({18, 10, 180, 88}), "", "count_Txt",
                           {46, TextAnchor::MiddleCenter, true, false});
  row->priceShower = price;
  rowObj->SetActive(false);
  return row;
}

// Unlike the soldier row this one is no pattern: the screen has one row for the base and one for
// the food, so it stays active. The same icon is used large at the right edge and small beside the
// value.
UpgradeSingle* BuildTrackRow(Builder& b, Parent parent, const std::string& name, const std::string& icon, float y) {
  GameObject* rowObj = b.Object(parent, name, Place::Pixels({60, y, 840, 140}));
  Picture(b, rowObj, Place::Fill(), Sprite("ui/white_square"), "Back", Color::FromHex("#d9c08a66"), false);
  auto* row = rowObj->AddComponent<UpgradeSingle>();
  row->icon_img = Picture(b, rowObj, Place::Pixels({716, 14, 112, 112}), Sprite(icon, "ui/circle"), "icon_img");
  row->name_txt = Label(b, rowObj, Place::Pixels({330, 8, 374, 62}), "", "name_txt",
                        {44, TextAnchor::MiddleRight, true, true, kInk, false});
  Picture(b, rowObj, Place::Pixels({656, 80, 48, 48}), Sprite(icon, "ui/circle"), "value_icon");
  // The component takes a list of value texts; this row gives it a single one.
  row->value_txt.push_back(Label(b, rowObj, Place::Pixels({470, 74, 180, 58}), "", "value_txt",
                                 {38, TextAnchor::MiddleRight, true, false, kInk, false}));
  auto* btnImg = b.Image(rowObj, Place::Pixels({16, 16, 280, 108}), Sprite("ui/button_green", "ui/button_frame"),
                         Color::White(), "upgrade_btn");
  auto* btn = btnImg->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = btnImg;
  row->upgrade_btn = btn;
  row->priceIcon_img = Picture(b, btnImg, Place::Pixels({192, 18, 66, 66}), Sprite("ui/coin"), "priceIcon_img");
  row->price_txt = Label(b, btnImg, Place::Pixels({18, 8, 170, 84}), "", "price_txt", {46, TextAnchor::MiddleCenter, true, false});
  return row;
}

CurrencyGroupShower_Item* StageBox(Builder& b, Parent parent, const Place& place, const std::string& name) {
  auto* bg = Picture(b, parent, place, Sprite("ui/white_square"), name, Color::FromHex("#d9c08a88"), false);
  auto* item = bg->gameObject().AddComponent<CurrencyGroupShower_Item>();
  // Every inner size comes from the width, so the box is meant to be square. At 300 the picture is
  // 240 wide from (30, 20), and the text runs from y 270 to 340, a little below the box. With the
  // boxes at y 20 of the panel that ends at 360, above the hint at 380.
  const float w = place.size.x;
  item->icon_img = Picture(b, bg, Place::Pixels({30, 20, w - 60, w - 60}), {}, "icon_img");
  item->count_Txt = Label(b, bg, Place::Pixels({10, w - 30, w - 20, 70}), "", "count_Txt",
                          {40, TextAnchor::MiddleCenter, true, true, kInk, false});
  return item;
}

}  // namespace

// Builds one sheet with two tabs and three panels that share the same area; the controller chooses
// which panel is seen. It also supplies the functions through which the controller reads and
// stores texts, while the timeline and the strip are set by the caller afterwards.
Upgrade* LaneScreens::BuildUpgrade(engine::Scene& scene) {
  auto& layers = SceneUi::Get();
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.screens, "Upgrade", Place::Fill());
  auto* up = obj->AddComponent<Upgrade>();
  up->localize = [](int key) { return Text(key); };
  // Stores a text under a key in the language controller; without a controller the text is
  // dropped.
  up->setText = [](int key, const std::string& text) {
    if (auto* lang = LanguageController::instance.get()) lang->SetString(key, text);
  };
  up->root = b.Object(obj, "root", Place::Fill());
  // The backdrop starts below the header and stops above the footer, so both bars keep their
  // normal look while the screen is open.
  b.Image(up->root, Place::Pixels({0, SceneUi::kHeaderHeight, 1080, 1920 - SceneUi::kHeaderHeight - SceneUi::kFooterHeight}),
          {}, Color{0, 0, 0, 0.6f}, "Backdrop");
  auto* sheet = b.Image(up->root, Box(60, 215, 960, 1440), Sprite("hud/result_panel", "ui/panel_rounded"), Color::White(), "Panel");
  up->title_txt = Label(b, sheet, Place::Pixels({140, 90, 680, 110}), Text(static_cast<int>(Default::Upgrades)), "laneUpgradeTitle_txt",
                        {60, TextAnchor::MiddleCenter, true});

  // The two tabs under the ribbon; the chosen one is disabled but must read as chosen.
  auto tab = [&](const Caption& caption, float x, const std::string& name) {
    auto* btn = BigButton(b, sheet, Box(x, 300, 400, 110), "hud/tab_button", "ui/button_blue", "", caption, name, 46);
    btn->colors.disabledColor = Color::White();  // the chosen tab shows its own sprite, not a grey
    return btn;
  };
  // The plain sprite is the one the tabs were built with, so a tab that loses the selection looks
  // as it did at first. If the sprite in the lambda changes, this line has to change too.
  up->tabSprite = Sprite("hud/tab_button", "ui/button_blue");
  up->tabSelectedSprite = Sprite("hud/tab_button_selected", "ui/button_orange");
  up->upgrade_btn = tab(T(Default::Upgrade), 500, "laneUpgradeTab_btn");
  up->evolation_btn = tab(T(Default::Evolution), 60, "laneEvolutionTab_btn");

  // Upgrade tab: the soldiers, then the base and the food.
  up->upgradePanel = b.Object(sheet, "upgradePanel", Place::Pixels({0, 430, 960, 800}));
  // Three rows of 150 with two gaps of 12 need 474 of the 480 pixels. The track rows follow at 500
  // and 652, and the last ends at 792 in a panel 800 high, so a fourth soldier row has no room
  // here.
  GameObject* rows = b.Object(up->upgradePanel, "soldiers", Place::Pixels({60, 0, 840, 480}));
  auto* column = rows->AddComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = 12;
  UnlockItem* first = BuildSoldierRow(b, rows);
  up->poolItems = Korvel::Tool::ObjectPool<UnlockItem>(first, &rows->transform, 3, false);
  up->hp = BuildTrackRow(b, up->upgradePanel, "hp", "ui/shield", 500);
  up->power = BuildTrackRow(b, up->upgradePanel, "power", "hud/icon_food", 652);

  // Evolution tab: this stage, the next one and the price.
  up->evolationPanel = b.Object(sheet, "evolationPanel", Place::Pixels({0, 430, 960, 800}));
  // The boxes cover x 560 to 860 and 100 to 400, which leaves 160 pixels between them for the
  // arrow of 140.
  up->stage_01 = StageBox(b, up->evolationPanel, Box(560, 20, 300, 300), "stage_01");
  up->stage_02 = StageBox(b, up->evolationPanel, Box(100, 20, 300, 300), "stage_02");
  // From the current stage (right) to the next (left).
  Picture(b, up->evolationPanel, Box(410, 120, 140, 100), Sprite("hud/evolve_arrow", "ui/arrow"), "arrow");
  Label(b, up->evolationPanel, Place::Pixels({80, 380, 800, 70}), T(Default::Evolve_to_unlock_better_units), "hint",
        {38, TextAnchor::MiddleCenter, false, true, kInk, false});
  Label(b, up->evolationPanel, Place::Pixels({80, 450, 800, 60}), T(Default::Evolving_will_reset_your_progress), "warning",
        {32, TextAnchor::MiddleCenter, false, true, Color::FromHex("#b8392e"), false});
  // The price stands at y 530 to 626 and the button starts at 650. The panel for the next era uses
  // the same two heights, so price and button do not jump when the panels change.
  up->priceEvolve = PriceTag(b, up->evolationPanel, Box(330, 530, 300, 96), "priceEvolve");
  up->evolve_btn = BigButton(b, up->evolationPanel, Box(250, 650, 460, 140), "hud/big_button_green", "ui/button_green",
                             "hud/icon_evolve", T(Default::Evolve), "evolve_btn", 52);

  // At the last stage: the way to the next era.
  up->changeTimeLinePanel = b.Object(sheet, "changeTimeLinePanel", Place::Pixels({0, 430, 960, 800}));
  Picture(b, up->changeTimeLinePanel, Box(330, 20, 300, 300), Sprite("hud/icon_castle", "ui/shield"), "era_img");
  Label(b, up->changeTimeLinePanel, Place::Pixels({80, 360, 800, 120}), T(Default::Detail_Travel), "detail",
        {40, TextAnchor::MiddleCenter, false, true, kInk, false, true});
  up->priceNextTimeLine = PriceTag(b, up->changeTimeLinePanel, Box(330, 530, 300, 96), "priceNextTimeLine");
  up->nextTimeline_btn = BigButton(b, up->changeTimeLinePanel, Box(200, 650, 560, 140), "hud/big_button_orange",
                                   "ui/button_orange", "", T(Default::Travel_To_Next_Timeline), "nextTimeline_btn", 46);

  // The close button belongs to the sheet and not to a panel, so it stays in reach whichever panel
  // is shown. It starts at 1260, below the panels' end at 1230.
  up->close_btn = BigButton(b, sheet, Box(330, 1260, 300, 110), "hud/big_button_blue", "ui/button_blue", "",
                            Ui("Close"), "laneUpgradeClose_btn", 48);
  up->root->SetActive(false);
  return up;
}

// Builds the strip that shows a soldier track level by level. It goes into the popup layer because
// it is opened on top of other screens, both the upgrade screen and the arena's upgrade rows. Its
// entries come from a pool whose pattern is made here.
StageItemInfoManager* LaneScreens::BuildStrip(engine::Scene& scene) {
  auto& layers = SceneUi::Get();
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.popups, "StageItemInfoManager", Place::Fill());
  auto* strip = obj->AddComponent<StageItemInfoManager>();
  strip->root = b.Object(obj, "root", Place::Fill());
  b.Image(strip->root, Place::Fill(), {}, Color{0, 0, 0, 0.7f}, "Backdrop");
  auto* panel = Picture(b, strip->root, Box(40, 560, 1000, 820), Sprite("ui/panel_rounded"), "Panel",
                        Color::FromHex("#fff6e0"), false);
  auto* scroll = b.ScrollView(panel, Place::Pixels({30, 40, 940, 560}), false, 20, "scroll");
  scroll->horizontal = true;
  scroll->vertical = false;
  // Levels run from left to right, as the scroll position counts.
  if (auto* rowLayout = scroll->content->gameObject().GetComponent<engine::ui::HorizontalLayoutGroup>()) {
    rowLayout->reverseArrangement = false;
    rowLayout->childAlignment = TextAnchor::MiddleLeft;
  }
  // The content is tied to the left edge, so that the start of the scroll range and the first
  // level are at the same end.
  Place::Left(0).ApplyTo(*scroll->content);
  strip->scroll = scroll;
  strip->content = scroll->content.get();
  // This must follow the entry's width and the scroll view's spacing: 280 + 20 = 300, so the third
  // entry starts at 600. If one of them changes and this does not, positions worked out from it
  // drift further with each entry.
  strip->entryWidth = 300;  // 280 wide and the spacing

  GameObject* e = b.Object(&scroll->content->transform(), "StageItemInfoController", Place::Pixels({0, 0, 280, 560}));
  auto* item = e->AddComponent<StageItemInfoController>();
  // The bar to the previous entry runs left of the picture.
  item->bar_obj = b.Object(e, "bar", Place::Pixels({-30, 120, 60, 24}));
  Picture(b, item->bar_obj, Place::Fill(), Sprite("hud/health_bar_back"), "track", Color::White(), false);
  item->progesBar_img = b.FilledImage(item->bar_obj, Place::Fill(), Sprite("hud/health_bar_fill"),
                                      engine::ui::Image::FillMethod::Horizontal, 0, "progesBar_img");
  item->progesBar_img->color = Color::FromHex("#f5a623");
  Picture(b, e, Box(30, 10, 220, 240), Sprite("hud/avatar_frame", "ui/circle"), "frame", Color::White(), false);
  item->icon_img = Picture(b, e, Box(50, 30, 180, 200), {}, "icon_img");
  // The star is added after the frame and the picture, so it lies over their upper right corner.
  item->item_img = Picture(b, e, Box(200, 10, 60, 60), Sprite("hud/star", "ui/circle"), "item_img");
  item->name_txt = Label(b, e, Place::Pixels({0, 260, 280, 70}), "", "name_txt", {42, TextAnchor::MiddleCenter, true, true, kInk, false});
  item->age_txt = Label(b, e, Place::Pixels({0, 330, 280, 56}), "", "age_txt", {34, TextAnchor::MiddleCenter, false, true, kInk, false});
  item->detial_txt = Label(b, e, Place::Pixels({0, 390, 280, 160}), "", "detial_txt",
                           {28, TextAnchor::UpperCenter, false, true, kInk, false, true});
  {
    auto clip = std::make_shared<engine::AnimationClip>("Show", 0.4f, false);
    // The picture pops from 0.8 to 1.15 and settles at exactly 1, the normal size, because Idle
    // has no curves that would correct it afterwards. The path "icon_img" is the name given to the
    // picture above and must stay the same.
    engine::Curve pop({{0, 0.8f}, {0.2f, 1.15f}, {0.4f, 1}});
    clip->AddCurve("icon_img", engine::ClipProperty::ScaleX, pop);
    clip->AddCurve("icon_img", engine::ClipProperty::ScaleY, pop);
    auto* ani = e->AddComponent<engine::Animator>();
    ani->AddState("Idle", std::make_shared<engine::AnimationClip>("Idle", 1.f, true));
    ani->AddState("Show", clip);
    ani->SetDefaultState("Idle");
    ani->AddTransition({"Show", "Idle", {}, true, 1});
    item->ani = ani;
  }
  e->SetActive(false);
  // The pattern lies inside the scroll content, which is also the parent given to the pool, so
  // entries taken from it fall into the row layout. It is switched off first and takes no place
  // there itself.
  strip->items = Korvel::Tool::ObjectPool<StageItemInfoController>(item, &scroll->content->transform(), 12, false);
  strip->continue_btn = BigButton(b, panel, Box(330, 650, 340, 120), "hud/big_button_green", "ui/button_green", "",
                                  Ui("OK"), "stripContinue_btn", 50);
  strip->root->SetActive(false);
  return strip;
}

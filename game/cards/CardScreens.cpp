/*
 * Builds the object tree of the card screen once and hands its parts to the controller through
 * pointers. BuildCardScreens needs the screen and popup layers to exist; it creates the controller
 * first, then the multipliers, the grid of owned cards, the two buy buttons and the panel of drawn
 * cards under one root, and the detail panel in the popup layer. Both card pools are made from a
 * template tile that BuildTile lays out. Texts that depend on a card start empty, and
 * CardInfo::Show fills those of the detail panel.
 */
#include "game/cards/CardScreens.h"
#include "game/base/ScreenParts.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/SceneUi.h"
#include "game/cards/CardController.h"
#include "game/cards/CardInfo.h"
#include "game/cards/CardShower.h"
#include "game/economy/RewardShower.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"

using engine::Color;
using engine::GameObject;
using engine::ui::Builder;
using engine::ui::Parent;
using engine::ui::Place;
using engine::ui::TextAnchor;
using SpecialData::Language::Default;
using ScreenParts::Sprite;
using ScreenParts::Box;
using ScreenParts::Picture;
using ScreenParts::Label;
using ScreenParts::Look;
using ScreenParts::SpriteButton;

namespace {

// Dark ink for text on light backs such as the price tag and the detail sheet; the gold below is
// for the multiplier numbers on their dark panels.
const Color kInk = Color::FromHex("#3a2a1a");
const Color kGold = Color::FromHex("#ffe27a");

// Every caption from the language table (built after it is read).
std::string Ui(const std::string& key) { return UiText(key); }
// Captions named by the Default enum come through here, those with a string key through Ui.
std::string Text(Default d) { return DefaultText(d); }

// A pop that grows from small past full size and settles, on the animator's own object.
std::shared_ptr<engine::AnimationClip> PopClip(const std::string& name, float from, float over, float length) {
  // The clip does not loop, so a pop plays once and ends at full size.
  auto clip = std::make_shared<engine::AnimationClip>(name, length, false);
  // The peak comes at 55 percent of the length: the "New" clip of 0.4 s goes from 0.2 to 1.18 at
  // 0.22 s, then back to 1 at 0.4 s. X and Y share the curve, so the card keeps its proportions.
  engine::Curve c({{0, from}, {length * 0.55f, over}, {length, 1}});
  clip->AddCurve("", engine::ClipProperty::ScaleX, c);
  clip->AddCurve("", engine::ClipProperty::ScaleY, c);
  return clip;
}

// ---- one card tile ----

CardShower* BuildTile(Builder& b, Parent parent, const CardContent& content, bool drawn) {
  // Both grids use the same 300 x 400 as their cell size, and the child positions below are pixels
  // within it; a change here has to be made there too.
  const float w = 300, h = 400;
  GameObject* obj = b.Object(parent, drawn ? "GiveCard" : "CardShower", Box(0, 0, w, h));
  auto* tile = obj->AddComponent<CardShower>();
  // The body carries the pop, so the grid may scale the tile itself.
  GameObject* body = b.Object(obj, "Body", Place::Fill());
  tile->root = body;
  // The animator sits on the body because PopClip's empty path scales the animator's own object.
  // On the tile itself it would overwrite the grid's scale, such as the 0.62 of drawn cards.
  auto* ani = body->AddComponent<engine::Animator>();
  ani->AddState("Idle", std::make_shared<engine::AnimationClip>("Idle", 1.f, true));
  // A new card gets the larger and longer pop; one already owned grows only from 0.7 to 1.06 and
  // settles in 0.2 s.
  ani->AddState("New", PopClip("New", 0.2f, 1.18f, 0.4f));
  ani->AddState("Shown", PopClip("Shown", 0.7f, 1.06f, 0.2f));
  ani->SetDefaultState("Idle");
  tile->ani = ani;

  auto* frame = b.Image(body, Place::Fill(), Sprite(content.frames[0], "ui/panel_rounded"), Color::White(), "card_img");
  tile->card_img = frame;
  // The frames are indexed in the order of CardData::Rarity: 0 Common, 1 Rare, 2 Epic, 3 Legendry.
  // BuildInfo relies on the same order.
  tile->CommonCard = Sprite(content.frames[0], "ui/panel_rounded");
  tile->RareCard = Sprite(content.frames[1], "ui/panel_rounded");
  tile->EpicCard = Sprite(content.frames[2], "ui/panel_rounded");
  tile->LegendryCard = Sprite(content.frames[3], "ui/panel_rounded");
  auto* btn = frame->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = frame;
  btn->colors.disabledColor = Color::White();  // a drawn card only shows, it is not greyed
  tile->btn = btn;
  // The frame's window for the picture is x 30..270, y 48..258 of the 300 x 400 card.
  tile->icon_img = Picture(b, body, Place::Pixels({55, 58, 190, 190}), {}, "icon_img");
  tile->level_txt = Label(b, body, Place::Pixels({80, 6, 140, 40}), "", "level_txt", {28, TextAnchor::MiddleCenter, true});
  tile->title_txt = Label(b, body, Place::Pixels({20, 270, 260, 50}), "", "title_txt",
                          {34, TextAnchor::MiddleCenter, true});
  // The back is 6 pixels larger than the fill on each side (28 against 34, 244 wide against 232),
  // which leaves an even border around the bar.
  Picture(b, body, Place::Pixels({28, 334, 244, 44}), Sprite("ui/panel_rounded"), "bar_back", Color::FromHex("#1a1420d9"), false);
  tile->progesbar_img = b.FilledImage(body, Place::Pixels({34, 340, 232, 32}), Sprite("hud/health_bar_fill"),
                                      engine::ui::Image::FillMethod::Horizontal, 0, "progesbar_img");
  tile->progesbar_img->raycastTarget = false;
  // The fill grows from the left, and its amount starts at 0 until a card is put on the tile.
  tile->progesbar_img->fillOrigin = engine::ui::Image::Left;
  tile->progesbar_img->color = Color::FromHex("#4cd1a0");
  tile->normalSprite = Sprite("hud/health_bar_fill");
  tile->levelupSprite = Sprite("cards/bar_levelup", "hud/health_bar_fill");
  tile->progesbar_txt = Label(b, body, Place::Pixels({34, 332, 232, 48}), "", "progesbar_txt",
                              {30, TextAnchor::MiddleCenter, true, Color::White(), true, false});
  // Placed to hang over the top right corner: 232 + 84 = 316 passes the 300 wide card by 16, and
  // it begins 22 above it.
  tile->levelupObj = &Picture(b, body, Place::Pixels({232, -22, 84, 84}), Sprite("cards/level_up", "ui/arrow"), "levelupObj")
                          ->gameObject();
  // The ribbon's picture and caption are children of this object, so one SetActive on newObj
  // switches both.
  GameObject* ribbon = b.Object(body, "newObj", Place::Pixels({-18, 52, 130, 56}));
  Picture(b, ribbon, Place::Fill(), Sprite("cards/new_ribbon", "ui/button_red"), "back", Color::White(), false);
  Label(b, ribbon, Place::Pixels({8, 4, 114, 44}), Ui("New_card"), "Text", {28, TextAnchor::MiddleCenter, true});
  tile->newObj = ribbon;
  ribbon->SetActive(false);
  // Tiles of the owned grid take clicks; drawn ones do not.
  tile->clickable = !drawn;
  return tile;
}

// ---- the card screen ----

void BuildMultipliers(Builder& b, CardController& c, Parent root) {
  // One row of the table below. value is the address of the controller's own text pointer, so the
  // loop can fill hp_txt and damage_txt without a branch.
  struct Pill {
    float x;
    const char* icon;
    std::string caption;
    engine::ui::Text** value;
    const char* name;
  };
  // The two panels are 500 wide and fill 30..530 and 550..1050, with hit points on the right.
  const Pill pills[] = {
      {550, "ui/shield", Text(Default::All_Unit_HP), &c.hp_txt, "hp_txt"},
      {30, "ui/sword", Text(Default::All_Unit_Damage), &c.damage_txt, "damage_txt"},
  };
  for (const auto& p : pills) {
    auto* back = Picture(b, root, Box(p.x, 218, 500, 120), Sprite("ui/panel_rounded"), p.name + std::string("_panel"),
                         Color::FromHex("#1a1420c8"), false);
    Picture(b, back, Place::Pixels({392, 14, 92, 92}), Sprite(p.icon, "ui/circle"), "icon");
    Label(b, back, Place::Pixels({20, 8, 364, 44}), p.caption, "caption", {28, TextAnchor::MiddleRight});
    *p.value = Label(b, back, Place::Pixels({20, 50, 364, 64}), "1", p.name, {52, TextAnchor::MiddleRight, true, kGold, true, false});
  }
}

// Builds a button with its price tag. The price text goes back through the pointer argument, and
// the tag hangs under root beside the button, not inside it, so it is not part of the button's own
// tree.
engine::ui::Button* BuyButton(Builder& b, Parent root, float x, const std::string& sprite, const std::string& caption,
                              const std::string& name, engine::ui::Text** price, int cardsShown) {
  auto* btn = SpriteButton(b, root, Box(x, 1448, 440, 150), sprite, "ui/button_green", name);
  // A fan of card backs shows how many cards the button draws.
  for (int k = 0; k < cardsShown; ++k)
    Picture(b, btn, Place::Pixels({312 + static_cast<float>(k) * 16, 18 + static_cast<float>(k) * 6, 76, 100}),
            Sprite("cards/card_back", "ui/panel_rounded"), "back" + std::to_string(k));
  Label(b, btn, Place::Pixels({30, 14, 280, 100}), caption, "Text", {58, TextAnchor::MiddleCenter, true});
  // An inset of 110 centres the 220 wide tag under the 440 wide button, and y 1600 puts it just
  // below the button's end at 1598.
  auto* tag = Picture(b, root, Box(x + 110, 1600, 220, 84), Sprite("hud/price_tag", "ui/panel_rounded"), name + "_tag",
                      Color::White(), false);
  Picture(b, tag, Place::Pixels({138, 10, 60, 60}), Sprite("ui/coin", "ui/circle"), "icon");
  *price = Label(b, tag, Place::Pixels({36, 4, 100, 70}), "", name == "buy_1_btn" ? "price_1_txt" : "price_10_txt",
                 {44, TextAnchor::MiddleRight, true, kInk, false, false});
  return btn;
}

// The view fills y 350..1430, between the multiplier panels, which end at 338, and the buy
// buttons, which start at 1448.
void BuildGrid(Builder& b, CardController& c, Parent root, const CardContent& content) {
  // A scroll view without a layout group: the controller lays the tiles out as a grid.
  auto* view = b.Image(root, Place::Pixels({0, 350, 1080, 1080}), {}, Color::Clear(), "cards_view");
  // Rows scrolled past the edge are clipped here, so they do not draw over the multipliers or the
  // buttons.
  view->gameObject().AddComponent<engine::ui::RectMask2D>();
  auto* scroll = view->gameObject().AddComponent<engine::ui::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  GameObject* contentObj = b.Object(view, "Content", Place::Top(1080));
  scroll->content = contentObj->GetComponent<engine::ui::RectTransform>();
  // Three columns take 3 x 300 + 2 x 36 = 972 of the 1080 wide view. The last flag lets the
  // content grow past its first height of 1080 as rows are added, which gives the scroll view
  // something to scroll.
  c.gridOwned = {scroll->content.get(), 3, {300, 400}, {36, 36}, 1.f, false, true};
  auto* tmpl = BuildTile(b, contentObj, content, false);
  // The pool is sized to the number of cards in the content, as the grid holds a card once however
  // many copies are owned.
  c.poolShower = Korvel::Tool::ObjectPool<CardShower>(tmpl, &contentObj->transform, static_cast<int>(content.cards.size()), false);
  // The hint hangs under root and not under the content, so it neither scrolls nor counts as a
  // tile.
  GameObject* empty = b.Object(root, "empty_obj", Place::Pixels({90, 700, 900, 300}));
  Picture(b, empty, Place::Pixels({370, 0, 160, 200}), Sprite("cards/card_back", "ui/panel_rounded"), "back");
  Label(b, empty, Place::Pixels({0, 210, 900, 80}), Ui("No_cards"),
        "Text", {40, TextAnchor::MiddleCenter, false});
  c.empty_obj = empty;
}

// ---- drawn cards ----

void BuildGivePanel(Builder& b, CardController& c, Parent canvas, const CardContent& content) {
  GameObject* panel = b.Object(canvas, "giveShower_Panel", Place::Fill());
  // The header strip gets a fully clear image and the dark backdrop starts below it; together they
  // span the 1080 x 1920 screen while the header stays undimmed.
  b.Image(panel, Place::Pixels({0, 0, 1080, SceneUi::kHeaderHeight}), {}, Color::Clear(), "HeaderGuard");
  b.Image(panel, Place::Pixels({0, SceneUi::kHeaderHeight, 1080, 1920 - SceneUi::kHeaderHeight}), {},
          Color{0.02f, 0.03f, 0.06f, 0.82f}, "Backdrop");
  Picture(b, panel, Box(140, 250, 800, 170), Sprite("hud/header_ribbon", "ui/button_orange"), "ribbon", Color::White(), false);
  Label(b, panel, Place::Pixels({240, 278, 600, 100}), Ui("New_cards"), "title_txt", {64, TextAnchor::MiddleCenter, true});
  GameObject* area = b.Object(panel, "cards", Place::Pixels({20, 470, 1040, 760}));
  // At scale 0.62 a card is 186 x 248, so five take 930 of the 1040 wide area before gaps, and a
  // draw of ten makes two rows. A single card stands in the middle because centerRows is on.
  c.gridDrawn = {area->GetComponent<engine::ui::RectTransform>(), 5, {300, 400}, {14, 24}, 0.62f, true, false};
  auto* tmpl = BuildTile(b, area, content, true);
  // Ten is the largest draw the screen offers, so the pool is sized for that.
  c.poolGiveCard = Korvel::Tool::ObjectPool<CardShower>(tmpl, &area->transform, 10, false);
  auto* close = SpriteButton(b, panel, Box(330, 1330, 420, 150), "hud/big_button_green", "ui/button_green", "giveClose_btn");
  Label(b, close, Place::Pixels({30, 14, 360, 100}), Text(Default::Continu), "Text", {60, TextAnchor::MiddleCenter, true});
  c.giveClose_btn = close;
  c.giveShower_Panel = panel;
  // Switched off last, once the tiles and the close button are in place; the panel stays hidden
  // until a draw.
  panel->SetActive(false);
}

// ---- the detail panel ----

CardInfo* BuildInfo(Builder& b, CardController& c, Parent canvas, const CardContent& content) {
  GameObject* obj = b.Object(canvas, "CardInfo", Place::Fill());
  auto* info = obj->AddComponent<CardInfo>();
  info->controller = &c;
  // The component sits on the outer object and only this child is switched by Show and Hide, so
  // CardInfo itself stays active while the panel is closed.
  GameObject* root = b.Object(obj, "root", Place::Fill());
  info->root = root;
  b.Image(root, Place::Fill(), {}, Color{0, 0, 0, 0.7f}, "Backdrop");
  auto* sheet = b.Image(root, Box(70, 230, 940, 1400), Sprite("hud/result_panel", "ui/panel_rounded"), Color::White(), "Panel");
  sheet->raycastTarget = true;
  info->title_txt = Label(b, sheet, Place::Pixels({140, 88, 660, 120}), "", "title_txt", {66, TextAnchor::MiddleCenter, true});

  // The card itself, large.
  GameObject* card = b.Object(sheet, "card", Box(290, 330, 360, 480));
  info->card_img = Picture(b, card, Place::Fill(), Sprite(content.frames[0], "ui/panel_rounded"), "card_img", Color::White(), false);
  info->CommonCard = Sprite(content.frames[0], "ui/panel_rounded");
  info->RareCard = Sprite(content.frames[1], "ui/panel_rounded");
  info->EpicCard = Sprite(content.frames[2], "ui/panel_rounded");
  info->LegendryCard = Sprite(content.frames[3], "ui/panel_rounded");
  info->icon_img = Picture(b, card, Place::Pixels({66, 70, 228, 228}), {}, "icon_img");
  info->level_txt = Label(b, card, Place::Pixels({90, 8, 180, 46}), "", "level_txt", {32, TextAnchor::MiddleCenter, true});
  info->rarity_txt = Label(b, card, Place::Pixels({30, 326, 300, 60}), "", "rarity_txt", {40, TextAnchor::MiddleCenter, true});
  // The level-up burst over the card.
  GameObject* burst = b.Object(card, "effect", Place::Fill());
  Picture(b, burst, Box(-120, -60, 600, 600), Sprite("fx/merge_flash", "ui/circle"), "flash");
  auto* effect = burst->AddComponent<engine::Animator>();
  // The resting state holds the flash inactive; without it the burst would stay visible over the
  // card from the start.
  auto hidden = std::make_shared<engine::AnimationClip>("Idle", 0.05f, false);
  hidden->AddCurve("flash", engine::ClipProperty::Active, engine::Curve::Constant(0));
  auto show = std::make_shared<engine::AnimationClip>("Show", 0.6f, false);
  // Step interpolation keeps the flash on until 0.6 s and then switches it off, instead of passing
  // through values between 1 and 0.
  show->AddCurve("flash", engine::ClipProperty::Active, engine::Curve({{0, 1}, {0.6f, 0}}, engine::Interpolation::Step));
  engine::Curve grow({{0, 0.3f}, {0.25f, 1.1f}, {0.6f, 1.4f}});
  show->AddCurve("flash", engine::ClipProperty::ScaleX, grow);
  show->AddCurve("flash", engine::ClipProperty::ScaleY, grow);
  effect->AddState("Idle", hidden);
  effect->AddState("Show", show);
  effect->SetDefaultState("Idle");
  // Show leads back to Idle without a condition, so the flash is hidden again and the next upgrade
  // can play it anew.
  effect->AddTransition({"Show", "Idle", {}, true, 1});
  info->effectAni = effect;

  // Value now -> value at the next level, with the ability's icon.
  GameObject* values = b.Object(sheet, "values", Place::Pixels({90, 840, 760, 110}));
  // Both icons share one place; CardInfo::Show activates the one that matches the card's ability.
  // The two captions hp2_obj and damage2_obj work the same way.
  info->hp_obj = &Picture(b, values, Place::Pixels({650, 8, 92, 92}), Sprite("ui/shield", "ui/circle"), "hp_obj")->gameObject();
  info->damage_obj = &Picture(b, values, Place::Pixels({650, 8, 92, 92}), Sprite("ui/sword", "ui/circle"), "damage_obj")->gameObject();
  // The row reads right to left: icon at 650, value now at 430, arrow at 330, next value at 110,
  // and the change at 0.
  info->nowValue_txt = Label(b, values, Place::Pixels({430, 10, 200, 90}), "", "nowValue_txt",
                             {60, TextAnchor::MiddleRight, true, kInk, false, false});
  Picture(b, values, Place::Pixels({330, 24, 80, 62}), Sprite("cards/arrow_next", "ui/arrow"), "arrow");
  info->nextValue_txt = Label(b, values, Place::Pixels({110, 10, 210, 90}), "", "nextValue_txt",
                              {60, TextAnchor::MiddleRight, true, Color::FromHex("#1f8a3a"), false, false});
  info->ValueChange_txt = Label(b, values, Place::Pixels({0, 24, 110, 62}), "", "ValueChange_txt",
                                {36, TextAnchor::MiddleCenter, true, Color::FromHex("#1f8a3a"), false, false});

  // Copies held / needed.
  Picture(b, sheet, Place::Pixels({170, 972, 600, 64}), Sprite("ui/panel_rounded"), "bar_back", Color::FromHex("#2b2233d9"), false);
  // The fill amount starts at 0; CardInfo::Show sets it with the colour and the text for the card
  // on view.
  info->progesbar_img = b.FilledImage(sheet, Place::Pixels({180, 980, 580, 48}), Sprite("hud/health_bar_fill"),
                                      engine::ui::Image::FillMethod::Horizontal, 0, "progesbar_img");
  info->progesbar_img->fillOrigin = engine::ui::Image::Left;
  info->progesbar_img->color = Color::FromHex("#4cd1a0");
  info->progesbar_img->raycastTarget = false;
  info->progesbar_txt = Label(b, sheet, Place::Pixels({180, 972, 580, 64}), "", "progesbar_txt",
                              {40, TextAnchor::MiddleCenter, true, Color::White(), true, false});

  // The whole army's multiplier this card feeds.
  GameObject* global = b.Object(sheet, "global", Place::Pixels({90, 1056, 760, 70}));
  info->hp2_obj = &Label(b, global, Place::Pixels({220, 0, 540, 70}), Text(Default::All_Unit_HP), "hp2_obj",
                         {38, TextAnchor::MiddleRight, false, kInk, false})
                       ->gameObject();
  info->damage2_obj = &Label(b, global, Place::Pixels({220, 0, 540, 70}),
                             Text(Default::All_Unit_Damage), "damage2_obj",
                             {38, TextAnchor::MiddleRight, false, kInk, false})
                           ->gameObject();
  info->nowValueGlobal_txt = Label(b, global, Place::Pixels({20, 0, 190, 70}), "", "nowValueGlobal_txt",
                                   {48, TextAnchor::MiddleLeft, true, Color::FromHex("#b8392e"), false, false});

  info->upgrade_btn = SpriteButton(b, sheet, Box(490, 1160, 380, 140), "hud/big_button_green", "ui/button_green", "upgrade_btn");
  // This caption only stands until the first Show, which replaces it with the upgrade or top level
  // text. The click listeners of both buttons are bound there as well.
  info->upgrade_txt = Label(b, info->upgrade_btn, Place::Pixels({30, 12, 320, 96}), Text(Default::Upgrade), "Text",
                            {56, TextAnchor::MiddleCenter, true});
  info->close_btn = SpriteButton(b, sheet, Box(70, 1160, 380, 140), "hud/big_button_orange", "ui/button_orange", "close_btn");
  Label(b, info->close_btn, Place::Pixels({30, 12, 320, 96}), Ui("Close"), "Text", {56, TextAnchor::MiddleCenter, true});
  root->SetActive(false);
  return info;
}

}  // namespace

CardController* BuildCardScreens(engine::Scene& scene, CardContent content) {
  auto& layers = SceneUi::Get();
  // Checked before anything is created, so a call made too early logs an error, returns null and
  // leaves no half-built screen behind.
  if (!layers.screens || !layers.popups) {
    engine::log::Error("Cards: the screen layers are not built yet");
    return nullptr;
  }
  Builder b = layers.builder(scene);
  GameObject* obj = b.Object(layers.screens, "CardController", Place::Fill());
  auto* c = obj->AddComponent<CardController>(std::move(content));
  // content has been moved from by now, so the builders read the controller's copy. It lives as
  // long as the controller does.
  const CardContent& data = c->content();

  GameObject* root = b.Object(obj, "root", Place::Fill());
  c->root = root;
  // The screen covers the arena between the header and the tab bar.
  b.Image(root, Place::Pixels({0, SceneUi::kHeaderHeight, 1080, 1920 - SceneUi::kHeaderHeight - SceneUi::kFooterHeight}),
          Sprite("cards/screen_back", "ui/white_square"), Color::White(), "Back");
  BuildMultipliers(b, *c, root);
  BuildGrid(b, *c, root, data);
  c->buy_1_btn = BuyButton(b, root, 580, "hud/big_button_green", Ui("Draw_1"), "buy_1_btn", &c->price_1_txt, 1);
  // Three backs stand for ten cards: a full fan of ten would end at 312 + 9 x 16 + 76 = 532, past
  // the button's width of 440.
  c->buy_10_btn = BuyButton(b, root, 60, "hud/big_button_orange", Ui("Draw_10"), "buy_10_btn", &c->price_10_txt, 3);
  // Under the same root as the grid and the buttons, so hiding the card screen hides the drawn
  // cards too; the detail panel goes to the popup layer instead.
  BuildGivePanel(b, *c, root, data);
  c->cardInfo = BuildInfo(b, *c, layers.popups, data);
  return c;
}

#include "game/shell/Menus.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Builder.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/battle/GameOver.h"
#include "game/battle/ProgressBarController.h"
#include "game/battle/Win.h"
#include "game/economy/NameCurrency.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageKeys.h"
#include "game/shell/MainMenu.h"
#include "game/shell/SettingPage.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::ui::Builder;
using engine::ui::Padding;
using engine::ui::Parent;
using engine::ui::Place;
using engine::ui::TextAnchor;
using SpecialData::Language::Default;

namespace {

int Key(Default d) { return static_cast<int>(d); }

std::string Text(Default d) { return DefaultText(Key(d)); }

// A button drawn with its own sprite (the builder's buttons use the house frame).
engine::ui::Button* SpriteButton(Builder& b, Parent parent, const Place& place, const engine::render::Sprite& sprite,
                                 const std::string& name, Color color = Color::White()) {
  auto* img = b.Image(parent, place, sprite, color, name);
  auto* btn = img->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = img;
  return btn;
}

// A labelled button on a given sprite.
engine::ui::Button* LabelButton(Builder& b, Parent parent, const std::string& label, const Place& place,
                                const engine::render::Sprite& sprite, const std::string& name) {
  auto* btn = b.Button(parent, label, place, {}, name);
  if (sprite.valid())
    if (auto* img = btn->GetComponent<engine::ui::Image>()) {
      img->sprite = sprite;
      img->color = Color::White();
    }
  return btn;
}

// The artist's sprite in its own colours, or the fallback sprite tinted to the house colour.
engine::ui::Image* ArtImage(Builder& b, Parent parent, const Place& place, const std::string& art,
                            const std::string& fallback, Color fallbackColor, const std::string& name) {
  if (auto s = engine::render::SpriteAtlas::Shared().Find(art)) return b.Image(parent, place, *s, Color::White(), name);
  return b.Image(parent, place, SceneUi::SpriteOr(fallback, "ui/white_square"), fallbackColor, name);
}

// A dark full-screen backdrop that keeps touches off what lies under a popup.
void Backdrop(Builder& b, Parent parent) {
  b.Image(parent, Place::Fill(), {}, Color{0, 0, 0, 0.6f}, "Backdrop");
}

// ---- menu bars ----

engine::ui::Button* Tab(Builder& b, Parent footer, int index, const std::string& name, const std::string& icon,
                        const std::string& iconFallback, const std::string& label, const engine::render::Sprite& look) {
  constexpr float kWidth = 255, kGap = 10, kMargin = 10;
  // Right to left: the first tab sits at the right end.
  const float offset = -(kMargin + static_cast<float>(index) * (kWidth + kGap));
  auto* btn = SpriteButton(b, footer, Place::At({1, 0.5f}, {kWidth, 180}, {offset, 0}), look, name);
  // The current tab is disabled but must read as chosen, not greyed out.
  btn->colors.disabledColor = Color::White();
  auto* ico = b.Image(btn, Place::At({0.5f, 0}, {96, 96}, {0, 14}), SceneUi::SpriteOr(icon, iconFallback), Color::White(),
                      "Icon");
  ico->preserveAspect = true;
  ico->raycastTarget = false;
  auto* t = b.Label(btn, Place::At({0.5f, 1}, {240, 58}, {0, -12}), label, 36, TextAnchor::MiddleCenter, "Text");
  t->bestFit = true;
  t->wrap = false;
  return btn;
}

MainMenu* BuildMainMenu(Builder& b, Parent canvas) {
  GameObject* obj = b.Object(canvas, "MainMenu", Place::Fill());
  auto* menu = obj->AddComponent<MainMenu>();
  menu->tabSprite = SceneUi::SpriteOr("hud/tab_button", "ui/button_blue");
  menu->tabSelectedSprite = SceneUi::SpriteOr("hud/tab_button_selected", "ui/button_orange");

  // Header: title in the middle, the gear at the left, the currency counters in a row below.
  menu->header = b.Object(obj, "header", Place::Top(SceneUi::kHeaderHeight));
  ArtImage(b, menu->header, Place::Fill(), "hud/header_panel", "ui/white_square", Color::FromHex("#16222ce6"), "Panel");
  menu->title_txt = b.Label(menu->header, Place::At({0.5f, 0}, {560, 96}, {0, 6}), Text(Default::Battle), 60,
                            TextAnchor::MiddleCenter, "title_txt");
  menu->title_txt->bold = true;
  menu->title_txt->wrap = false;
  menu->title_txt->bestFit = true;
  menu->setting_btn = SpriteButton(b, menu->header, Place::At({0, 0.5f}, {132, 132}, {22, 0}),
                                   SceneUi::SpriteOr("hud/settings_button", "ui/gear"), "setting_btn");
  {
    // Four slots from right to left; the counters are added into them by the currency display.
    constexpr float kSlot = 205, kGap = 12, kRight = 20;
    const char* names[] = {"CoinSlot", "GemSlot", "CupSlot", "EnergySlot"};
    for (int i = 0; i < 4; ++i)
      b.Object(menu->header, names[i],
               Place::At({1, 0}, {kSlot, 80}, {-(kRight + static_cast<float>(i) * (kSlot + kGap)), 108}));
  }

  // Main panel (lane battle only): the start button above the tab bar.
  menu->main = b.Object(obj, "main", Place::Fill(Padding{0, 0, SceneUi::kHeaderHeight, SceneUi::kFooterHeight}));
  menu->start_btn = LabelButton(b, menu->main, Text(Default::Battle), Place::At({0.5f, 1}, {520, 160}, {0, -80}),
                                SceneUi::SpriteOr("hud/big_button_green", "ui/button_green"), "start_btn");
  if (auto* t = menu->start_btn->gameObject().transform.Find("Text"))
    if (auto* label = t->gameObject().GetComponent<engine::ui::Text>()) label->fontSize = 64;
  menu->main->SetActive(false);

  // Footer tab bar.
  menu->footer = b.Object(obj, "footer", Place::Bottom(SceneUi::kFooterHeight));
  ArtImage(b, menu->footer, Place::Fill(), "hud/footer_panel", "ui/white_square", Color::FromHex("#16222ce6"), "Panel");
  menu->mainMenu_btn = Tab(b, menu->footer, 0, "mainMenu_btn", "hud/icon_battle", "ui/sword", Text(Default::Battle),
                           menu->tabSprite);
  menu->upgrade_btn = Tab(b, menu->footer, 1, "upgrade_btn", "hud/icon_upgrade", "ui/shield", Text(Default::Upgrade),
                          menu->tabSprite);
  menu->card_btn = Tab(b, menu->footer, 2, "card_btn", "hud/icon_cards", "ui/gem", Text(Default::Cards), menu->tabSprite);
  menu->merge_btn = Tab(b, menu->footer, 3, "merge_btn", "hud/trophy", "ui/cup", Text(Default::Rank),
                        menu->tabSprite);
  return menu;
}

// ---- settings ----

SettingPage* BuildSettingPage(Builder& b, Parent canvas) {
  GameObject* obj = b.Object(canvas, "SettingPage", Place::Fill());
  auto* page = obj->AddComponent<SettingPage>();
  if (auto* settings = GameServices::Get().settings) {
    page->eitaa = settings->GetString("links.eitaa");
    page->telegram = settings->GetString("links.telegram");
  }
  page->root = b.Object(obj, "root", Place::Fill());
  Backdrop(b, page->root);
  auto* panel = b.Panel(page->root, Place::Center({880, 1300}), {}, "Panel");
  auto* title = b.Label(panel, Place::At({0.5f, 0}, {760, 110}, {0, 40}), Text(Default::Setting), 68,
                        TextAnchor::MiddleCenter, "title_txt");
  title->bold = true;

  page->sound_toggle = b.Toggle(panel, Place::At({0.5f, 0}, {600, 110}, {0, 220}), true, Text(Default::Sound),
                                "sound_toggle");
  // The whole row answers a finger, the word as well as the box.
  page->sound_toggle->gameObject().AddComponent<engine::ui::Image>()->color = Color::Clear();
  if (auto* box = page->sound_toggle->targetGraphic.get()) box->color = Color::FromHex("#0e161d");
  if (auto* mark = page->sound_toggle->graphic.get()) mark->color = Color::FromHex("#4cd137");

  b.Label(panel, Place::At({0.5f, 0}, {760, 80}, {0, 400}), Text(Default::Contact_US), 44, TextAnchor::MiddleCenter,
          "contact_txt");
  page->tel_btn = LabelButton(b, panel, Text(Default::Telegram), Place::At({0.5f, 0}, {600, 130}, {0, 500}),
                              SceneUi::SpriteOr("hud/button_blue", "ui/button_blue"), "tel_btn");
  page->eitaa_btn = LabelButton(b, panel, Text(Default::Ieita), Place::At({0.5f, 0}, {600, 130}, {0, 660}),
                                SceneUi::SpriteOr("hud/button_orange", "ui/button_orange"), "eitaa_btn");
  // The game-center leaderboard and the version text (wired by the game when the service is on).
  LabelButton(b, panel, "جدول امتیازها", Place::At({0.5f, 0}, {600, 130}, {0, 820}),
              SceneUi::SpriteOr("hud/button_green", "ui/button_green"), "gameCenter_btn");
  auto* version = b.Label(panel, Place::At({0.5f, 0}, {760, 60}, {0, 970}), "", 34, TextAnchor::MiddleCenter, "version_txt");
  version->rtl = true;
  page->back_btn = LabelButton(b, panel, "بازگشت", Place::At({0.5f, 1}, {420, 130}, {0, -50}),
                               SceneUi::SpriteOr("hud/button_gray", "ui/button_gray"), "back_btn");
  page->root->SetActive(false);
  return page;
}

// ---- result screens ----

template <class Screen>
Screen* BuildResult(Builder& b, Parent canvas, const std::string& name, const std::string& title) {
  constexpr int kLines = 4;
  // Ink on the panel's cream card.
  const Color ink = Color::FromHex("#2b2233");
  GameObject* obj = b.Object(canvas, name, Place::Fill());
  auto* screen = obj->AddComponent<Screen>();
  GameObject* rootObj = b.Object(obj, "root", Place::Fill());
  screen->root = rootObj;
  Backdrop(b, rootObj);

  // The artist's panel carries its ribbon (y 20..114 of 560); without it a ribbon is laid on top.
  const bool art = engine::render::SpriteAtlas::Shared().Has("hud/result_panel");
  engine::ui::Image* panel = ArtImage(b, rootObj, Place::Center({900, 1050}, {0, -60}), "hud/result_panel",
                                      "ui/panel_rounded", Color::FromHex("#fff6e0"), "Panel");
  Parent ribbon = panel;
  if (!art)
    ribbon = b.Image(panel, Place::Pixels({40, 30, 820, 180}), SceneUi::SpriteOr("ui/button_orange", "ui/white_square"),
                     Color::White(), "Ribbon");
  auto* t = b.Label(ribbon, art ? Place::Pixels({110, 48, 680, 150}) : Place::Fill(16), title, 96,
                    TextAnchor::MiddleCenter, "title_txt");
  t->bold = true;
  t->wrap = false;
  t->bestFit = true;

  // Reward lines on the card: the icon at the right, the amount beside it.
  GameObject* list = b.Object(panel, "reward", Place::At({0.5f, 0}, {560, kLines * 115.f}, {0, 285}));
  for (int i = 0; i < kLines; ++i) {
    GameObject* lineObj =
        b.Object(list, "Line" + std::to_string(i), Place::At({0.5f, 0}, {560, 105}, {0, static_cast<float>(i) * 115}));
    auto* line = lineObj->AddComponent<CurrencyGroupShower_Item>();
    line->icon_img = b.Image(lineObj, Place::At({1, 0.5f}, {96, 96}, {-70, 0}), {}, Color::White(), "icon_img");
    line->icon_img->preserveAspect = true;
    line->icon_img->raycastTarget = false;
    line->count_Txt = b.Label(lineObj, Place::Fill(Padding{0, 190, 0, 0}), "", 70, TextAnchor::MiddleRight, "count_Txt");
    line->count_Txt->bold = true;
    line->count_Txt->wrap = false;
    line->count_Txt->outline = false;
    line->count_Txt->color = ink;
    screen->reward.push_back(line);
    lineObj->SetActive(false);
  }

  // The doubling offer: "X2" with the video mark; the amount it adds under it.
  engine::ui::Button* offerBtn = SpriteButton(b, panel, Place::At({0.5f, 0}, {420, 130}, {0, 770}),
                                              SceneUi::SpriteOr("hud/big_button_green", "ui/button_green"), name + "_X2");
  auto* offer = offerBtn->gameObject().AddComponent<AdsUnit>();
  offer->button = offerBtn;
  offer->reward.type = static_cast<int>(SpecialData::NameCurrency::Coin);
  // The video mark: the artist's icon, or a play arrow on a dark screen.
  if (auto icon = engine::render::SpriteAtlas::Shared().Find("hud/icon_video")) {
    auto* video = b.Image(offerBtn, Place::At({1, 0.5f}, {84, 84}, {-60, -6}), *icon, Color::White(), "video_img");
    video->preserveAspect = true;
    video->raycastTarget = false;
  } else {
    auto* screenImg = b.Image(offerBtn, Place::At({1, 0.5f}, {92, 72}, {-56, -6}), SceneUi::SpriteOr("ui/panel_rounded", ""),
                              Color::FromHex("#2b2233"), "video_img");
    screenImg->raycastTarget = false;
    auto* play = b.Image(screenImg, Place::Fill(10), SceneUi::SpriteOr("ui/arrow", ""), Color::White(), "play_img");
    play->preserveAspect = true;
    play->raycastTarget = false;
  }
  auto* x2 = b.Label(offerBtn, Place::Fill(Padding{40, 150, 6, 22}), "X2", 76, TextAnchor::MiddleCenter, "Text");
  x2->bold = true;
  x2->rtl = false;
  x2->wrap = false;
  offer->Shower_txt = b.Label(offerBtn, Place::At({0.5f, 1}, {400, 50}, {0, 52}), "???", 36, TextAnchor::MiddleCenter,
                              "Shower_txt");
  offer->Shower_txt->wrap = false;
  offer->Shower_txt->outline = false;
  offer->Shower_txt->color = ink;
  screen->ad = offer;

  // Collect, under the card.
  screen->mainMenu_btn = LabelButton(b, rootObj, Text(Default::Collect), Place::Center({460, 140}, {0, 570}),
                                     SceneUi::SpriteOr("hud/big_button_blue", "ui/button_blue"), "mainMenu_btn");
  screen->Init();
  return screen;
}

}  // namespace

Menus::Screens Menus::Build(engine::Scene& scene) {
  auto& layers = SceneUi::Get();
  Screens s;
  if (!layers.screens || !layers.popups) {
    engine::log::Error("Menus: the screen layers are not built yet");
    return s;
  }
  Builder b = layers.builder(scene);
  s.mainMenu = BuildMainMenu(b, layers.screens);
  s.setting = BuildSettingPage(b, layers.popups);
  s.win = BuildResult<Win>(b, layers.popups, "Win", Text(Default::Win) + "!");
  s.gameOver = BuildResult<GameOver>(b, layers.popups, "GameOver", Text(Default::Lose));
  return s;
}

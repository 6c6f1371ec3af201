#include "game/shell/Menus.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Layout.h"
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

// A button drawn with its own sprite (the builder's buttons use the house frame).
engine::ui::Button* SpriteButton(Builder& b, Parent parent, const Place& place, const engine::render::Sprite& sprite,
                                 const std::string& name, Color color = Color::White()) {
  auto* img = b.Image(parent, place, sprite, color, name);
  auto* btn = img->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = img;
  return btn;
}

engine::ui::Text* LabelOf(engine::ui::Button* btn) {
  auto* t = btn ? btn->gameObject().transform.Find("Text") : nullptr;
  return t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

// A button on a given sprite whose caption is a table text.
engine::ui::Button* LabelButton(Builder& b, Parent parent, Default caption, const std::string& uiCaption, const Place& place,
                                const engine::render::Sprite& sprite, const std::string& name) {
  // The builder makes a caption only for a text; the shower below keeps it the table's.
  auto* btn = b.Button(parent, uiCaption.empty() ? DefaultText(caption) : UiText(uiCaption), place, {}, name);
  if (sprite.valid())
    if (auto* img = btn->GetComponent<engine::ui::Image>()) {
      img->sprite = sprite;
      img->color = Color::White();
    }
  if (auto* label = LabelOf(btn)) {
    if (uiCaption.empty())
      ShowTableText(label, caption);
    else
      ShowUiText(label, uiCaption);
  }
  return btn;
}

// The artist's sprite in its own colours, or the fallback sprite tinted to the house colour.
engine::ui::Image* ArtImage(Builder& b, Parent parent, const Place& place, const std::string& art,
                            const std::string& fallback, Color fallbackColor, const std::string& name) {
  if (auto s = engine::render::SpriteAtlas::Shared().Find(art)) return b.Image(parent, place, *s, Color::White(), name);
  return b.Image(parent, place, SceneUi::SpriteOr(fallback, "ui/white_square"), fallbackColor, name);
}

engine::ui::Image* Picture(Builder& b, Parent parent, const Place& place, const std::string& sprite,
                           const std::string& fallback, const std::string& name) {
  auto* img = b.Image(parent, place, SceneUi::SpriteOr(sprite, fallback), Color::White(), name);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// A dark full-screen backdrop that keeps touches off what lies under a popup.
void Backdrop(Builder& b, Parent parent) {
  b.Image(parent, Place::Fill(), {}, Color{0, 0, 0, 0.6f}, "Backdrop");
}

// ---- menu bars ----

engine::ui::Button* Tab(Builder& b, Parent footer, int index, const std::string& name, const std::string& icon,
                        const std::string& iconFallback, Default label, const engine::render::Sprite& look) {
  constexpr float kWidth = 255, kGap = 10, kMargin = 10;
  // Right to left: the first tab sits at the right end.
  const float offset = -(kMargin + static_cast<float>(index) * (kWidth + kGap));
  auto* btn = SpriteButton(b, footer, Place::At({1, 0.5f}, {kWidth, 180}, {offset, 0}), look, name);
  // The current tab is disabled but must read as chosen, not greyed out.
  btn->colors.disabledColor = Color::White();
  Picture(b, btn, Place::At({0.5f, 0}, {96, 96}, {0, 14}), icon, iconFallback, "Icon");
  auto* t = b.Label(btn, Place::At({0.5f, 1}, {240, 58}, {0, -12}), "", 36, TextAnchor::MiddleCenter, "Text");
  t->bestFit = true;
  t->wrap = false;
  ShowTableText(t, label);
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
  // The title follows the screen state (MainMenu::UpdateAction); it starts on the arena's.
  menu->title_txt = b.Label(menu->header, Place::At({0.5f, 0}, {560, 96}, {0, 6}), DefaultText(Default::Battle), 60,
                            TextAnchor::MiddleCenter, "title_txt");
  menu->title_txt->bold = true;
  menu->title_txt->wrap = false;
  menu->title_txt->bestFit = true;
  menu->setting_btn = SpriteButton(b, menu->header, Place::At({0, 0.5f}, {132, 132}, {22, 0}),
                                   SceneUi::SpriteOr("hud/settings_button", "ui/gear"), "setting_btn");
  {
    // Four slots of fixed width from right to left, clear of the gear; the counters are added into
    // them by the currency display. The fuel slot also holds the refill countdown.
    struct Slot {
      const char* name;
      float width;
    };
    constexpr Slot slots[] = {{"CoinSlot", 215}, {"GemSlot", 185}, {"CupSlot", 185}, {"EnergySlot", 270}};
    constexpr float kGap = 8, kRight = 20, kTop = 110, kHeight = 80;
    float right = 1080 - kRight;
    for (const auto& slot : slots) {
      b.Object(menu->header, slot.name, Place::Pixels({right - slot.width, kTop, slot.width, kHeight}));
      right -= slot.width + kGap;
    }
  }

  // Main panel (lane battle only): the start button above the tab bar.
  menu->main = b.Object(obj, "main", Place::Fill(Padding{0, 0, SceneUi::kHeaderHeight, SceneUi::kFooterHeight}));
  menu->start_btn = LabelButton(b, menu->main, Default::Battle, "", Place::At({0.5f, 1}, {520, 160}, {0, -80}),
                                SceneUi::SpriteOr("hud/big_button_green", "ui/button_green"), "start_btn");
  if (auto* label = LabelOf(menu->start_btn)) label->fontSize = 64;
  menu->main->SetActive(false);

  // Footer tab bar.
  menu->footer = b.Object(obj, "footer", Place::Bottom(SceneUi::kFooterHeight));
  ArtImage(b, menu->footer, Place::Fill(), "hud/footer_panel", "ui/white_square", Color::FromHex("#16222ce6"), "Panel");
  menu->mainMenu_btn = Tab(b, menu->footer, 0, "mainMenu_btn", "hud/icon_battle", "ui/sword", Default::Battle, menu->tabSprite);
  menu->upgrade_btn = Tab(b, menu->footer, 1, "upgrade_btn", "hud/icon_upgrade", "ui/shield", Default::Upgrade, menu->tabSprite);
  menu->card_btn = Tab(b, menu->footer, 2, "card_btn", "hud/icon_cards", "ui/gem", Default::Cards, menu->tabSprite);
  menu->merge_btn = Tab(b, menu->footer, 3, "merge_btn", "hud/trophy", "ui/cup", Default::Rank, menu->tabSprite);
  return menu;
}

// ---- settings ----

// One labelled switch: the whole row takes the finger; the caption at the right, the switch
// with its state word at the left.
engine::ui::Toggle* SwitchRow(Builder& b, Parent panel, float y, Default caption, const std::string& uiCaption,
                              const std::string& icon, const std::string& name) {
  GameObject* row = b.Object(panel, name, Place::At({0.5f, 0}, {720, 116}, {0, y}));
  auto* hit = row->AddComponent<engine::ui::Image>();
  hit->sprite = SceneUi::SpriteOr("ui/panel_rounded", "ui/white_square");
  hit->color = Color::FromHex("#0e161d80");
  auto* toggle = row->AddComponent<engine::ui::Toggle>();
  toggle->targetGraphic = hit;
  Picture(b, row, Place::Pixels({620, 18, 80, 80}), icon, "ui/circle", "icon_img");
  auto* label = b.Label(row, Place::Pixels({300, 10, 300, 96}), "", 46, TextAnchor::MiddleRight, "Label");
  label->wrap = false;
  label->bestFit = true;
  if (uiCaption.empty())
    ShowTableText(label, caption);
  else
    ShowUiText(label, uiCaption);

  auto* track = b.Image(row, Place::Pixels({24, 28, 130, 60}), SceneUi::SpriteOr("ui/panel_rounded", "ui/white_square"),
                        Color::FromHex("#4cd137"), "track");
  track->raycastTarget = false;
  auto* knob = b.Image(track, Place::At({1, 0.5f}, {50, 50}, {-6, 0}), SceneUi::SpriteOr("ui/circle", "ui/white_square"),
                       Color::White(), "knob");
  knob->raycastTarget = false;
  auto* state = b.Label(row, Place::Pixels({166, 20, 120, 76}), "", 36, TextAnchor::MiddleCenter, "state_txt");
  state->wrap = false;
  state->bestFit = true;
  auto* look = row->AddComponent<SwitchLook>();
  look->toggle = toggle;
  look->track = track;
  look->knob = knob->gameObject().GetComponent<engine::ui::RectTransform>();
  look->state_txt = state;
  look->onText = UiText("On");
  look->offText = UiText("Off");
  toggle->SetIsOnWithoutNotify(true);
  return toggle;
}

SettingPage* BuildSettingPage(Builder& b, Parent canvas) {
  GameObject* obj = b.Object(canvas, "SettingPage", Place::Fill());
  auto* page = obj->AddComponent<SettingPage>();
  if (auto* settings = GameServices::Get().settings) {
    page->eitaa = settings->GetString("links.eitaa");
    page->telegram = settings->GetString("links.telegram");
  }
  page->root = b.Object(obj, "root", Place::Fill());
  Backdrop(b, page->root);
  auto* panel = b.Panel(page->root, Place::Center({880, 1500}), {}, "Panel");
  auto* title = b.Label(panel, Place::At({0.5f, 0}, {760, 110}, {0, 36}), "", 68, TextAnchor::MiddleCenter, "title_txt");
  title->bold = true;
  ShowTableText(title, Default::Setting);

  page->sound_toggle = SwitchRow(b, panel, 170, Default::Sound, "", "hud/icon_sound", "sound_toggle");
  page->music_toggle = SwitchRow(b, panel, 300, Default::Play, "Music", "hud/icon_music", "music_toggle");
  page->effects_toggle = SwitchRow(b, panel, 430, Default::Play, "Effects", "hud/icon_effects", "effects_toggle");
  page->vibration_toggle = SwitchRow(b, panel, 560, Default::Play, "Vibration", "hud/icon_vibration", "vibration_toggle");

  auto* contact = b.Label(panel, Place::At({0.5f, 0}, {760, 80}, {0, 716}), "", 44, TextAnchor::MiddleCenter, "contact_txt");
  ShowTableText(contact, Default::Contact_US);
  page->tel_btn = LabelButton(b, panel, Default::Telegram, "", Place::At({0.5f, 0}, {600, 120}, {0, 806}),
                              SceneUi::SpriteOr("hud/button_blue", "ui/button_blue"), "tel_btn");
  page->eitaa_btn = LabelButton(b, panel, Default::Ieita, "", Place::At({0.5f, 0}, {600, 120}, {0, 950}),
                                SceneUi::SpriteOr("hud/button_orange", "ui/button_orange"), "eitaa_btn");
  // The game-center leaderboard and the version text (wired by the game when the service is on).
  LabelButton(b, panel, Default::Play, "Game_center", Place::At({0.5f, 0}, {600, 120}, {0, 1094}),
              SceneUi::SpriteOr("hud/button_green", "ui/button_green"), "gameCenter_btn");
  auto* version = b.Label(panel, Place::At({0.5f, 0}, {760, 60}, {0, 1230}), "", 34, TextAnchor::MiddleCenter, "version_txt");
  version->rtl = true;
  page->back_btn = LabelButton(b, panel, Default::Play, "Back", Place::At({0.5f, 1}, {420, 124}, {0, -44}),
                               SceneUi::SpriteOr("hud/button_gray", "ui/button_gray"), "back_btn");
  page->root->SetActive(false);
  return page;
}

// ---- result screens ----

// A row of items read left to right ("+۶۰" then the coin), each as wide as it needs, the whole
// row anchored at its right end so the icon keeps its place.
engine::ui::HorizontalLayoutGroup* AmountRow(Builder& b, Parent parent, const Place& place, const std::string& name) {
  auto* row = b.Row(parent, place, 10, /*leftToRight=*/true, name);
  row->childAlignment = TextAnchor::MiddleRight;
  row->childControlWidth = true;
  return row;
}

engine::ui::Text* RowText(Builder& b, Parent row, const std::string& name, int size, Color color) {
  auto* t = b.Label(row, Place::At({0, 0.5f}, {10, static_cast<float>(size) + 24}), "", size, TextAnchor::MiddleCenter, name);
  t->bold = true;
  t->wrap = false;
  t->outline = false;
  t->color = color;
  return t;
}

engine::ui::Image* RowIcon(Builder& b, Parent row, float side, const std::string& sprite, const std::string& name) {
  auto* img = Picture(b, row, Place::At({0, 0.5f}, {side, side}), sprite, "ui/circle", name);
  auto* le = img->gameObject().AddComponent<engine::ui::LayoutElement>();
  le->preferredWidth = side;
  le->preferredHeight = side;
  return img;
}

template <class Screen>
Screen* BuildResult(Builder& b, Parent canvas, const std::string& name, Default title, bool won) {
  constexpr int kLines = 4;
  // Ink on the panel's cream card; a loss reads in a colder ink.
  const Color ink = Color::FromHex(won ? "#2b2233" : "#3a4150");
  GameObject* obj = b.Object(canvas, name, Place::Fill());
  auto* screen = obj->AddComponent<Screen>();
  GameObject* rootObj = b.Object(obj, "root", Place::Fill());
  screen->root = rootObj;
  Backdrop(b, rootObj);

  // The artist's panel carries its ribbon (y 20..114 of 560): gold for a win, slate for a loss.
  const char* sheet = won ? "hud/result_panel" : "hud/result_panel_lose";
  const bool art = engine::render::SpriteAtlas::Shared().Has(sheet);
  engine::ui::Image* panel = ArtImage(b, rootObj, Place::Center({900, 1050}, {0, -60}), sheet, "ui/panel_rounded",
                                      Color::FromHex("#fff6e0"), "Panel");
  Parent ribbon = panel;
  if (!art)
    ribbon = b.Image(panel, Place::Pixels({40, 30, 820, 180}),
                     SceneUi::SpriteOr(won ? "ui/button_orange" : "ui/button_gray", "ui/white_square"), Color::White(), "Ribbon");
  auto* t = b.Label(ribbon, art ? Place::Pixels({110, 48, 680, 150}) : Place::Fill(16), "", 96, TextAnchor::MiddleCenter,
                    "title_txt");
  t->bold = true;
  t->wrap = false;
  t->bestFit = true;
  if (!won) t->color = Color::FromHex("#e9edf2");
  ShowTableText(t, title, won ? "!" : "");
  // A trophy for a win, a broken sword for a loss, standing on the ribbon's lower edge.
  Picture(b, panel, Place::At({0.5f, 0}, {150, 150}, {0, 215}), won ? "hud/trophy" : "hud/broken_sword", "ui/circle", "mark_img");

  // Reward lines on the card: the icon at the right, the signed amount beside it, and under it
  // what the amount is made of.
  GameObject* list = b.Object(panel, "reward", Place::At({0.5f, 0}, {640, kLines * 104.f}, {0, 380}));
  for (int i = 0; i < kLines; ++i) {
    GameObject* lineObj =
        b.Object(list, "Line" + std::to_string(i), Place::At({0.5f, 0}, {640, 100}, {0, static_cast<float>(i) * 104}));
    auto* line = lineObj->AddComponent<CurrencyGroupShower_Item>();
    auto* row = AmountRow(b, lineObj, Place::Pixels({0, 0, 640, 74}), "amount");
    line->sign_Txt = RowText(b, row, "sign_Txt", 64, ink);
    line->count_Txt = RowText(b, row, "count_Txt", 64, ink);
    line->icon_img = RowIcon(b, row, 78, "ui/coin", "icon_img");
    auto* note = b.Label(lineObj, Place::Pixels({0, 70, 640, 32}), "", 28, TextAnchor::MiddleRight, "note_txt");
    note->wrap = false;
    note->bestFit = true;
    note->outline = false;
    note->color = Color::FromHex("#7a6650");
    screen->notes.push_back(note);
    screen->reward.push_back(line);
    lineObj->SetActive(false);
  }

  // The doubling offer: a rewarded video (its mark at the right), what the video adds («+۶۰» and
  // the coin) and what the press does, so the offer never promises more than it pays.
  engine::ui::Button* offerBtn = SpriteButton(b, panel, Place::At({0.5f, 0}, {560, 150}, {0, 800}),
                                              SceneUi::SpriteOr("hud/big_button_green", "ui/button_green"), name + "_X2");
  auto* offer = offerBtn->gameObject().AddComponent<AdsUnit>();
  offer->button = offerBtn;
  offer->reward.type = static_cast<int>(SpecialData::NameCurrency::Coin);
  Picture(b, offerBtn, Place::Pixels({440, 22, 96, 96}), "hud/icon_video", "ui/arrow", "video_img");
  auto* offerRow = AmountRow(b, offerBtn, Place::Pixels({40, 8, 390, 78}), "amount");
  auto* plus = RowText(b, offerRow, "sign_Txt", 58, Color::White());
  plus->outline = true;
  plus->text = "+";
  offer->Shower_txt = RowText(b, offerRow, "Shower_txt", 58, Color::White());
  offer->Shower_txt->outline = true;
  offer->Shower_txt->text = "???";
  screen->adIcon_img = RowIcon(b, offerRow, 62, "ui/coin", "icon_img");
  auto* what = b.Label(offerBtn, Place::Pixels({40, 82, 390, 46}), "", 32, TextAnchor::MiddleCenter, "caption_txt");
  what->wrap = false;
  what->bestFit = true;
  ShowTableText(what, Default::Watch_Ads);
  screen->ad = offer;

  // Collect, under the card.
  screen->mainMenu_btn = LabelButton(b, rootObj, Default::Collect, "", Place::Center({460, 140}, {0, 570}),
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
  s.win = BuildResult<Win>(b, layers.popups, "Win", Default::Win, true);
  s.gameOver = BuildResult<GameOver>(b, layers.popups, "GameOver", Default::Lose, false);
  return s;
}

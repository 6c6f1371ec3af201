/*
 * Builds the league's interface in code and wires it to one LeaderBord: the ladder screen, the
 * name prompt and the rank badge on the footer. BuildLeague is the entry; it creates the
 * controller, loads its table, then lets each helper build a part and return the pointer the
 * controller keeps. The footer must exist beforehand, since the badge is attached to one of its
 * tabs. Both panels are left hidden, to be opened later through their own Show methods.
 */
#include "game/league/LeagueScreens.h"
#include "game/base/ScreenParts.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Builder.h"
#include "game/base/SceneUi.h"
#include "game/economy/NameCurrency.h"
#include "game/league/LeaderBord.h"
#include "game/league/LeaderBordPanel.h"
#include "game/league/SubmitUserName_Panel.h"
#include "game/league/UserNameRules.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"

using engine::Color;
using engine::GameObject;
using engine::ui::Builder;
using engine::ui::Padding;
using engine::ui::Parent;
using engine::ui::Place;
using engine::ui::TextAnchor;
using SpecialData::Language::Default;
using ScreenParts::Sprite;
using ScreenParts::Picture;

namespace {

// The fallback covers an empty result from the default texts, so a label is not left blank.
std::string Text(Default d, const char* fallback) {
  std::string s = DefaultText(static_cast<int>(d));
  return s.empty() ? fallback : s;
}

// A result equal to the key counts as untranslated, so the fallback is used then too, as it is
// without a language controller.
std::string UiText(const std::string& key, const std::string& fallback) {
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) {
    std::string s = lang->GetUiText(key);
    if (!s.empty() && s != key) return s;
  }
  return fallback;
}

// Labels stay on one line and shrink to fit their box, down to size 20, so a long name or
// translation does not wrap into the next row.
engine::ui::Text* Label(Builder& b, Parent parent, const Place& place, const std::string& text, const std::string& name,
                        int size, TextAnchor anchor, bool bold = false, Color color = Color::White()) {
  auto* t = b.Label(parent, place, text, size, anchor, name);
  t->bold = bold;
  t->color = color;
  t->wrap = false;
  t->bestFit = true;
  t->minSize = 20;
  return t;
}

// The image is both the button's picture and its target graphic. The caption's padding is 8 above
// and 26 below, which lifts its centre 9 above the middle of the sprite.
engine::ui::Button* SpriteButton(Builder& b, Parent parent, const Place& place, const std::string& sprite,
                                 const std::string& caption, const std::string& name) {
  auto* img = b.Image(parent, place, Sprite(sprite, "ui/button_blue"), Color::White(), name);
  auto* btn = img->gameObject().AddComponent<engine::ui::Button>();
  btn->targetGraphic = img;
  auto* t = Label(b, img, Place::Fill(Padding{30, 30, 8, 26}), caption, "Text", 56, TextAnchor::MiddleCenter, true);
  t->outline = true;
  return btn;
}

// BuildRow and the column heads both take their positions from kRowWidth, so a change here moves
// them together.
constexpr float kRowWidth = 960, kRowHeight = 104;
const Color kPanel = Color::FromHex("#142330");

// One ladder row, right to left: rank, name, then the cups with the trophy at the left end.
LeaderBord_Item* BuildRow(Builder& b, Parent content) {
  // Columns across the 960 width: trophy 24 to 92, cups 100 to 310, name 330 to 790, rank 810 to
  // 940. The heads in BuildPanel use matching spans, so moving a column means moving its head as
  // well.
  GameObject* obj = b.Object(content, "LeaderBord_Item", Place::At({0.5f, 0}, {kRowWidth, kRowHeight}));
  auto* item = obj->AddComponent<LeaderBord_Item>();
  auto* back = b.Image(obj, Place::Fill(), Sprite("ui/panel_rounded"), item->otherBack_sr, "back_img");
  back->raycastTarget = false;
  item->back_img = back;
  item->rank_txt = Label(b, obj, Place::Pixels({kRowWidth - 150, 8, 130, kRowHeight - 16}), "", "rank_txt", 48,
                         TextAnchor::MiddleCenter, true);
  // A plain number, so right-to-left handling is switched off for it, as for the cups below.
  item->rank_txt->rtl = false;
  item->name_txt = Label(b, obj, Place::Pixels({330, 8, kRowWidth - 500, kRowHeight - 16}), "", "name_txt", 44,
                         TextAnchor::MiddleRight);
  Picture(b, obj, Place::Pixels({24, 18, 68, 68}), Sprite("hud/trophy", "ui/cup"), "cup_img");
  item->cup_txt = Label(b, obj, Place::Pixels({100, 8, 210, kRowHeight - 16}), "", "cup_txt", 44, TextAnchor::MiddleLeft, true);
  item->cup_txt->rtl = false;
  return item;
}

LeaderBordPanel* BuildPanel(Builder& b, Parent canvas, LeaderBord* lb) {
  // The component sits on this outer object and only the child root is switched on and off, so
  // hiding the screen does not deactivate the component itself.
  GameObject* obj = b.Object(canvas, "LeaderBordPanel", Place::Fill());
  auto* panel = obj->AddComponent<LeaderBordPanel>();
  panel->lb = lb;
  // The padding leaves the header and footer uncovered, so the title and the tabs stay visible and
  // usable.
  GameObject* root = b.Object(obj, "root", Place::Fill(Padding{0, 0, SceneUi::kHeaderHeight, SceneUi::kFooterHeight}));
  panel->root = root;
  // Opaque over the arena, and it keeps the board's touches off.
  b.Image(root, Place::Fill(), Sprite("ui/white_square"), kPanel, "Back");
  // Column heads, right to left as the rows.
  GameObject* heads = b.Object(root, "heads", Place::At({0.5f, 0}, {kRowWidth, 80}, {0, 24}));
  const Color head = Color::FromHex("#ffd36b");
  Label(b, heads, Place::Pixels({kRowWidth - 170, 0, 170, 80}), Text(Default::Rank, "رتبه"), "rank_head", 40,
        TextAnchor::MiddleCenter, true, head);
  Label(b, heads, Place::Pixels({330, 0, kRowWidth - 500, 80}), Text(Default::Name, "نام"), "name_head", 40,
        TextAnchor::MiddleRight, true, head);
  Label(b, heads, Place::Pixels({24, 0, 286, 80}), Text(Default::Cup, "جام"), "cup_head", 40, TextAnchor::MiddleLeft, true,
        head);
  // The ladder.
  auto* scroll = b.ScrollView(root, Place::Fill(Padding{40, 40, 120, 190}), true, 12, "scroll");
  panel->scrollRect = scroll;
  Parent content = scroll->content.get();
  LeaderBord_Item* row = BuildRow(b, content);
  // The row built above is the pool's template; its text and image references are remapped for
  // clones in RemapReferences. With countShowUser at 15 the size is 31, the same as RowsShown().
  // The count is read here, so it has to be set before the panel is built.
  panel->Pool = Korvel::Tool::ObjectPool<LeaderBord_Item>(row, &scroll->content->transform(), 2 * lb->countShowUser + 1, false);
  // While the server is asked.
  panel->loading = b.Object(root, "loading", Place::Fill(Padding{0, 0, 120, 190}));
  b.Image(panel->loading, Place::Fill(), Sprite("ui/white_square"), kPanel, "Back");
  Label(b, panel->loading, Place::Center({700, 120}), Text(Default::Loading, "در حال بارگذاری"), "loading_txt", 56,
        TextAnchor::MiddleCenter, true);
  panel->loading->SetActive(false);
  panel->close_btn = SpriteButton(b, root, Place::At({0.5f, 1}, {460, 140}, {0, -30}), "hud/big_button_blue",
                                  UiText("Back", "بازگشت"), "close_btn");
  // Comes after the pool and close_btn are assigned, because Init uses both.
  panel->Init();
  root->SetActive(false);
  return panel;
}

// Builds the prompt without a click listener: SubmitUserName_Panel::Show binds the submit button
// each time it opens.
SubmitUserName_Panel* BuildNamePrompt(Builder& b, Parent canvas, LeaderBord* lb) {
  GameObject* obj = b.Object(canvas, "SubmitUserName_Panel", Place::Fill());
  auto* prompt = obj->AddComponent<SubmitUserName_Panel>();
  prompt->lb = lb;
  // Over everything but the footer: over the league screen the tabs still lead away.
  GameObject* root = b.Object(obj, "root", Place::Fill(Padding{0, 0, 0, SceneUi::kFooterHeight}));
  prompt->root = root;
  b.Image(root, Place::Fill(), {}, Color{0, 0, 0, 0.7f}, "Backdrop");
  // The house panel, as the settings page has it.
  auto* card = b.Panel(root, Place::Center({880, 760}, {0, -160}), {}, "Panel");
  card->color = Color::FromHex("#1b2935");  // opaque: the ladder must not show through
  Label(b, card, Place::At({0.5f, 0}, {760, 110}, {0, 40}), Text(Default::Set_Name, "انتخاب نام"), "title_txt", 68,
        TextAnchor::MiddleCenter, true);
  Label(b, card, Place::At({0.5f, 0}, {760, 70}, {0, 150}), "نام لشکرت را بنویس؛ همه در لیگ آن را می‌بینند", "hint_txt", 38,
        TextAnchor::MiddleCenter);
  auto* field = b.InputField(card, Place::At({0.5f, 0}, {720, 130}, {0, 250}), Text(Default::Name, "نام"), "userName_If");
  field->characterLimit = static_cast<int>(user_name::kMaxLength) + 4;  // room to see it is too long
  if (auto* bg = field->targetGraphic.get()) bg->color = Color::FromHex("#0e161d");
  // The typed text and the placeholder get the same size and insets, so they line up. The
  // placeholder may be another kind of graphic; the cast then gives null and it is skipped.
  for (auto* t : {field->textComponent.get(), dynamic_cast<engine::ui::Text*>(field->placeholder.get())})
    if (t) {
      t->fontSize = 54;
      t->GetComponent<engine::ui::RectTransform>()->StretchToParent(Padding{36, 36, 12, 12});
    }
  prompt->userName_If = field;
  // Starts at 395, just under the field, which ends at 250 + 130 = 380.
  prompt->error_txt = Label(b, card, Place::At({0.5f, 0}, {760, 80}, {0, 395}), "", "error_txt", 40,
                            TextAnchor::MiddleCenter, true, Color::FromHex("#ff7a6b"));
  prompt->submit_btn = SpriteButton(b, card, Place::At({0.5f, 1}, {440, 140}, {0, -50}), "hud/big_button_green",
                                    Text(Default::Submit, "ثبت"), "submit_btn");
  root->SetActive(false);
  return prompt;
}

// The rank on the footer's rank tab: a badge over its top corner.
engine::ui::Text* BuildRankBadge(Builder& b) {
  // Without the tab the function returns null, and the controller's rankMenuShower_txt stays null.
  auto* tab = SceneUi::Get().Find("merge_btn");
  if (!tab) {
    engine::log::Warning("League: no rank tab (merge_btn) in the footer; the rank is not shown on the menu");
    return nullptr;
  }
  // Anchored to the tab's top right corner, 8 in from the side and raised 22 above the edge.
  auto* badge = b.Image(tab, Place::At({1, 0}, {130, 58}, {-8, -22}), Sprite("ui/panel_rounded"), Color::FromHex("#1a1420e6"),
                        "rank_badge");
  // The badge must not catch touches, or a tap on it would miss the tab beneath.
  badge->raycastTarget = false;
  auto* t = Label(b, badge, Place::Fill(Padding{10, 10, 4, 4}), "0", "rankMenuShower_txt", 38, TextAnchor::MiddleCenter, true);
  t->rtl = false;
  return t;
}

}  // namespace

LeaderBord* BuildLeague(engine::Scene& scene, const std::filesystem::path& contentDir) {
  auto& layers = SceneUi::Get();
  auto* obj = scene.CreateObject("LeaderBord");
  // Kept inactive until the table, the cup currency and the panels are assigned, so the controller
  // does not become active half configured.
  obj->SetActive(false);
  auto* lb = obj->AddComponent<LeaderBord>();
  lb->leages = LoadLeages(contentDir);
  lb->typeCup = static_cast<int>(SpecialData::NameCurrency::Cup);
  // Without both layers the controller is still returned, with its panel, prompt and badge
  // pointers null.
  if (layers.screens && layers.popups) {
    Builder b = layers.builder(scene);
    lb->panel = BuildPanel(b, layers.screens, lb);
    lb->userName_Panel = BuildNamePrompt(b, layers.popups, lb);
    lb->rankMenuShower_txt = BuildRankBadge(b);
  }
  obj->SetActive(true);
  return lb;
}

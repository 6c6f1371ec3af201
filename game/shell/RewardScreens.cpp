/*
 * Builds the reward wheel, the daily missions, the achievements and the rating popup as trees of
 * UI objects, and the menu buttons for the first three. RewardContent::Load reads the data,
 * BuildRewardScreens moves it into the controllers and returns pointers to them, and
 * BuildRewardButtons takes that result, so the calls go in this order. SceneUi must have its
 * layers before either build step. In each popup the component sits on an outer object, and a
 * child that holds the visible parts is switched off at the end, so the popup starts closed.
 */
#include "game/shell/RewardScreens.h"
#include "game/base/ScreenParts.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/SceneUi.h"
#include "game/economy/Achievement.h"
#include "game/economy/DailyMission.h"
#include "game/economy/DailyMissionShower.h"
#include "game/economy/RewardShower.h"
#include "game/economy/Spiner.h"
#include "game/online/Rate.h"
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
using ScreenParts::Box;
using ScreenParts::Picture;
using ScreenParts::Label;
using ScreenParts::Look;
using ScreenParts::SpriteButton;

namespace {

const Color kInk = Color::FromHex("#3a2a1a");
const Color kGold = Color::FromHex("#ffe27a");

// Every caption from the language table (built after it is read).
std::string Ui(const std::string& key) { return UiText(key); }
std::string Text(Default d) { return DefaultText(d); }

// The caption fills the button inside a padding given as left, right, top, bottom; the larger
// bottom value (26 against 10) lifts the text 8 units above the middle. Pass text to keep a
// pointer to the caption, for a button whose words change later.
engine::ui::Button* CaptionButton(Builder& b, Parent parent, const Place& place, const std::string& sprite,
                                  const std::string& caption, const std::string& name, int size = 52,
                                  engine::ui::Text** text = nullptr) {
  auto* btn = SpriteButton(b, parent, place, sprite, "ui/button_green", name);
  auto* t = Label(b, btn, Place::Fill(Padding{24, 24, 10, 26}), caption, "Text", {size, TextAnchor::MiddleCenter, true});
  if (text) *text = t;
  return btn;
}

// Darkens the screen below the header and keeps every touch off what lies under a popup; the
// header's counters stay in sight, so a claim's coins are seen to land and the count to roll.
void Backdrop(Builder& b, Parent root, Color color) {
  b.Image(root, Place::Pixels({0, 0, 1080, SceneUi::kHeaderHeight}), {}, Color::Clear(), "HeaderGuard");
  // Starts exactly where the clear guard ends, so the two cover the whole 1080 by 1920 area
  // without tinting the header.
  b.Image(root, Place::Pixels({0, SceneUi::kHeaderHeight, 1080, 1920 - SceneUi::kHeaderHeight}), {}, color, "Backdrop");
}

// A popup sheet under a ribbon title, over a backdrop that keeps touches off the board.
engine::ui::Image* Sheet(Builder& b, Parent root, const std::string& title, float y, float h) {
  // The backdrop is made before the sheet so that it lies behind it. What callers add to the
  // returned sheet is placed from the sheet's own corner, not the screen's.
  Backdrop(b, root, Color{0, 0, 0, 0.7f});
  auto* sheet = b.Image(root, Box(70, y, 940, h), Sprite("hud/result_panel", "ui/panel_rounded"), Color::White(), "Panel");
  Label(b, sheet, Place::Pixels({140, 88, 660, 120}), title, "title_txt", {66, TextAnchor::MiddleCenter, true});
  return sheet;
}

// An amount with its currency icon.
CurrencyGroupShower_Item* Amount(Builder& b, Parent parent, const Place& place, const std::string& name, Color ink = kInk) {
  GameObject* obj = b.Object(parent, name, place);
  auto* item = obj->AddComponent<CurrencyGroupShower_Item>();
  // The icon is a square as high as the item at its right end, and the number gets the rest less a
  // gap of 8. For 190 by 64 the icon starts at 126, the number is 118 wide and its font size is 39
  // (64 * 0.62, cut to a whole number).
  const float w = place.size.x, h = place.size.y;
  item->icon_img = Picture(b, obj, Place::Pixels({w - h, 0, h, h}), Sprite("ui/coin", "ui/circle"), "icon_img");
  item->count_Txt = Label(b, obj, Place::Pixels({0, 0, w - h - 8, h}), "", "count_Txt",
                          {static_cast<int>(h * 0.62f), TextAnchor::MiddleRight, true, ink, false, false});
  return item;
}

// A round menu button with its caption under it, and a red dot for "something waits".
engine::ui::Button* MenuButton(Builder& b, Parent parent, float x, float y, float side, const std::string& icon,
                               const std::string& name, engine::ui::Text** caption, const std::string& text,
                               GameObject** dot) {
  auto* btn = SpriteButton(b, parent, Box(x, y, side, side), "hud/round_button", "ui/circle", name);
  Picture(b, btn, Place::Fill(side * 0.16f), Sprite(icon, "ui/circle"), "Icon");
  // The caption is a child of the parent, not of the button, so hiding the button alone leaves its
  // caption on screen. It is 30 wider on both sides and starts 4 above the button's lower edge: a
  // button of 140 at (40, 222) gets a caption 200 wide at (10, 358).
  auto* t = Label(b, parent, Box(x - 30, y + side - 4, side + 60, 48), text, name + "_txt", {32, TextAnchor::MiddleCenter, true});
  if (caption) *caption = t;
  // The dot is built only for a caller that passes a place for its pointer. It starts hidden, and
  // whoever holds the pointer has to switch it on.
  if (dot) {
    *dot = &Picture(b, btn, Place::At({1, 0}, {40, 40}, {-4, 4}), Sprite("ui/circle"), "notify", Color::FromHex("#ff3b30"))
                ->gameObject();
    (*dot)->SetActive(false);
  }
  return btn;
}

// ---- the wheel ----

Spiner* BuildWheel(Builder& b, Parent popups, Spiner::Content content) {
  // The pieces are added from back to front: backdrop, ribbon, rim, disc, lights, prize slots, hub
  // and pointer. Moving a block changes what covers what.
  GameObject* obj = b.Object(popups, "Spiner", Place::Fill());
  auto* wheel = obj->AddComponent<Spiner>(std::move(content));
  GameObject* panel = b.Object(obj, "panel", Place::Fill());
  wheel->panel = panel;
  Backdrop(b, panel, Color{0.02f, 0.03f, 0.08f, 0.88f});
  Picture(b, panel, Box(140, 230, 800, 170), Sprite("hud/header_ribbon", "ui/button_orange"), "ribbon", Color::White(), false);
  Label(b, panel, Place::Pixels({240, 258, 600, 100}), Ui("Reward_wheel"), "caption",
        {62, TextAnchor::MiddleCenter, true});

  // The wheel's parts are all measured from this centre and side. The disc spans 150 to 930 across
  // and 510 to 1290 down, the rim reaches 30 further on each side, and the pointer runs from 432
  // to 582, so it overlaps the disc's top edge by 72.
  const float cx = 540, cy = 900, side = 780;
  // Must stay the point the disc is drawn around. The radius of 262 is less than the disc's half
  // side of 390, so a point at that distance falls inside the disc.
  wheel->center = {cx, cy};
  wheel->radius = 262;
  Picture(b, panel, Box(cx - side / 2 - 30, cy - side / 2 - 30, side + 60, side + 60), Sprite("wheel/rim", "ui/circle"), "rim",
          Color::White(), false);
  auto* disc = Picture(b, panel, Box(cx - side / 2, cy - side / 2, side, side), Sprite("wheel/wheel", "ui/circle"), "roter",
                       Color::White(), false);
  wheel->roter = disc;
  // Both sets of lights use the rim's rectangle, so showing one in place of the other does not
  // shift the picture.
  wheel->lightsA = &Picture(b, panel, Box(cx - side / 2 - 30, cy - side / 2 - 30, side + 60, side + 60),
                            Sprite("wheel/lights_a", "ui/circle"), "lightsA", Color::White(), false)
                        ->gameObject();
  wheel->lightsB = &Picture(b, panel, Box(cx - side / 2 - 30, cy - side / 2 - 30, side + 60, side + 60),
                            Sprite("wheel/lights_b", "ui/circle"), "lightsB", Color::White(), false)
                        ->gameObject();
  // One slot is made for each package, in the same order, so showers[i] belongs to packages[i].
  // The packages must therefore be in place as soon as the component has been added.
  for (size_t i = 0; i < wheel->packages.size(); ++i) {
    // Each slot is made at the same spot, centred on the disc, and this loop does not spread them
    // out. They are children of the panel rather than of the disc, so turning the disc does not
    // carry them along through the hierarchy.
    GameObject* slot = b.Object(panel, "slice" + std::to_string(i), Box(cx - 80, cy - 70, 160, 140));
    auto* item = slot->AddComponent<Korvel::system::Spiner::ItemSpiner>();
    item->icon_img = Picture(b, slot, Place::Pixels({35, 0, 90, 90}), Sprite("ui/coin", "ui/circle"), "icon_img");
    item->txt_shower = Label(b, slot, Place::Pixels({0, 84, 160, 54}), "", "txt_shower",
                             {44, TextAnchor::MiddleCenter, true, Color::White(), true, false});
    wheel->showers.push_back(item);
  }
  Picture(b, panel, Box(cx - 80, cy - 80, 160, 160), Sprite("wheel/hub", "ui/circle"), "hub", Color::White(), false);
  wheel->pointer = Picture(b, panel, Box(cx - 60, cy - side / 2 - 78, 120, 150), Sprite("wheel/pointer", "ui/arrow"), "pointer",
                           Color::White(), false);

  wheel->title_txt = Label(b, panel, Place::Pixels({190, 1335, 700, 76}), "", "title_txt",
                           {50, TextAnchor::MiddleCenter, true, kGold, true, false});
  // The caption is built empty and its pointer is kept in spinBtn_txt, which the padding change
  // below relies on.
  wheel->spin_btn = CaptionButton(b, panel, Box(310, 1420, 460, 160), "hud/big_button_green", "", "spin_btn", 60,
                                  &wheel->spinBtn_txt);
  // The mark is 84 wide and ends 36 short of the button's right edge, so it takes up the last 120
  // units. The caption's right padding below is that same 120; change them together.
  wheel->video_img = &Picture(b, wheel->spin_btn, Place::At({1, 0.5f}, {84, 84}, {-36, -8}),
                              Sprite("wheel/video", "ui/arrow"), "video_img")
                          ->gameObject();
  // The caption keeps clear of the video mark at the button's right end.
  if (auto* rt = wheel->spinBtn_txt->GetComponent<engine::ui::RectTransform>()) rt->StretchToParent(Padding{24, 120, 10, 26});
  wheel->hide_btn = CaptionButton(b, panel, Box(390, 1610, 300, 110), "hud/big_button_orange", Ui("Close"), "hide_btn", 46);
  panel->SetActive(false);
  return wheel;
}

// ---- daily missions ----

DailyMissionShower* BuildMissionBanner(Builder& b, Parent screens) {
  // The outer object fills the layer, while the banner itself is only the root strip, 800 by 130.
  // Hiding the root leaves the component's own object active.
  GameObject* obj = b.Object(screens, "DailyMissionShower", Place::Fill());
  auto* shower = obj->AddComponent<DailyMissionShower>();
  // Between the lane menu's wave selector and the bases (both in the menu and in the battle).
  GameObject* root = b.Object(obj, "root", Box(140, 712, 800, 130));
  shower->root = root;
  Picture(b, root, Place::Fill(), Sprite("ui/panel_rounded"), "back", Color::FromHex("#1a1420d8"), false);
  Picture(b, root, Place::Pixels({690, 15, 100, 100}), Sprite("hud/icon_missions", "ui/circle"), "icon");
  shower->countDone_txt = Label(b, root, Place::Pixels({560, 70, 120, 50}), "", "countDone_txt",
                                {30, TextAnchor::MiddleRight, false, kGold, true, false});
  shower->name_txt = Label(b, root, Place::Pixels({200, 14, 480, 60}), "", "name_txt", {38, TextAnchor::MiddleRight, true});
  shower->reward = Amount(b, root, Place::Pixels({20, 35, 170, 60}), "reward", Color::White());
  // Added after the normal name, count and reward, and as large as the whole strip, so its nearly
  // opaque glow covers them. Showing this one object is enough to turn the banner into its claim
  // form.
  GameObject* ready = b.Object(root, "readyRewardObj", Place::Fill());
  Picture(b, ready, Place::Fill(), Sprite("ui/panel_rounded"), "glow", Color::FromHex("#2f8a3ae8"), false);
  Label(b, ready, Place::Pixels({380, 14, 300, 100}), Ui("Mission_done"), "caption",
        {40, TextAnchor::MiddleRight, true});
  shower->rewardClaim = Amount(b, ready, Place::Pixels({210, 35, 160, 60}), "rewardClaim", Color::White());
  shower->claim_btn = CaptionButton(b, ready, Box(14, 14, 180, 102), "ui/button_orange", Ui("Claim"), "claim_btn", 40);
  shower->readyRewardObj = ready;
  root->SetActive(false);
  return shower;
}

// The panel keeps a plain pointer to missions and the claim buttons capture it by reference, so
// the controller has to live as long as the panel can be used.
DailyMissionPanel* BuildMissionPanel(Builder& b, Parent popups, DailyMission& missions) {
  GameObject* obj = b.Object(popups, "DailyMissionPanel", Place::Fill());
  auto* panel = obj->AddComponent<DailyMissionPanel>();
  panel->missions = &missions;
  GameObject* root = b.Object(obj, "root", Place::Fill());
  panel->root = root;
  auto* sheet = Sheet(b, root, Ui("Daily_missions"), 230, 1420);
  panel->countDone_txt = Label(b, sheet, Place::Pixels({370, 300, 200, 56}), "", "countDone_txt",
                               {40, TextAnchor::MiddleCenter, true, kInk, false, false});
  // Rows are 164 high and 178 apart, which leaves gaps of 14. The fifth ends at 370 + 4 * 178 +
  // 164 = 1246, just above the closing text at 1270; a sixth would run into that text and the
  // close button.
  for (int k = 0; k < missions.length; ++k) {
    DailyMissionRow row;
    const float y = 370 + static_cast<float>(k) * 178;
    GameObject* r = b.Object(sheet, "row" + std::to_string(k), Place::Pixels({70, y, 800, 164}));
    row.root = r;
    row.back = Picture(b, r, Place::Fill(), Sprite("ui/panel_rounded"), "back", Color::FromHex("#d9c08a99"), false);
    // The check and the lock are centred on the same point of the row, so they are meant to be
    // shown one at a time.
    row.done_obj = &Picture(b, r, Place::Pixels({700, 40, 84, 84}), Sprite("hud/check", "ui/circle"), "done_obj")->gameObject();
    row.lock_obj = &Picture(b, r, Place::Pixels({708, 48, 68, 68}), Sprite("ui/lock", "ui/circle"), "lock_obj")->gameObject();
    row.title_txt = Label(b, r, Place::Pixels({230, 14, 460, 64}), "", "title_txt", {40, TextAnchor::MiddleRight, true, kInk, false});
    GameObject* bar = b.Object(r, "bar", Place::Pixels({250, 92, 440, 50}));
    Picture(b, bar, Place::Fill(), Sprite("ui/panel_rounded"), "track", Color::FromHex("#2b2233d9"), false);
    // Inset by 5 so that the track shows as a frame around the fill. The origin set below makes it
    // grow from the left, although the row's texts are aligned to the right.
    row.progress_img = b.FilledImage(bar, Place::Fill(5), Sprite("hud/health_bar_fill"), engine::ui::Image::FillMethod::Horizontal, 0,
                                     "fill");
    row.progress_img->fillOrigin = engine::ui::Image::Left;
    row.progress_img->color = Color::FromHex("#4cd137");
    row.progress_img->raycastTarget = false;
    row.progress_txt = Label(b, bar, Place::Fill(), "", "progress_txt", {34, TextAnchor::MiddleCenter, true, Color::White(), true, false});
    row.bar = bar;
    row.reward = Amount(b, r, Place::Pixels({24, 50, 190, 64}), "reward");
    row.claim = CaptionButton(b, r, Box(14, 30, 210, 104), "ui/button_green", Ui("Claim"), "claim_btn", 42);
    // Each row's button makes the same call without a row number, so the controller decides which
    // mission is paid, not the button pressed.
    row.claim->onClick.AddListener([&missions] { missions.Claim(); });
    // The button lies over the reward amount, so it stays hidden until the row has something to
    // claim.
    row.claim->gameObject().SetActive(false);
    // The row is copied into the list, so its pointers must all be set by now; a field assigned to
    // the local row afterwards would not reach the panel.
    panel->rows.push_back(row);
  }
  panel->allDone_txt = Label(b, sheet, Place::Pixels({90, 1270, 760, 60}),
                             Ui("All_missions_done"), "allDone_txt",
                             {36, TextAnchor::MiddleCenter, true, Color::FromHex("#1f8a3a"), false});
  panel->close_btn = CaptionButton(b, sheet, Box(320, 1265 + 80, 300, 110), "hud/big_button_orange", Ui("Close"),
                                   "close_btn", 46);
  panel->close_btn->onClick.AddListener([panel] { panel->Hide(); });
  root->SetActive(false);
  return panel;
}

// The controller is created first because the panel's rows are counted from it and their buttons
// call it. The banner goes into the screens layer and the panel into the popups layer.
DailyMission* BuildMissions(Builder& b, Parent screens, Parent popups, DailyMission::Content content) {
  GameObject* obj = b.Object(screens, "DailyMission", Place::Fill());
  auto* missions = obj->AddComponent<DailyMission>(std::move(content));
  missions->shower = BuildMissionBanner(b, screens);
  missions->panel = BuildMissionPanel(b, popups, *missions);
  return missions;
}

// ---- achievements ----

using Korvel::system::Achievement::AchievementItemUi;
using Korvel::system::Achievement::AchievementUI;

// The owner must already hold its achievements, since their number is passed to the row pool
// below. The panel keeps a plain pointer to the owner.
AchievementUI* BuildAchievementPanel(Builder& b, Parent popups, Achievement& owner) {
  GameObject* obj = b.Object(popups, "AchievementUI", Place::Fill());
  auto* ui = obj->AddComponent<AchievementUI>();
  ui->achievement = &owner;
  GameObject* root = b.Object(obj, "panel", Place::Fill());
  ui->panel = root;
  auto* sheet = Sheet(b, root, Ui("Achievements"), 230, 1420);
  // The image is clear: it draws nothing but gives the list an area that can take a drag between
  // the rows. The mask added to it cuts off rows that scroll past its 915 units of height.
  auto* view = b.Image(sheet, Place::Pixels({50, 335, 840, 915}), {}, Color::Clear(), "list");
  view->gameObject().AddComponent<engine::ui::RectMask2D>();
  auto* scroll = view->gameObject().AddComponent<engine::ui::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  // The height starts at 0 and the size fitter sets it from the rows, which tells the scroll area
  // how far it can move. Ten rows of 190 with nine gaps of 14 make 2026.
  GameObject* content = b.Object(view, "Content", Place::Top(0));
  auto* column = content->AddComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = 14;
  column->childAlignment = TextAnchor::UpperCenter;
  content->AddComponent<engine::ui::ContentSizeFitter>()->verticalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content->GetComponent<engine::ui::RectTransform>();

  // This row is the pattern handed to the pool, so its children and pointers are all set up before
  // the pool is made. A new part of a row belongs above that line.
  GameObject* tmplObj = b.Object(content, "AchievementItem", Place::At({0.5f, 0}, {830, 190}));
  auto* row = tmplObj->AddComponent<AchievementItemUi>();
  Picture(b, tmplObj, Place::Fill(), Sprite("ui/panel_rounded"), "back", Color::FromHex("#d9c08a99"), false);
  row->icon_img = Picture(b, tmplObj, Place::Pixels({708, 30, 110, 110}), Sprite("hud/trophy", "ui/circle"), "icon_img");
  row->title_txt = Label(b, tmplObj, Place::Pixels({260, 10, 440, 56}), "", "title_txt", {40, TextAnchor::MiddleRight, true, kInk, false});
  row->description_txt = Label(b, tmplObj, Place::Pixels({260, 64, 440, 46}), "", "description_txt",
                               {30, TextAnchor::MiddleRight, false, kInk, false});
  Picture(b, tmplObj, Place::Pixels({270, 122, 430, 48}), Sprite("ui/panel_rounded"), "track", Color::FromHex("#2b2233d9"), false);
  row->progesBar_img = b.FilledImage(tmplObj, Place::Pixels({275, 127, 420, 38}), Sprite("hud/health_bar_fill"),
                                     engine::ui::Image::FillMethod::Horizontal, 0, "progesBar_img");
  row->progesBar_img->fillOrigin = engine::ui::Image::Left;
  row->progesBar_img->color = Color::FromHex("#f0a020");
  row->progesBar_img->raycastTarget = false;
  row->value_txt = Label(b, tmplObj, Place::Pixels({275, 120, 420, 52}), "", "value_txt",
                         {32, TextAnchor::MiddleCenter, true, Color::White(), true, false});
  // The amount and the claim button share one parent, so both can be hidden in one step. The
  // completed check is a child of the row instead, placed over the same area, and can still be
  // shown when this group is off.
  GameObject* reward = b.Object(tmplObj, "reward_obj", Place::Pixels({14, 14, 236, 162}));
  row->reward_obj = reward;
  row->rewardType_img = Picture(b, reward, Place::Pixels({150, 6, 62, 62}), Sprite("ui/coin", "ui/circle"), "rewardType_img");
  row->reward_txt = Label(b, reward, Place::Pixels({10, 6, 136, 62}), "", "reward_txt",
                          {40, TextAnchor::MiddleRight, true, kInk, false, false});
  row->giveReward_btn = CaptionButton(b, reward, Box(10, 76, 216, 82), "ui/button_green", Ui("Claim"), "giveReward_btn", 38);
  row->completed = &Picture(b, tmplObj, Place::Pixels({60, 30, 130, 130}), Sprite("hud/check", "ui/circle"), "completed")->gameObject();
  ui->poolUi = Korvel::Tool::ObjectPool<AchievementItemUi>(row, &content->transform, static_cast<int>(owner.achivments.size()), false);
  ui->close_btn = CaptionButton(b, sheet, Box(320, 1275, 300, 110), "hud/big_button_orange", Ui("Close"), "close_btn", 46);
  ui->close_btn->onClick.AddListener([ui] { ui->Hide(); });
  root->SetActive(false);
  return ui;
}

// ---- rating ----

Korvel::Controller::Rate::Rate* BuildRate(Builder& b, Parent popups) {
  GameObject* obj = b.Object(popups, "Rate", Place::Fill());
  auto* rate = obj->AddComponent<Korvel::Controller::Rate::Rate>();
  rate->packageId = LASHKAR_PACKAGE_ID;
  GameObject* root = b.Object(obj, "root", Place::Fill());
  rate->root = root;
  // A single backdrop over the full screen, unlike the other popups: here the header is darkened
  // too.
  b.Image(root, Place::Fill(), {}, Color{0, 0, 0, 0.7f}, "Backdrop");
  auto* sheet = b.Image(root, Box(110, 520, 860, 900), Sprite("hud/result_panel", "ui/panel_rounded"), Color::White(), "Panel");
  Label(b, sheet, Place::Pixels({130, 78, 600, 110}), Text(Default::Rate), "title_txt", {62, TextAnchor::MiddleCenter, true});
  // The stars are decoration: no pointer to them is kept and they get no click handler. They start
  // 122 apart and are 110 wide, so the fifth ends at 135 + 4 * 122 + 110 = 733 on a sheet 860
  // wide.
  for (int k = 0; k < 5; ++k)
    Picture(b, sheet, Place::Pixels({135 + static_cast<float>(k) * 122, 280, 110, 110}), Sprite("hud/star", "ui/circle"), "star");
  auto* line = b.Label(sheet, Place::Pixels({100, 420, 660, 150}), Text(Default::Rate_Game),
                       44, TextAnchor::MiddleCenter, "text_txt");
  line->color = kInk;
  line->outline = false;
  rate->accept_btn = CaptionButton(b, sheet, Box(450, 640, 320, 130), "hud/big_button_green", Text(Default::Rate),
                                   "accept_btn", 46);
  rate->cancle_btn = CaptionButton(b, sheet, Box(90, 640, 320, 130), "hud/big_button_orange", Ui("Later"), "cancle_btn", 46);
  // Called once the root and both buttons are assigned; keep it after them.
  rate->Init();
  root->SetActive(false);
  return rate;
}

// ---- the menu buttons on the board ----

// Keeps the two buttons' dots up to date (a claim waits).
class RewardButtons : public engine::Cloneable<RewardButtons> {
public:
  // Either controller may go before the buttons; a gone one reads as null.
  engine::Ref<DailyMission> missions;
  engine::Ref<Achievement> achievements;
  // The dots are filled in by MenuButton through its dot argument, after this component has been
  // added, so both are tested before use.
  GameObject* missionDot = nullptr;
  GameObject* achievementDot = nullptr;

protected:
  // Sets both dots again on each frame, after the ordinary updates, so a claim made or earned
  // needs no message to the buttons. The mission dot also stays off while the missions are
  // blocked, even if a reward is ready.
  void LateUpdate() override {
    if (missionDot && missions) missionDot->SetActive(missions->readyReward && !missions->blocked());
    if (achievementDot && achievements) achievementDot->SetActive(achievements->ReadyCount() > 0);
  }
};

void BuildMenuButtons(Builder& b, Parent board, const RewardScreens& s) {
  GameObject* obj = b.Object(board, "RewardButtons", Place::Fill());
  obj->GetComponent<engine::ui::RectTransform>();
  auto* dots = obj->AddComponent<RewardButtons>();
  dots->missions = engine::Ref<DailyMission>(s.missions);
  dots->achievements = engine::Ref<Achievement>(s.achievements);

  // The wheel button and its caption get a parent of their own, which also carries the component
  // that runs them. The caption starts empty and is handed over as timer_txt.
  GameObject* holder = b.Object(obj, "SpinerBtn", Place::Fill());
  auto* spinBtn = holder->AddComponent<SpinerBtn>();
  spinBtn->spiner = s.wheel;
  spinBtn->spiner_btn = MenuButton(b, holder, 40, 222, 140, "hud/icon_wheel", "spiner_btn", &spinBtn->timer_txt, "", &spinBtn->notify_obj);
  spinBtn->timer_txt->rtl = false;

  engine::ui::Text* caption = nullptr;
  auto* missionsBtn = MenuButton(b, obj, 760, 222, 130, "hud/icon_missions", "missions_btn", &caption,
                                 Ui("Missions"), &dots->missionDot);
  // The handler keeps the panel's pointer as it is now. Without a panel the button is still drawn,
  // but a press does nothing.
  if (auto* panel = s.missions ? s.missions->panel : nullptr) missionsBtn->onClick.AddListener([panel] { panel->Open(); });
  auto* achievementsBtn = MenuButton(b, obj, 910, 222, 130, "hud/icon_achievements", "achievements_btn", &caption,
                                     Ui("Achievements"), &dots->achievementDot);
  if (auto* panel = s.achievementPanel) achievementsBtn->onClick.AddListener([panel] { panel->Show(); });
}

}  // namespace

RewardContent RewardContent::Load(const std::filesystem::path& contentDir) {
  RewardContent c;
  c.wheel = Spiner::Content::Load(contentDir);
  c.missions = DailyMission::Content::Load(contentDir);
  c.achievements = Achievement::LoadContent(contentDir);
  return c;
}

// The content is taken by value and its parts are moved into the controllers, so one loaded set
// serves one build. If the layers are not there, the result comes back without any screen built.
RewardScreens BuildRewardScreens(engine::Scene& scene, RewardContent content) {
  RewardScreens s;
  auto& layers = SceneUi::Get();
  if (!layers.screens || !layers.popups) {
    engine::log::Error("Reward screens: the screen layers are not built yet");
    return s;
  }
  Builder b = layers.builder(scene);
  s.missions = BuildMissions(b, layers.screens, layers.popups, std::move(content.missions));
  s.wheel = BuildWheel(b, layers.popups, std::move(content.wheel));
  // The achievements controller draws nothing itself, so it sits on a plain scene object outside
  // the UI layers. It has to exist, with its content, before its panel is built from it.
  GameObject* owner = scene.CreateObject("Achievement");
  s.achievements = owner->AddComponent<Achievement>(std::move(content.achievements));
  s.achievementPanel = BuildAchievementPanel(b, layers.popups, *s.achievements);
  s.rate = BuildRate(b, layers.popups);
  return s;
}

// Without a board the buttons go straight into the screens layer. That layer must exist even when
// a board is given, otherwise the call returns without building or logging anything. The pointers
// in screens are read here once, so pass the finished result.
void BuildRewardButtons(engine::Scene& scene, const RewardScreens& screens, engine::Transform* board) {
  auto& layers = SceneUi::Get();
  if (!layers.screens) return;
  Builder b = layers.builder(scene);
  BuildMenuButtons(b, board ? Parent(board) : Parent(layers.screens), screens);
}

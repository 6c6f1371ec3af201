/*
 * Puts the game-center client, its leaderboard panel and the promotion ad into the scene, and
 * draws what the client has found. Opening the panel starts a query and draws at once; when the
 * client's onChanged fires, ShowData draws again from the client's fields, so the panel keeps no
 * copy of the answer. onChanged holds one callback, which the panel takes and clears when it is
 * destroyed. BuildGameCenter reads GameServices and SceneUi, so both have to be set up before it
 * runs.
 */
#include "game/online/GameCenterUi.h"

#include "engine/core/Log.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Builder.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"

using engine::Color;
using engine::ui::Place;
using engine::ui::TextAnchor;
using Korvel::system::Server::LeaderBordPanel;
using Korvel::system::Server::LeaderBordShower;

void Korvel::system::Server::LeaderBordShower::Show(const Korvel::system::Server::LeaderBordRow& row) {
  gameObject().SetActive(true);
  if (name_txt) name_txt->text = row.name;  // empty for an entry without one: nothing stale stays
  if (score_txt) score_txt->text = std::to_string(row.score);
  if (rank_txt) rank_txt->text = std::to_string(row.rank);
}

// The player's own row. A rank of 0 or less counts as unknown: 0 shows "-", 7 shows "7".
void Korvel::system::Server::LeaderBordShower::Show(const std::string& _user, std::int64_t _score, std::int64_t _rank) {
  gameObject().SetActive(true);
  if (name_txt) name_txt->text = _user;
  if (score_txt) score_txt->text = std::to_string(_score);
  if (rank_txt) rank_txt->text = _rank > 0 ? std::to_string(_rank) : "-";
}

void Korvel::system::Server::LeaderBordPanel::Start() {
  if (auto* gc = GameCenter::instance) gc->onChanged = [this] { ShowData(); };
}

// The callback holds this panel's address, so it has to go with the panel; a later answer would
// otherwise call into a destroyed object.
void Korvel::system::Server::LeaderBordPanel::OnDestroy() {
  if (auto* gc = GameCenter::instance) gc->onChanged = nullptr;
}

void Korvel::system::Server::LeaderBordPanel::Open() {
  if (leaderBord_Panel) leaderBord_Panel->SetActive(true);
  auto* gc = GameCenter::instance;
  if (!gc) return;
  // Set again on each opening, so a client that did not exist yet at Start still reaches the
  // panel.
  gc->onChanged = [this] { ShowData(); };
  gc->ShowLeaderBord(highScore ? highScore() : 0, GameCenter::ScoreType::score_1);
  // Draws the state right after asking, which puts up the waiting sign if the query is under way;
  // the answer redraws through onChanged.
  ShowData();
}

// Hides the panel but leaves onChanged in place, so an answer that comes after closing still fills
// the hidden rows.
void Korvel::system::Server::LeaderBordPanel::Close() {
  if (leaderBord_Panel) leaderBord_Panel->SetActive(false);
}

void Korvel::system::Server::LeaderBordPanel::ShowData() {
  auto* gc = GameCenter::instance;
  if (loading_Panel) loading_Panel->SetActive(gc && gc->boardLoading);
  // All rows are hidden first, so a shorter answer leaves none of the last one behind. With 10
  // rows, 3 entries show rows 0 to 2, and 12 entries show the first 10.
  for (auto* r : rows) r->Hide();
  if (userShower) userShower->Hide();
  if (!gc) return;
  if (league_txt) league_txt->text = gc->leage ? gc->leage->name : "";
  for (size_t i = 0; i < gc->rows.size() && i < rows.size(); ++i) rows[i]->Show(gc->rows[i]);
  if (empty_txt) empty_txt->gameObject().SetActive(!gc->boardLoading && gc->rows.empty());
  // The player's row needs a league: for a score outside every league it stays hidden.
  if (userShower && gc->leage) userShower->Show(meText, gc->score, gc->userRank);
}

void VersionShowe::Refresh() {
  if (!version_txt) return;
  std::string t = label + " " + appVersion;
  if (auto* gc = GameCenter::instance; gc && !gc->versionText.empty() && gc->versionText != appVersion)
    t += "  (" + updateLabel + " " + gc->versionText + ")";
  version_txt->text = t;
}

namespace {

// Builds one row, hidden until Show fills it; y is its offset from the top edge of the card.
LeaderBordShower* Row(engine::ui::Builder& b, engine::ui::Parent parent, const std::string& name, float y, Color tint) {
  auto* bg = b.Image(parent, Place::At({0.5f, 0}, {780, 74}, {0, y}), SceneUi::SpriteOr("ui/white_square", ""), tint, name);
  auto* row = bg->gameObject().AddComponent<LeaderBordShower>();
  row->rank_txt = b.Label(bg, Place::At({1, 0.5f}, {100, 70}, {-10, 0}), "", 38, TextAnchor::MiddleCenter, "rank_txt");
  row->rank_txt->rtl = false;
  // The side paddings keep the name clear of its neighbours: the score box ends at 16 + 200 = 216
  // from the left, the rank box at 10 + 100 = 110 from the right. A long name shrinks on one line
  // instead of wrapping.
  row->name_txt = b.Label(bg, Place::Fill(engine::ui::Padding{220, 120, 0, 0}), "", 38, TextAnchor::MiddleRight, "name_txt");
  row->name_txt->wrap = false;
  row->name_txt->bestFit = true;
  row->score_txt = b.Label(bg, Place::At({0, 0.5f}, {200, 70}, {16, 0}), "", 38, TextAnchor::MiddleLeft, "score_txt");
  row->score_txt->rtl = false;
  bg->gameObject().SetActive(false);
  return row;
}

}  // namespace

// Returns the parts it built; a pointer is null for what was left out, so callers must check each.
// All three are null when the service is switched off, and just the center is set when there is no
// popup layer.
GameCenterParts BuildGameCenter(engine::Scene& scene, const std::filesystem::path& contentDir,
                                const std::function<std::string(const std::string&)>& text,
                                std::function<std::int64_t()> highScore) {
  GameCenterParts parts;
  auto& services = GameServices::Get();
  auto* settings = services.settings;
  if (settings && !settings->GetBool("gameCenter.enabled", true)) return parts;
  const auto content = Korvel::system::Server::GameCenterContent::Load(contentDir);

  auto* obj = scene.CreateObject("GameCenter");
  auto* gc = obj->AddComponent<GameCenter>();
  gc->url_Main = settings ? settings->GetString("gameCenter.baseUrl") : "";
  gc->GameID = content.gameId;
  gc->leages = content.leages;
  gc->http = services.http;
  gc->secrets = services.secrets;
  gc->deviceId = engine::platform::DeviceId::LoadOrCreate(services.dataDir);
  // The client's fields are filled before this call, since the sign-in it may start needs the
  // address, the HTTP client and the device id.
  gc->Init();
  gc->QueryVersion();
  parts.center = gc;

  auto& layers = SceneUi::Get();
  if (!layers.popups) return parts;
  auto b = layers.builder(scene);
  const Color ink = Color::FromHex("#2b2233");

  // The leaderboard panel.
  auto* holder = b.Object(layers.popups, "GameCenterBoard", Place::Fill());
  // The component sits on the holder and not on leaderBord_Panel, which Open and Close switch, so
  // hiding the panel leaves the component's own object active.
  auto* panel = holder->AddComponent<LeaderBordPanel>();
  panel->highScore = std::move(highScore);
  panel->meText = text("gc_me");
  panel->leaderBord_Panel = b.Object(holder, "leaderBord_Panel", Place::Fill());
  b.Image(panel->leaderBord_Panel, Place::Fill(), {}, Color{0, 0, 0, 0.6f}, "Backdrop");
  auto* card = b.Image(panel->leaderBord_Panel, Place::Center({900, 1300}), SceneUi::SpriteOr("ui/panel_rounded", ""),
                       Color::FromHex("#fff6e0"), "Panel");
  auto* title = b.Label(card, Place::At({0.5f, 0}, {800, 100}, {0, 30}), text("gc_title"), 60, TextAnchor::MiddleCenter, "title_txt");
  title->bold = true;
  title->color = ink;
  title->outline = false;
  panel->league_txt = b.Label(card, Place::At({0.5f, 0}, {800, 60}, {0, 130}), "", 40, TextAnchor::MiddleCenter, "league_txt");
  panel->league_txt->color = ink;
  panel->league_txt->outline = false;
  panel->league_txt->rtl = false;
  // Row tops run from 210 to 930 in steps of 80, a gap of 6 between rows 74 high. The last one
  // ends at 1004, which leaves room for the player's row at 1030. ShowData drops entries beyond
  // this count of rows.
  for (int i = 0; i < 10; ++i)
    panel->rows.push_back(Row(b, card, "Row" + std::to_string(i), 210 + 80.f * static_cast<float>(i), Color::FromHex("#3d5a80")));
  panel->userShower = Row(b, card, "UserRow", 1030, Color::FromHex("#e58e26"));
  panel->empty_txt = b.Label(card, Place::At({0.5f, 0}, {800, 80}, {0, 400}), text("gc_empty"), 40, TextAnchor::MiddleCenter, "empty_txt");
  panel->empty_txt->color = ink;
  panel->empty_txt->outline = false;
  panel->empty_txt->gameObject().SetActive(false);
  // Shares its place with empty_txt; ShowData shows at most one of the two, depending on
  // boardLoading.
  panel->loading_Panel = b.Object(card, "loading_Panel", Place::At({0.5f, 0}, {800, 80}, {0, 400}));
  auto* wait = b.Label(panel->loading_Panel, Place::Fill(), text("gc_loading"), 40, TextAnchor::MiddleCenter, "loading_txt");
  wait->color = ink;
  wait->outline = false;
  panel->loading_Panel->SetActive(false);
  b.Button(card, text("gc_back"), Place::At({0.5f, 1}, {380, 110}, {0, -40}), [panel] { panel->Close(); }, "back_btn");
  panel->leaderBord_Panel->SetActive(false);
  parts.board = panel;

  // The cross-promotion ad, above the popups.
  auto* promoCanvas = b.Canvas("CrossPromotion", 35);
  auto* promo = promoCanvas->AddComponent<AdController>();
  promo->afterBattles = settings ? settings->GetInt("promo.afterBattles", 3) : 3;
  promo->panel_pnl = b.Object(promoCanvas, "panel_pnl", Place::Fill());
  b.Image(promo->panel_pnl, Place::Fill(), {}, Color::FromHex("#0b1118"), "Backdrop");
  promo->baner_img = b.RawImage(promo->panel_pnl, Place::Center({1000, 1500}, {0, -40}), 0, "baner_img");
  promo->click_btn = b.Button(promo->panel_pnl, text("promo_install"), Place::At({0.5f, 1}, {560, 150}, {0, -80}), {}, "click_btn");
  if (auto* img = promo->click_btn->GetComponent<engine::ui::Image>()) {
    img->sprite = SceneUi::SpriteOr("hud/big_button_green", "ui/button_green");
    img->color = Color::White();
  }
  promo->quit_btn = b.Button(promo->panel_pnl, "X", Place::At({1, 0}, {140, 140}, {-30, 40}), {}, "quit_btn");
  promo->loading_img = b.FilledImage(promo->quit_btn, Place::Fill(6), SceneUi::SpriteOr("ui/circle", ""),
                                     engine::ui::Image::FillMethod::Radial360, 0, "loading_img");
  promo->loading_img->color = Color{1, 1, 1, 0.4f};
  // The ring lies over the quit button, so it must not catch the taps meant for the button.
  promo->loading_img->raycastTarget = false;
  promo->panel_pnl->SetActive(false);
  parts.promo = promo;
  return parts;
}

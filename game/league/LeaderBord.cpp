/*
 * Keeps the player's league, rank and ladder in step with the cups they own. A cup change reaches
 * UpdateCup, which works out a rank at once, starts MakeLeage and reports the score; MakeLeage
 * asks the server for the players around and falls back on invented ones when the answer is of no
 * use. The score goes out only under a name the server has accepted, so AcceptName, OnOnline and
 * RenameIfPending lead back to SendScore. Several rebuilds can overlap, and generation_ lets only
 * the latest write its result. LateUpdate animates the rank and opens the name prompt.
 */
#include "game/league/LeaderBord.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyManager.h"
#include "game/league/LeaderBordPanel.h"
#include "game/league/SubmitUserName_Panel.h"
#include "game/online/NakamaController.h"
#include "game/online/NakamaLeaderBord.h"
#include "game/online/PlayerData.h"
#include "game/online/PlayerProfile.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"
#include "game/presentation/TutorialManager.h"
#include "game/presentation/TutorialNext.h"

using State = GameManagerState;

namespace {

// A static inside a function is built on first use, so it does not depend on the order in which
// other files' statics are built.
engine::Ref<LeaderBord>& instance() {
  static engine::Ref<LeaderBord> ref;
  return ref;
}

// Server numbers are 64 bits wide: negative ones become 0 and too large ones stop at the int
// maximum instead of wrapping.
int ToInt32(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

// The header's title (MainMenu/header/title_txt).
void SetMenuTitle(const std::string& text) {
  if (auto* header = SceneUi::Get().Find("header"))
    if (auto* t = header->Find("title_txt"))
      if (auto* label = t->gameObject().GetComponent<engine::ui::Text>()) label->text = text;
}

constexpr int kSetName = static_cast<int>(SpecialData::Tutorial::Set_Name);

// The player's row before the player has a name.
std::string YouText() {
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) {
    std::string s = lang->GetUiText("You");
    if (!s.empty() && s != "You") return s;
  }
  return "خودم";
}

}  // namespace

// ---- the animated rank ----

void LeaderBord::LerpFloat::Set(float _target, float _time, bool _isLeft) {
  // Starts from the value shown now, so a new target in the middle of a move does not make the
  // number jump.
  timeFilling = _time;
  timer = 0;
  StartValue = nowValue;
  target = _isLeft ? -_target : _target;
}

void LeaderBord::LerpFloat::Calculate(float deltaTime) {
  // Going from 120 to 100 in 2 seconds, the value is 115 after half a second. A duration of zero
  // goes straight to the target and avoids the division.
  const float t = timeFilling > 0 ? std::clamp(timer / timeFilling, 0.f, 1.f) : 1.f;
  nowValue = StartValue + (target - StartValue) * t;
  timer += deltaTime;
}

// ---- the rules ----

int LeaderBord::FindLeage(const std::vector<Leage>& leages, int cup) {
  for (size_t i = 0; i < leages.size(); ++i)
    if (leages[i].maxCup >= cup) return static_cast<int>(i);
  return leages.empty() ? 0 : static_cast<int>(leages.size()) - 1;
}

// Spreads countUser evenly over the cups of the league. With limits 100 and 300 and 1000 players
// in the second league, 150 cups are 50 of 200, so the rank is 1000 - 250 = 750; at 300 cups the
// result 0 is raised to 1.
int LeaderBord::ComputeRank(const std::vector<Leage>& leages, int index, int cup) {
  if (leages.empty()) return 1;
  index = std::clamp(index, 0, static_cast<int>(leages.size()) - 1);
  const std::int64_t prev = index > 0 ? leages[static_cast<size_t>(index - 1)].maxCup : 0;
  const Leage& l = leages[static_cast<size_t>(index)];
  // At least 1, so a player exactly at the lower limit, or below it, does not rank behind the
  // league's last place.
  const std::int64_t progress = std::max<std::int64_t>(static_cast<std::int64_t>(cup) - prev, 1);
  const std::int64_t span = static_cast<std::int64_t>(l.maxCup) - prev;
  if (span <= 0) return 1;
  // countUser * progress needs 64 bits: 1000 players times a few million cups past the table.
  const std::int64_t r = static_cast<std::int64_t>(l.countUser) - static_cast<std::int64_t>(l.countUser) * progress / span;
  return static_cast<int>(std::clamp<std::int64_t>(r, 1, std::numeric_limits<int>::max()));
}

std::vector<LeaderBord::User> LeaderBord::BotLadder(const Leage& league, const std::string& playerName, int cup, int rank,
                                                    int countShowUser, const std::function<std::string()>& nextName,
                                                    const std::function<int(int, int)>& range) {
  // Built from the player upwards, then reversed, so that the best comes first and the player is
  // again last, ready for the rows below. Rank 5 with three rows on either side gives ranks 2 to
  // 8; rank 2 leaves room for one bot above.
  std::vector<User> users;
  users.push_back({playerName, cup, rank, true});
  const int above = std::max(countShowUser, 1);
  for (int index = 0; index < above; ++index) {
    const int r = rank - 1 - index;
    if (r < 1) break;  // nobody ranks above the first
    const std::int64_t raised = static_cast<std::int64_t>(users.back().cup) + range(2, 20);
    const int botCup = static_cast<int>(std::min<std::int64_t>(raised, league.maxCup));
    // Past the last league's limit the cap would give a bot above fewer cups than the player, so
    // the count never drops below that of the row beneath it.
    users.push_back({nextName(), std::max(botCup, users.back().cup), r, false});
    if (cup >= league.maxCup) break;  // at the league's top: one bot above
  }
  std::reverse(users.begin(), users.end());
  for (int i = 0; i < countShowUser; ++i) {
    const int botCup = std::max(users.back().cup - range(2, 20), 0);
    users.push_back({nextName(), botCup, rank + 1 + i, false});
  }
  return users;
}

// Returns nothing when the player's own id is unknown or not among the records, or when nobody
// else is; the caller then shows the invented ladder.
std::optional<std::vector<LeaderBord::User>> LeaderBord::RealLadder(const std::vector<Nakama::LeaderboardUserData>& records,
                                                                    const std::string& myId, size_t rows,
                                                                    const std::function<std::string()>& nextName,
                                                                    const std::function<int(int, int)>& range) {
  bool mine = false, others = false;
  // The conditional picks which of the two flags is set, so one pass finds both the player and
  // somebody else.
  for (const auto& r : records) (r.Id == myId ? mine : others) = true;
  if (!mine || !others || myId.empty()) return std::nullopt;
  std::vector<User> users;
  for (const auto& r : records) {
    if (users.size() >= rows) break;
    users.push_back({r.Username.empty() ? nextName() : r.Username, ToInt32(r.Score), std::max(ToInt32(r.Rank), 1), r.Id == myId});
  }
  while (users.size() < rows) {
    // Taken anew for each row, because push_back may move the list and leave an older reference
    // dangling. The first use is valid: the check above guarantees at least two records.
    const User& last = users.back();
    users.push_back({nextName(), std::max(last.cup - range(2, 20), 0), last.rank + 1, false});
  }
  return users;
}

// ---- the component ----

LeaderBord* LeaderBord::Instance() { return instance().get(); }
void LeaderBord::ResetStatics() { instance() = engine::Ref<LeaderBord>(); }

namespace {
const bool registered = PerGame::OnReset(&LeaderBord::ResetStatics);
}  // namespace

void LeaderBord::Awake() { instance() = engine::Ref<LeaderBord>(this); }

void LeaderBord::OnDestroy() {
  // Without this the controller would keep a delegate to a destroyed object and call it the next
  // time it comes online.
  if (subscribed_)
    if (auto* n = NakamaController::Instance()) n->onOnline.Remove(engine::Delegate<void()>(this, &LeaderBord::OnOnline));
  // Cleared only if it still points here: another LeaderBord may have put itself there in its
  // Awake.
  if (instance().get() == this) instance() = engine::Ref<LeaderBord>();
}

std::string LeaderBord::saveUsername() const {
  auto* player = GameServices::Get().player;
  return player ? player->Get(save_keys::UserName) : std::string();
}

// Sets the copy in memory and the saved one together. The checks in this class read username, so
// writing the save alone would leave them with the old name.
void LeaderBord::saveUsername(const std::string& value) {
  username = value;
  if (auto* player = GameServices::Get().player) player->Set(save_keys::UserName, value);
}

std::string LeaderBord::GetRandomname() { return botNames.GetRandomname(random); }

std::string LeaderBord::GetTitleLeage() const {
  if (leages.empty()) return "";
  return leages[static_cast<size_t>(FindLeage())].title;
}

int LeaderBord::CupNow() const {
  auto* cm = CurrencyManager::Instance();
  return cm ? cm->CountCurrency(typeCup).ToInt() : 0;
}

void LeaderBord::Start() {
  // Read before UpdateCup below, whose SendScore stays silent without a name.
  username = saveUsername();
  // A player whose device lost its data but whose profile came back from the server.
  if (username.empty()) {
    const std::string restored = PlayerProfile::Current().username;
    if (!restored.empty()) saveUsername(restored);
  }
  if (showLeaderBord_btn) {
    showLeaderBord_btn->onClick.RemoveAllListeners();
    showLeaderBord_btn->onClick.AddListener([this] { ShowLeaderBord(); });
  }
  if (rankMenuShower_txt) rankMenuShower_txt->color = engine::Color::White();
  if (auto* cm = CurrencyManager::Instance())
    if (auto* c = cm->GetCurrency(typeCup)) c->AddAction(engine::Delegate<void(BigDouble)>(this, &LeaderBord::OnCupChanged));
  if (auto* n = NakamaController::Instance()) {
    n->onOnline.Add(engine::Delegate<void()>(this, &LeaderBord::OnOnline));
    subscribed_ = true;
  }
  UpdateCup(CupNow());
  // Already online (the start-up fetch answered before the scene was built).
  if (auto* n = NakamaController::Instance(); n && n->phase() == NakamaController::Phase::Online) RenameIfPending();
}

void LeaderBord::OnCupChanged(BigDouble) {
  // The event carries what the counter shows, which leaves out cups still flying to it (and fires
  // again as each piece lands): the league takes the count the player owns, once per change.
  const int owned = CupNow();
  if (owned == cup) return;
  UpdateCup(owned);
}

void LeaderBord::UpdateCup(int _cup) {
  cup = std::max(_cup, 0);
  indexLeage = FindLeage();
  // The worked-out rank at once; the server's, when it answers, replaces it.
  if (!realLadder) rank = ComputeRank(leages, indexLeage, cup);
  StartCoroutine(MakeLeage());
  ShowRank();
  SendScore(cup);
  // Other players see the league beside the cups.
  auto& profile = PlayerProfile::Current();
  // The title is the league's key, used for the server's boards as well; the translated name is
  // for display.
  if (!leages.empty()) profile.leage = leages[static_cast<size_t>(indexLeage)].title;
  profile.SetCup(cup);
}

void LeaderBord::ShowRank() {
  // The first rank of a run is shown as it is: nothing moved yet.
  if (!rankShown_) {
    rankShown_ = true;
    // With start, target and current value equal, Calculate returns this rank whatever its timer
    // says.
    rankShower.nowValue = rankShower.StartValue = rankShower.target = static_cast<float>(rank);
    if (rankMenuShower_txt) rankMenuShower_txt->color = engine::Color::White();
    return;
  }
  // A smaller rank is better: moving from 120 to 100 is a climb and turns green. The comparison
  // uses the number on screen, which may still be on its way to an earlier rank.
  const int shown = static_cast<int>(rankShower.nowValue);
  if (rankMenuShower_txt) {
    if (shown == rank)
      rankMenuShower_txt->color = engine::Color::White();
    else if (shown > rank)
      rankMenuShower_txt->color = engine::Color{0, 1, 0, 1};  // climbing
    else
      rankMenuShower_txt->color = engine::Color{1, 0, 0, 1};
  }
  rankShower.Set(static_cast<float>(rank), timeChangeRankMenu, false);
}

void LeaderBord::SendScore(int Score) {
  if (leages.empty()) return;
  // A record carries the name its writer had then, and the same score written again changes
  // nothing: so the league hears of the player only under the name the server accepted.
  auto* player = GameServices::Get().player;
  if (username.empty() || !player || player->Get(save_keys::UserNameOnServer) != username) return;
  indexLeage = FindLeage();
  // The ladder asked for with the cup change may have been answered before the record landed:
  // it is asked again once the server holds it.
  if (auto* lb = NakamaController::LeaderBord())
    lb->SendScore(Score, leages[static_cast<size_t>(indexLeage)].title, [] {
      if (auto* self = LeaderBord::Instance()) self->StartCoroutine(self->MakeLeage());
    });
}

engine::Coroutine LeaderBord::MakeLeage() {
  if (leages.empty()) co_return;
  // Each rebuild takes a number. If rebuild 4 is still waiting when rebuild 5 starts, 4 finds the
  // counter changed and leaves without touching users or rank.
  const std::uint64_t mine = ++generation_;
  indexLeage = FindLeage();
  // Copied, so the league used after the wait is the one the server was asked about.
  const Leage league = leages[static_cast<size_t>(indexLeage)];
  const int computed = ComputeRank(leages, indexLeage, cup);
  std::optional<std::vector<Nakama::LeaderboardUserData>> reply;
  std::string myId;
  if (auto* lb = NakamaController::LeaderBord()) {
    if (auto* n = NakamaController::Instance(); n && n->session()) myId = n->session()->userId;
    reply = co_await engine::Await(lb->GetUsersAround(league.title, static_cast<int>(RowsShown())));
  }
  if (mine != generation_) co_return;  // a later rebuild stands
  nlohmann::json logged = nlohmann::json::array();
  if (reply)
    for (const auto& r : *reply) logged.push_back({{"Id", r.Id}, {"Username", r.Username}, {"Score", r.Score}, {"Rank", r.Rank}});
  engine::log::Info("-----------------");
  engine::log::Info(reply ? logged.dump() : std::string("null"));
  auto next = [this] { return GetRandomname(); };
  auto range = [this](int lo, int hi) { return random.Range(lo, hi); };
  std::optional<std::vector<User>> real;
  if (reply) real = RealLadder(*reply, myId, RowsShown(), next, range);
  // Remembered for UpdateCup, which decides by it whether a computed rank may replace the present
  // one.
  realLadder = real.has_value();
  if (real) {
    users = std::move(*real);
    for (const auto& u : users)
      if (u.player) rank = u.rank;
  } else {
    // The rank worked out before the wait still fits: a cup change in the meantime would have
    // started a newer rebuild.
    rank = computed;
    users = BotLadder(league, username.empty() ? YouText() : username, cup, rank, countShowUser, next, range);
  }
  ShowRank();
  // Redraws a panel that is already open; a closed one is left closed.
  if (panel && panel->shown()) panel->Show();
}

// Changes the game state and nothing else; the LeaderBord case in UpdateAction opens the screen.
void LeaderBord::ShowLeaderBord() { GameState::SetState(State::LeaderBord); }

// The frame opens with its loading sign before the ladder is asked for, so the player does not
// wait in front of an unchanged screen.
engine::Coroutine LeaderBord::ShowLB() {
  if (!panel) co_return;
  panel->Loading(true);
  panel->ShowRoot();
  co_await engine::Run(MakeLeage());
  panel->Loading(false);
  if (GameState::state != State::LeaderBord) co_return;  // the player went elsewhere meanwhile
  panel->Show();
  if (!leages.empty()) SetMenuTitle(leages[static_cast<size_t>(indexLeage)].name);
}

void LeaderBord::UpdateAction(State _state) {
  switch (_state) {
    case State::MainMenu:
    case State::Card:
    case State::Upgrade:
    case State::GamePlay:
    case State::Game_Merge:
      if (panel && panel->shown()) panel->Hide();
      if (panel) panel->Loading(false);
      // The prompt that came with the league screen goes with it; the tutorial's stays.
      if (userName_Panel && userName_Panel->shown() && !userName_Panel->waiting())
        if (auto* t = TutorialManager::Get(); !t || t->state != kSetName) userName_Panel->Hide();
      break;
    case State::LeaderBord:
      StartCoroutine(ShowLB());
      break;
    default:
      break;
  }
}

void LeaderBord::LateUpdate() {
  if (!startActionsDone_) {
    // Set before the calls below, so that these start-up actions are taken once.
    startActionsDone_ = true;
    if (openAtStart) {
      if (openAsTab)
        openAsTab();
      else
        ShowLeaderBord();
    }
    if (!nameAtStart.empty() && userName_Panel && userName_Panel->userName_If) {
      userName_Panel->Show();
      userName_Panel->userName_If->SetText(nameAtStart);
      userName_Panel->Submit();
    }
  }
  // Moves the value before the text is written from it, so the label shows this frame's rank.
  rankShower.Calculate(scene().time.deltaTime);
  if (rankMenuShower_txt) {
    rankMenuShower_txt->text = std::to_string(static_cast<int>(rankShower.nowValue));
    // Green or red while it moves; white once it stands.
    if (rankShower.timer >= rankShower.timeFilling) rankMenuShower_txt->color = engine::Color::White();
  }
  // The name prompt: at the tutorial's naming step, and over the league screen, while there is
  // no name.
  if (userName_Panel && username.empty() && !userName_Panel->shown()) {
    auto* t = TutorialManager::Get();
    if ((t && t->state == kSetName) || (panel && panel->root && panel->root->activeSelf())) userName_Panel->Show();
  }
  // A name already chosen completes the naming step of a tutorial that comes to it.
  if (!username.empty())
    if (auto* t = TutorialManager::Get(); t && t->state == kSetName) TutorialNext(kSetName);
}

// The name is stored first because SendScore reads it. If the server has not accepted it yet, no
// score goes out here and RenameIfPending makes up for it later; the rebuild still puts the name
// in the player's row.
void LeaderBord::AcceptName(const std::string& name) {
  saveUsername(name);
  PlayerProfile::Current().SetUsername(name);
  SendScore(cup);
  StartCoroutine(MakeLeage());
  TutorialNext(kSetName);
}

// With a name still pending, SendScore returns without sending; RenameIfPending then sends the
// score itself after the server accepts the name.
void LeaderBord::OnOnline() {
  SendScore(cup);
  StartCoroutine(MakeLeage());
  RenameIfPending();
}

void LeaderBord::RenameIfPending() {
  // A name chosen while the server could not be asked goes up now; a refusal opens the prompt.
  auto* n = NakamaController::Instance();
  auto* player = GameServices::Get().player;
  if (!n || !player || username.empty() || player->Get(save_keys::UserNameOnServer) == username) return;
  // Kept apart from username, which may change while the request is out. The answer then records
  // the name that was really asked for, and SendScore holds back because the two differ.
  const std::string wanted = username;
  n->Then<NakamaController::RenameResult>(n->ChangeUsername(wanted), [this, wanted](NakamaController::RenameResult& r) {
    auto* p = GameServices::Get().player;
    if (r.ok && p) {
      p->Set(save_keys::UserNameOnServer, wanted);
      SendScore(cup);
      StartCoroutine(MakeLeage());
    }
    // A failure that is no refusal, such as a lost connection, changes nothing: the name stays
    // pending and OnOnline tries again.
    if (r.refused && userName_Panel) userName_Panel->ShowRefusal(wanted, r.message);
  });
}

// Reads the present state without starting a rebuild. While the number is moving, rankShown can
// differ from rank.
nlohmann::json LeaderBord::Snapshot() const {
  nlohmann::json j;
  j["name"] = username;
  j["cup"] = cup;
  j["league"] = leages.empty() ? "" : leages[static_cast<size_t>(FindLeage())].title;
  j["leagueName"] = leages.empty() ? "" : leages[static_cast<size_t>(FindLeage())].name;
  j["rank"] = rank;
  j["rankShown"] = rankMenuShower_txt ? rankMenuShower_txt->text : "";
  j["ladderFromServer"] = realLadder;
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& u : users) rows.push_back({{"name", u.name}, {"cup", u.cup}, {"rank", u.rank}, {"player", u.player}});
  j["ladder"] = rows;
  j["screen"] = panel && panel->shown();
  j["namePrompt"] = userName_Panel && userName_Panel->shown();
  j["namePromptError"] = userName_Panel && userName_Panel->error_txt ? userName_Panel->error_txt->text : "";
  return j;
}

// ---- content ----

std::vector<LeaderBord::Leage> LoadLeages(const std::filesystem::path& contentDir) {
  const auto json = LoadContentFile(contentDir, "leagues.json");
  ContentNode root(json, "leagues.json", "");
  std::vector<LeaderBord::Leage> out;
  auto* lang = Korvel::system::Language::LanguageController::instance.get();
  for (auto& l : root.Array("leagues")) {
    LeaderBord::Leage g;
    g.title = l.Required<std::string>("title");
    g.maxCup = l.Required<int>("maxCup");
    g.countUser = l.Required<int>("countUser");
    // The value is dropped: the displayed name comes from the language key built below.
    l.Optional<std::string>("name", "");
    l.Finish();
    if (g.title.empty()) l.Fail("title", "must not be empty");
    // Equal limits are refused too: a second league at 300 after one at 300 could never be found
    // by FindLeage and would have a span of 0 in ComputeRank.
    if (!out.empty() && g.maxCup <= out.back().maxCup) l.Fail("maxCup", "must be above the previous league's");
    if (g.maxCup < 1) l.Fail("maxCup", "must be at least 1");
    if (g.countUser < 1) l.Fail("countUser", "must be at least 1");
    const std::string key = "League_" + g.title;
    g.name = lang ? lang->GetUiText(key) : g.title;
    // Text equal to the key counts as a missing translation, so League_Gold would be shown as
    // Gold.
    if (g.name == key) g.name = g.title;
    out.push_back(std::move(g));
  }
  root.Finish();
  if (out.empty()) root.Fail("leagues", "must hold at least one league");
  return out;
}
